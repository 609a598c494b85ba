#pragma once

#include <lua.hpp>

namespace tessera
{

/**
 * Registers every bound engine class with an interpreter state; the game hands it to the script
 * controller. Each subsystem binds its classes in its own function and adds one call to
 * registerEngineBindings, after the subsystems its classes derive from (how-to: README.md here).
 */
void registerEngineBindings(lua_State* state);

void bindScriptClasses(lua_State* state);
void bindCoreClasses(lua_State* state);
void bindCoreGameClasses(lua_State* state);
void bindInputClasses(lua_State* state);
void bindMathClasses(lua_State* state);
void bindAnimationClasses(lua_State* state);
void bindSceneClasses(lua_State* state);
void bindMeshClasses(lua_State* state);
void bindTextureClasses(lua_State* state);
void bindGraphicsClasses(lua_State* state);
void bindFrameBufferClasses(lua_State* state);
void bindParticleClasses(lua_State* state);
void bindPhysicsClasses(lua_State* state);
void bindAudioClasses(lua_State* state);
void bindAIClasses(lua_State* state);
void bindAssetsClasses(lua_State* state);
void bindUIClasses(lua_State* state);
void bindUIControlsClasses(lua_State* state);
void bindInputGamepadClasses(lua_State* state);

} // namespace tessera
