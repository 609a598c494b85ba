// The process entry point of a game built on the engine: the game object was made by a static
// initialiser before main runs.

#include "foundation/Logger.h"
#include "game/Game.h"
#include "platform/Platform.h"

int main(int argc, char** argv)
{
    using namespace tessera;
    Platform::setArguments(argc, argv);
    Game* game = Game::getInstance();
    if (!game)
        Logger::fatal("tessera::main", "No game object exists.");
    Platform* platform = Platform::create(game);
    const int result = Platform::enterMessagePump();
    delete platform;
    return result;
}
