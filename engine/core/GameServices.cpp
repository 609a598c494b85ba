/*
 * Keeps one Provider of function pointers, set as a whole by provide. Each accessor calls its
 * pointer, or gives the no-game answer (null, 0 or an empty Rectangle) when that pointer is null.
 * The value-initialized current starts with every pointer null.
 */
#include "core/GameServices.h"

namespace tessera
{
namespace gameServices
{
namespace
{
Provider current{};
}

void provide(const Provider& provider)
{
    // This replaces every field at once, so a field left null in the new provider falls back to
    // the no-game answer.
    current = provider;
}

const Provider& provided()
{
    return current;
}

Properties* config()
{
    return current.config ? current.config() : nullptr;
}

double gameTime()
{
    return current.gameTime ? current.gameTime() : 0.0;
}

unsigned int width()
{
    return current.width ? current.width() : 0;
}

unsigned int height()
{
    return current.height ? current.height() : 0;
}

AnimationController* animationController()
{
    return current.animationController ? current.animationController() : nullptr;
}

PhysicsController* physicsController()
{
    return current.physicsController ? current.physicsController() : nullptr;
}

AudioController* audioController()
{
    return current.audioController ? current.audioController() : nullptr;
}

AudioListener* audioListener()
{
    return current.audioListener ? current.audioListener() : nullptr;
}

Rectangle viewport()
{
    return current.viewport ? current.viewport() : Rectangle();
}

AIController* aiController()
{
    return current.aiController ? current.aiController() : nullptr;
}

double absoluteTime()
{
    return current.absoluteTime ? current.absoluteTime() : 0.0;
}

void clear(unsigned int flags, const Vector4& color, float depth, int stencil)
{
    if (current.clear)
        current.clear(flags, color, depth, stencil);
}

unsigned int gamepadCount()
{
    return current.gamepadCount ? current.gamepadCount() : 0u;
}

Gamepad* gamepad(unsigned int index)
{
    return current.gamepad ? current.gamepad(index) : nullptr;
}

} // namespace gameServices
} // namespace tessera
