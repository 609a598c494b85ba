#include "bindings/Bindings.h"

#include "ai/AIController.h"
#include "animation/AnimationController.h"
#include "audio/AudioController.h"
#include "audio/AudioListener.h"
#include "core/Properties.h"
#include "game/Game.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "physics/PhysicsController.h"
#include "platform/Platform.h"
#include "platform/ScreenDisplayer.h"
#include "script/ScriptBinding.h"
#include "script/ScriptController.h"

namespace tessera
{
namespace
{

void bindGameQueries(ClassBinding<Game>& c)
{
    c.method("getState", &Game::getState)
        .method("isInitialized", &Game::isInitialized)
        .method("getWidth", &Game::getWidth)
        .method("getHeight", &Game::getHeight)
        .method("getAspectRatio", &Game::getAspectRatio)
        .method("getFrameRate", &Game::getFrameRate)
        .method("getViewport", &Game::getViewport)
        .method("setViewport", &Game::setViewport)
        .method("getConfig", &Game::getConfig)
        .method("getScriptController", &Game::getScriptController)
        .method("getAnimationController", &Game::getAnimationController)
        .method("getPhysicsController", &Game::getPhysicsController)
        .method("getAudioController", &Game::getAudioController)
        .method("getAudioListener", &Game::getAudioListener)
        .method("getAIController", &Game::getAIController)
        .method("getGamepadCount", &Game::getGamepadCount)
        .method(
            "getGamepad", [](const Game* self, unsigned int index) { return self->getGamepad(index); },
            [](const Game* self, unsigned int index, bool preferPhysical)
            { return self->getGamepad(index, preferPhysical); })
        .method("run", &Game::run)
        .method("pause", &Game::pause)
        .method("resume", &Game::resume)
        .method("exit", [](Game*) { Game::exit(); })
        .method("schedule",
                [](Game* self, float timeOffset, const char* function) { self->schedule(timeOffset, function); })
        .method(
            "clear",
            [](Game* self, Game::ClearFlags flags, const Vector4& color, float depth, int stencil)
            { self->clear(flags, color, depth, stencil); },
            [](Game* self, Game::ClearFlags flags, float r, float g, float b, float a, float depth, int stencil)
            { self->clear(flags, r, g, b, a, depth, stencil); });
}

void bindGamePlatformServices(ClassBinding<Game>& c)
{
    c.method("setMultiSampling", &Game::setMultiSampling)
        .method("isMultiSampling", &Game::isMultiSampling)
        .method("setCursorVisible", &Game::setCursorVisible)
        .method("isCursorVisible", &Game::isCursorVisible)
        .method("setMouseCaptured", &Game::setMouseCaptured)
        .method("isMouseCaptured", &Game::isMouseCaptured)
        .method("hasMouse", &Game::hasMouse)
        .method("canExit", &Game::canExit)
        .method("hasAccelerometer", &Game::hasAccelerometer)
        // Each output is one float; an empty table arrives as null, which the game skips.
        .method("getAccelerometerValues", [](Game* self, LuaArray<float> pitch, LuaArray<float> roll)
                { self->getAccelerometerValues(pitch.get(), roll.get()); })
        .method(
            "getSensorValues", [](Game* self, LuaArray<float> accelX, LuaArray<float> accelY, LuaArray<float> accelZ,
                                  LuaArray<float> gyroX, LuaArray<float> gyroY, LuaArray<float> gyroZ)
            { self->getSensorValues(accelX.get(), accelY.get(), accelZ.get(), gyroX.get(), gyroY.get(), gyroZ.get()); })
        .method("isMultiTouch", &Game::isMultiTouch)
        .method("setMultiTouch", &Game::setMultiTouch)
        .method("isGestureSupported", &Game::isGestureSupported)
        .method("isGestureRegistered", &Game::isGestureRegistered)
        .method("registerGesture", &Game::registerGesture)
        .method("unregisterGesture", &Game::unregisterGesture)
        .method("displayKeyboard", &Game::displayKeyboard)
        .staticMethod("setVsync", &Game::setVsync)
        .staticMethod("isVsync", &Game::isVsync)
        .staticMethod("launchURL", &Game::launchURL)
        .staticMethod("exit", &Game::exit)
        .staticMethod("getAbsoluteTime", &Game::getAbsoluteTime)
        .staticMethod("getGameTime", &Game::getGameTime)
        .staticMethod("getInstance", &Game::getInstance);
}

// The script members call the game's own slots directly, past the forms and the script callbacks.
void bindGameEvents(ClassBinding<Game>& c)
{
    c.method("keyEvent", &Game::keyEvent)
        .method("touchEvent", &Game::touchEvent)
        .method("mouseEvent", &Game::mouseEvent)
        .method("resizeEvent", &Game::resizeEvent)
        .method("gestureSwipeEvent", &Game::gestureSwipeEvent)
        .method("gesturePinchEvent", &Game::gesturePinchEvent)
        .method("gestureLongTapEvent", &Game::gestureLongTapEvent)
        .method("gestureTapEvent", &Game::gestureTapEvent)
        .method("gestureDragEvent", &Game::gestureDragEvent)
        .method("gestureDropEvent", &Game::gestureDropEvent);
}

void bindGame(lua_State* L)
{
    ClassBinding<Game> game(L, "Game");
    game.members(bindGameQueries)
        .members(bindGamePlatformServices)
        .members(bindGameEvents)
        .enumeration<Game::State>()
        .enumeration<Game::ClearFlags>();
}

void bindScreenDisplayer(lua_State* L)
{
    ClassBinding<ScreenDisplayer>(L, "ScreenDisplayer")
        .staticMethod("start", &ScreenDisplayer::start)
        .staticMethod("finish", &ScreenDisplayer::finish);
}

void bindPlatform(lua_State* L)
{
    ClassBinding<Platform>(L, "Platform")
        .staticMethod("enterMessagePump", &Platform::enterMessagePump)
        .staticMethod("swapBuffers", &Platform::swapBuffers);
}

void bindPropertiesValues(ClassBinding<Properties>& c)
{
    c.method(
         "getString", [](Properties* self) { return self->getString(); },
         [](Properties* self, const char* name) { return self->getString(name); },
         [](Properties* self, const char* name, const char* fallback) { return self->getString(name, fallback); })
        .method(
            "getBool", [](Properties* self) { return self->getBool(); },
            [](Properties* self, const char* name) { return self->getBool(name); },
            [](Properties* self, const char* name, bool fallback) { return self->getBool(name, fallback); })
        .method(
            "getInt", [](Properties* self) { return self->getInt(); },
            [](Properties* self, const char* name) { return self->getInt(name); })
        .method(
            "getFloat", [](Properties* self) { return self->getFloat(); },
            [](Properties* self, const char* name) { return self->getFloat(name); })
        .method(
            "getLong", [](Properties* self) { return self->getLong(); },
            [](Properties* self, const char* name) { return self->getLong(name); })
        .method(
            "getType", [](Properties* self) { return self->getType(); },
            [](Properties* self, const char* name) { return self->getType(name); })
        .method("getMatrix", &Properties::getMatrix)
        .method("getVector2", &Properties::getVector2)
        .method("getVector3", &Properties::getVector3)
        .method("getVector4", &Properties::getVector4)
        .method("getQuaternionFromAxisAngle", &Properties::getQuaternionFromAxisAngle)
        .method(
            "getColor", [](Properties* self, const char* name, Vector3* out) { return self->getColor(name, out); },
            [](Properties* self, const char* name, Vector4* out) { return self->getColor(name, out); })
        .method(
            "getVariable", [](Properties* self, const char* name) { return self->getVariable(name); },
            [](Properties* self, const char* name, const char* fallback) { return self->getVariable(name, fallback); })
        .method("setString", &Properties::setString)
        .method("setVariable", &Properties::setVariable)
        .method("exists", &Properties::exists);
}

void bindPropertiesStatics(ClassBinding<Properties>& c)
{
    c.staticMethod("create", [](const char* url) { return owned(Properties::create(url)); })
        .staticMethod("parseVector2", &Properties::parseVector2)
        .staticMethod("parseVector3", &Properties::parseVector3)
        .staticMethod("parseVector4", &Properties::parseVector4)
        .staticMethod("parseAxisAngle", &Properties::parseAxisAngle)
        .staticMethod(
            "parseColor", [](const char* text, Vector3* out) { return Properties::parseColor(text, out); },
            [](const char* text, Vector4* out) { return Properties::parseColor(text, out); });
}

void bindProperties(lua_State* L)
{
    ClassBinding<Properties> c(L, "Properties");
    c.members(bindPropertiesValues)
        .members(bindPropertiesStatics)
        .method(
            "getNamespace", [](Properties* self) { return self->getNamespace(); },
            [](Properties* self, const char* id) { return self->getNamespace(id); },
            [](Properties* self, const char* id, bool searchNames) { return self->getNamespace(id, searchNames); },
            [](Properties* self, const char* id, bool searchNames, bool recurse)
            { return self->getNamespace(id, searchNames, recurse); })
        .method("getId", &Properties::getId)
        .method("getNextProperty", &Properties::getNextProperty)
        .method("getNextNamespace", &Properties::getNextNamespace)
        .method("rewind", &Properties::rewind)
        .enumeration<Properties::Type>();
}

} // namespace

void bindCoreGameClasses(lua_State* L)
{
    bindGame(L);
    bindPlatform(L);
    bindScreenDisplayer(L);
    bindProperties(L);
}

} // namespace tessera
