-- Members of the scene, animation, audio and AI classes that scripts do not reach, with why.
return {
    ["Scene.visit"] = "the form taking an object and a C++ member-function pointer; scripts use visit(function name)",
    ["AnimationValue.data"] = "a raw float pointer; getFloats and setFloats copy the same components with a checked range",
    ["AnimationController.setCurrent"] = "a test and tool hook: a controller put in place by a script would be collected while animations still attach to it",
    ["AnimationController.schedule"] = "the clip's own bookkeeping, called by AnimationClip.play; a clip scheduled without playing would run with no state",
    ["AnimationController.unschedule"] = "the clip's own bookkeeping, called when a clip stops or goes away",
}
