#include "bindings/Bindings.h"

namespace tessera
{

void registerEngineBindings(lua_State* state)
{
    bindScriptClasses(state);
    bindCoreClasses(state);
    bindCoreGameClasses(state);
    bindInputClasses(state);
    bindMathClasses(state);
    // Animation first: transforms and nodes are animation targets.
    bindAnimationClasses(state);
    bindSceneClasses(state);
    // Before the rest of graphics, whose classes hand out meshes, effects and textures.
    bindMeshClasses(state);
    bindTextureClasses(state);
    bindGraphicsClasses(state);
    // After the scene: frame buffers and particle emitters; emitters add their members to Node.
    bindFrameBufferClasses(state);
    bindParticleClasses(state);
    // After the scene: physics adds the collision-object members of nodes.
    bindPhysicsClasses(state);
    // After the scene and the game: audio adds its members to Node and Game.
    bindAudioClasses(state);
    // After the scene: the AI adds the agent members of nodes.
    bindAIClasses(state);
    // Loaders hand out scenes and nodes, so they come after them.
    bindAssetsClasses(state);
    // After graphics and animation: themes hold fonts and textures, controls are animation targets.
    bindUIClasses(state);
    // After the UI core: the text and input controls, and the gamepads made of them.
    bindUIControlsClasses(state);
    // After the gamepads' own binding: their factory, limits and a stick's values as results.
    bindInputGamepadClasses(state);
}

} // namespace tessera
