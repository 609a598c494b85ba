#pragma once

#include "math/Rectangle.h"
#include "math/Vector4.h"

namespace tessera
{

class AIController;
class AnimationController;
class AudioController;
class AudioListener;
class Gamepad;
class PhysicsController;
class Properties;

/*
 * What the layers below the game may ask of the one game object without knowing it: its
 * configuration, its clock, its size and the controllers it owns. The game layer provides the
 * answers (game/Game.cpp); until it does, every question gets the answer of "no game".
 */
namespace gameServices
{

struct Provider
{
    Properties* (*config)();
    double (*gameTime)();
    unsigned int (*width)();
    unsigned int (*height)();
    AnimationController* (*animationController)();
    PhysicsController* (*physicsController)();
    AudioController* (*audioController)();
    AudioListener* (*audioListener)();
    Rectangle (*viewport)();
    AIController* (*aiController)();
    double (*absoluteTime)();
    void (*clear)(unsigned int flags, const Vector4& color, float depth, int stencil);
    unsigned int (*gamepadCount)();
    Gamepad* (*gamepad)(unsigned int index);
};

void provide(const Provider& provider);

/** The answers given now, so that whoever replaces them for a while can give them back. */
const Provider& provided();

/** The game's configuration ("game.config", loaded on first use); null without a game. */
Properties* config();

/** Milliseconds of game time (absolute time less the time spent paused). */
double gameTime();

/** The game's size in pixels; 0 without a game. */
unsigned int width();
unsigned int height();

/** The game's animation controller; null without a game or before its start-up. */
AnimationController* animationController();

/** The game's physics controller; null without a game or before its start-up. */
PhysicsController* physicsController();

/** The game's audio controller; null without a game or before its start-up. */
AudioController* audioController();

/** The game's audio listener, made on first use; null without a game. */
AudioListener* audioListener();

/** The game's viewport in pixels; all zero without a game. */
Rectangle viewport();

/** The game's AI controller; null without a game or before its start-up. */
AIController* aiController();
/** Milliseconds of absolute time (paused time included); 0 without a game. */
double absoluteTime();

/** The game's clear (flags as Game::ClearFlags); nothing without a game. */
void clear(unsigned int flags, const Vector4& color, float depth, int stencil);

/** The game's gamepads, in the order of its list; 0 and null without a game. */
unsigned int gamepadCount();
Gamepad* gamepad(unsigned int index);

} // namespace gameServices
} // namespace tessera
