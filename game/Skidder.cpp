// The program's one game object: made before main runs, so the engine drives a MainGame.

#include "MainGame.h"

static MainGame game;
