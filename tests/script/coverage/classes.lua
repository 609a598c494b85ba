-- The engine classes scripts see, with their public members, statics and bases.
--
-- One block per class, sorted by its Lua name ("Control.Listener" for the nested class
-- Control::Listener, whose table is Control.Listener). `members` are the public member functions
-- and fields by name (each overload set once, without constructors, destructors and operators),
-- found on the class's metatable; `statics` are the static functions and constants, found in the
-- class table; `bases` are the listed public base classes, whose members a class has as well
-- (bound again for it). Enumerations are in enumerations.lua.
--
-- Keeping it up to date: when a class of the engine gains or loses a public member, change its
-- block here; a new script-visible class gets a block of its own. Member templates (Scene::visit
-- with a functor, ScriptTarget::fireScriptEvent, ScriptController::executeFunction and the like)
-- are not listed: scripts reach their non-template overloads or nothing at all. Classes that are
-- the engine's own machinery (GL buffers, file readers, the script binding layer's own records)
-- are not listed. What a class leaves unbound on purpose goes into unbound/<area>.lua with a
-- reason; reachable.lua checks both.
return {
    {
        name = "AIAgent",
        bases = { "Ref", "ScriptTarget" },
        members = {
            "getId", "getNode", "getStateMachine", "isEnabled", "setEnabled", "setListener",
        },
        statics = {
            "create",
        },
    },
    {
        name = "AIAgent.Listener",
        members = {
            "messageReceived",
        },
    },
    {
        name = "AIController",
        members = {
            "finalize", "findAgent", "sendMessage", "update",
        },
    },
    {
        name = "AIMessage",
        members = {
            "getBoolean", "getDouble", "getFloat", "getId", "getInt", "getLong", "getParameterCount",
            "getParameterType", "getReceiver", "getSender", "getString", "setBoolean", "setDouble", "setFloat",
            "setInt", "setLong", "setString",
        },
        statics = {
            "create", "destroy",
        },
    },
    {
        name = "AIState",
        bases = { "Ref", "ScriptTarget" },
        members = {
            "getId", "setListener",
        },
        statics = {
            "create",
        },
    },
    {
        name = "AIState.Listener",
        members = {
            "stateEnter", "stateExit", "stateUpdate",
        },
    },
    {
        name = "AIStateMachine",
        members = {
            "addState", "getActiveState", "getAgent", "getState", "removeState", "setState",
        },
    },
    {
        name = "AbsoluteLayout",
        bases = { "Layout" },
        members = {
            "getType", "update",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Animation",
        bases = { "Ref" },
        members = {
            "createClip", "createClips", "getChannels", "getClip", "getClipCount", "getController",
            "getDuration", "getId", "pause", "play", "stop", "targets",
        },
    },
    {
        name = "AnimationClip",
        bases = { "Ref" },
        members = {
            "addBeginListener", "addEndListener", "addListener", "clone", "crossFade", "getActiveDuration",
            "getAnimation", "getBlendWeight", "getDuration", "getElapsedTime", "getEndTime", "getId",
            "getLoopBlendTime", "getRepeatCount", "getSpeed", "getStartTime", "isPlaying", "pause", "play",
            "setActiveDuration", "setBlendWeight", "setLoopBlendTime", "setRepeatCount", "setSpeed", "stop",
            "update",
        },
        statics = {
            "REPEAT_INDEFINITE",
        },
    },
    {
        name = "AnimationClip.Listener",
        members = {
            "animationEvent",
        },
    },
    {
        name = "AnimationController",
        members = {
            "finalize", "getRunningClipCapacity", "getRunningClipCount", "getState", "initialize", "pause",
            "resume", "schedule", "stopAllAnimations", "unschedule", "update",
        },
        statics = {
            "getCurrent", "getGameTime", "setCurrent",
        },
    },
    {
        name = "AnimationTarget",
        members = {
            "cloneInto", "createAnimation", "createAnimationFromBy", "createAnimationFromTo",
            "destroyAnimation", "getAnimation", "getAnimationPropertyComponentCount",
            "getAnimationPropertyValue", "getPropertyId", "getTargetType", "setAnimationPropertyValue",
        },
    },
    {
        name = "AnimationValue",
        members = {
            "data", "getByteSize", "getComponentCount", "getFloat", "getFloats", "setFloat", "setFloats",
        },
    },
    {
        name = "AudioBuffer",
        bases = { "Ref" },
        statics = {
            "create",
        },
    },
    {
        name = "AudioController",
        members = {
            "finalize", "hasDevice", "initialize", "pause", "resume", "update",
        },
    },
    {
        name = "AudioListener",
        bases = { "Camera.Listener" },
        members = {
            "cameraChanged", "getCamera", "getGain", "getOrientationForward", "getOrientationUp",
            "getPosition", "getVelocity", "setCamera", "setGain", "setOrientation", "setPosition",
            "setVelocity",
        },
        statics = {
            "getInstance",
        },
    },
    {
        name = "AudioSource",
        bases = { "Ref", "Transform.Listener" },
        members = {
            "clone", "getGain", "getNode", "getPitch", "getState", "getVelocity", "isLooped", "pause", "play",
            "resume", "rewind", "setGain", "setLooped", "setNode", "setPitch", "setVelocity", "stop",
            "transformChanged",
        },
        statics = {
            "create",
        },
    },
    {
        name = "BoundingBox",
        members = {
            "getCenter", "getCorners", "intersects", "isEmpty", "max", "merge", "min", "set", "transform",
        },
        statics = {
            "empty",
        },
    },
    {
        name = "BoundingSphere",
        members = {
            "center", "intersects", "isEmpty", "merge", "radius", "set", "transform",
        },
        statics = {
            "empty",
        },
    },
    {
        name = "Bundle",
        bases = { "Ref" },
        members = {
            "contains", "getObjectCount", "getObjectId", "getVersionMajor", "getVersionMinor", "loadFont",
            "loadMesh", "loadNode", "loadScene",
        },
        statics = {
            "create", "readMeshData",
        },
    },
    {
        name = "Button",
        bases = { "Label" },
        members = {
            "getMapping", "getType", "setMapping",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Camera",
        bases = { "Ref", "Transform.Listener" },
        members = {
            "addListener", "clone", "getAspectRatio", "getCameraType", "getFarPlane", "getFieldOfView",
            "getFrustum", "getInverseViewMatrix", "getInverseViewProjectionMatrix", "getNearPlane", "getNode",
            "getProjectionMatrix", "getViewMatrix", "getViewProjectionMatrix", "getZoomX", "getZoomY",
            "pickRay", "project", "removeListener", "resetProjectionMatrix", "setAspectRatio", "setFarPlane",
            "setFieldOfView", "setNearPlane", "setProjectionMatrix", "setZoomX", "setZoomY",
            "transformChanged", "unproject",
        },
        statics = {
            "create", "createOrthographic", "createPerspective",
        },
    },
    {
        name = "Camera.Listener",
        members = {
            "cameraChanged",
        },
    },
    {
        name = "CheckBox",
        bases = { "Button" },
        members = {
            "addListener", "getType", "isChecked", "setChecked",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Container",
        bases = { "Control" },
        members = {
            "addControl", "beginScrolling", "getActiveControl", "getAnimation",
            "getAnimationPropertyComponentCount", "getAnimationPropertyValue", "getControl", "getControlCount",
            "getControls", "getLayout", "getScroll", "getScrollBarBounds", "getScrollBarOpacity",
            "getScrollPosition", "getScrollWheelRequiresFocus", "getScrollWheelSpeed", "getScrollingFriction",
            "getScrollingVelocity", "getType", "insertControl", "isContainer", "isForm",
            "isScrollBarsAutoHide", "isScrolling", "markChildren", "refreshChildren", "removeControl",
            "scrollMouse", "scrollTouch", "setActiveControl", "setAnimationPropertyValue", "setFocus",
            "setLayout", "setScroll", "setScrollBarsAutoHide", "setScrollPosition",
            "setScrollWheelRequiresFocus", "setScrollWheelSpeed", "setScrollingFriction", "shiftFocus",
            "sortControls", "stopScrolling",
        },
        statics = {
            "ANIMATE_SCROLLBAR_OPACITY", "canTakeFocus", "create", "createLayout", "getLayoutType",
            "getScroll",
        },
    },
    {
        name = "Control",
        bases = { "Ref", "AnimationTarget", "ScriptTarget" },
        members = {
            "addListener", "canFocus", "getAbsoluteBounds", "getAlignment",
            "getAnimationPropertyComponentCount", "getAnimationPropertyValue", "getAutoSize", "getBorder",
            "getBounds", "getClip", "getClipBounds", "getConsumeInputEvents", "getContentBounds",
            "getContentClipBounds", "getCursorColor", "getCursorRegion", "getCursorUVs", "getFocusIndex",
            "getFont", "getFontSize", "getHeight", "getId", "getImageColor", "getImageRegion", "getImageUVs",
            "getMargin", "getOpacity", "getPadding", "getParent", "getSkinColor", "getSkinRegion", "getState",
            "getStyle", "getTextAlignment", "getTextColor", "getTextRightToLeft", "getTheme",
            "getTopLevelForm", "getType", "getWidth", "getX", "getY", "getZIndex", "hasFocus", "isChild",
            "isContainer", "isEnabled", "isEnabledInHierarchy", "isHeightPercentage", "isVisible",
            "isVisibleInHierarchy", "isWidthPercentage", "isXPercentage", "isYPercentage", "removeListener",
            "setAlignment", "setAnimationPropertyValue", "setAutoSize", "setBorder", "setBounds",
            "setCanFocus", "setConsumeInputEvents", "setCursorColor", "setCursorRegion", "setEnabled",
            "setFocus", "setFocusIndex", "setFont", "setFontSize", "setHeight", "setId", "setImageColor",
            "setImageRegion", "setMargin", "setOpacity", "setPadding", "setPosition", "setSize",
            "setSkinColor", "setSkinRegion", "setStyle", "setTextAlignment", "setTextColor",
            "setTextRightToLeft", "setVisible", "setWidth", "setX", "setY", "setZIndex",
        },
        statics = {
            "ANIMATE_OPACITY", "ANIMATE_POSITION", "ANIMATE_POSITION_X", "ANIMATE_POSITION_Y", "ANIMATE_SIZE",
            "ANIMATE_SIZE_HEIGHT", "ANIMATE_SIZE_WIDTH", "DIRTY_BOUNDS", "DIRTY_STATE", "STATE_ALL",
            "getAlignment", "parseAutoSize",
        },
    },
    {
        name = "Control.Listener",
        members = {
            "controlEvent",
        },
    },
    {
        name = "ControlTypeRegistry",
        members = {
            "createControl", "registerStandardTypes", "registerType",
        },
        statics = {
            "finalize", "getInstance",
        },
    },
    {
        name = "Curve",
        bases = { "Ref" },
        members = {
            "evaluate", "getComponentCount", "getEndTime", "getPointCount", "getQuaternionOffset",
            "getStartTime", "setPoint", "setQuaternionOffset", "setTangent",
        },
        statics = {
            "MAX_POINT_COUNT", "MAX_VALUE_COUNT", "create", "getInterpolationType", "lerp",
        },
    },
    {
        name = "DepthStencilTarget",
        bases = { "Ref" },
        members = {
            "getDepthBuffer", "getFormat", "getHeight", "getId", "getStencilBuffer", "getWidth", "isPacked",
        },
        statics = {
            "create", "getDepthStencilTarget",
        },
    },
    {
        name = "Effect",
        bases = { "Ref" },
        members = {
            "bind", "getId", "getProgram", "getUniform", "getUniformCount", "getVertexAttribute", "setValue",
        },
        statics = {
            "createFromFile", "createFromSource", "getCurrentEffect",
        },
    },
    {
        name = "FileStream",
        bases = { "Stream" },
        members = {
            "canRead", "canSeek", "canWrite", "close", "eof", "getFile", "length", "position", "read",
            "readLine", "rewind", "seek", "write",
        },
        statics = {
            "create",
        },
    },
    {
        name = "FileSystem",
        statics = {
            "MAX_IMAGE_FILE_SIZE", "MAX_TEXT_FILE_SIZE", "createFileFromAsset", "fileExists",
            "getDirectoryName", "getExtension", "getResourcePath", "isAbsolutePath", "loadResourceAliases",
            "open", "readAll", "readFile", "resolvePath", "setResourcePath",
        },
    },
    {
        name = "FlowLayout",
        bases = { "Layout" },
        members = {
            "getHorizontalSpacing", "getType", "getVerticalSpacing", "setSpacing", "update",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Font",
        bases = { "Ref" },
        members = {
            "addSizeVariant", "createText", "drawText", "findClosestSize", "finish", "getCharacterSpacing",
            "getFamily", "getFormat", "getId", "getIndexAtLocation", "getLocationAtIndex", "getPath",
            "getSize", "getSizeCount", "getSpriteBatch", "getStyle", "isCharacterSupported", "measureText",
            "setCharacterSpacing", "setId", "setPath", "start",
        },
        statics = {
            "create", "getJustify",
        },
    },
    {
        name = "Font.Text",
        members = {
            "getFont", "getIndexCount", "getIndices", "getText", "getVertexCount", "getVertices",
        },
    },
    {
        name = "Form",
        bases = { "Container" },
        members = {
            "draw", "getNode", "getType", "isBatchingEnabled", "isForm", "setBatchingEnabled", "setNode",
            "startBatch", "update",
        },
        statics = {
            "MAX_CONTACTS", "changeFocus", "create", "forgetControl", "getFocusControl", "getForm",
            "keyEventInternal", "navigateWithGamepad", "pointerEventInternal", "releaseControlInput",
            "resizeEventInternal", "updateInternal",
        },
    },
    {
        name = "FrameBuffer",
        bases = { "Ref" },
        members = {
            "bind", "getDepthStencilTarget", "getHeight", "getId", "getRenderTarget", "getRenderTargetCount",
            "getWidth", "isDefault", "setDepthStencilTarget", "setRenderTarget",
        },
        statics = {
            "create", "finalize", "getCurrent", "getDefault", "getFrameBuffer", "getMaxRenderTargets",
            "getScreenshot", "initialize",
        },
    },
    {
        name = "Frustum",
        members = {
            "getBottom", "getCorners", "getFar", "getFarCorners", "getLeft", "getMatrix", "getNear",
            "getNearCorners", "getRight", "getTop", "intersects", "set",
        },
    },
    {
        name = "Game",
        members = {
            "canExit", "clear", "displayKeyboard", "fireTimeEvents", "frame", "gamepadEvent",
            "gestureDragEvent", "gestureDropEvent", "gestureLongTapEvent", "gesturePinchEvent",
            "gestureSwipeEvent", "gestureTapEvent", "getAIController", "getAccelerometerValues",
            "getAnimationController", "getAspectRatio", "getAudioController", "getAudioListener", "getConfig",
            "getFrameRate", "getGamepad", "getGamepadCount", "getHeight", "getPhysicsController",
            "getScriptController", "getSensorValues", "getState", "getViewport", "getWidth",
            "hasAccelerometer", "hasMouse", "isCursorVisible", "isGestureRegistered", "isGestureSupported",
            "isInitialized", "isMouseCaptured", "isMultiSampling", "isMultiTouch", "keyEvent", "loadConfig",
            "mouseEvent", "pause", "registerGesture", "resizeEvent", "resume", "run", "schedule",
            "setCursorVisible", "setMouseCaptured", "setMultiSampling", "setMultiTouch", "setViewport",
            "shutdown", "touchEvent", "unregisterGesture",
        },
        statics = {
            "exit", "getAbsoluteTime", "getGameTime", "getInstance", "isVsync", "launchURL", "setVsync",
            "startClock",
        },
    },
    {
        name = "Gamepad",
        members = {
            "draw", "getButtonCount", "getForm", "getJoystickCount", "getJoystickValues", "getProductId",
            "getProductString", "getTriggerCount", "getTriggerValue", "getVendorId", "getVendorString",
            "isButtonDown", "isVirtual", "update",
        },
        statics = {
            "MAX_BUTTONS", "MAX_JOYSTICKS", "MAX_TRIGGERS", "create", "getButtonMappingFromString",
        },
    },
    {
        name = "Gesture",
        statics = {
            "SWIPE_DIRECTION_DOWN", "SWIPE_DIRECTION_LEFT", "SWIPE_DIRECTION_RIGHT", "SWIPE_DIRECTION_UP",
        },
    },
    {
        name = "HeightField",
        bases = { "Ref" },
        members = {
            "getArray", "getColumnCount", "getHeight", "getRowCount",
        },
        statics = {
            "create", "createFromImage", "createFromRAW",
        },
    },
    {
        name = "Image",
        bases = { "Ref" },
        members = {
            "getData", "getFormat", "getHeight", "getWidth",
        },
        statics = {
            "create",
        },
    },
    {
        name = "ImageControl",
        bases = { "Control" },
        members = {
            "getRegionDst", "getRegionSrc", "getType", "getUVs", "setImage", "setRegionDst", "setRegionSrc",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Joint",
        bases = { "Node" },
        members = {
            "cloneSingleNode", "getInverseBindPose", "getScene", "getType", "setInverseBindPose",
        },
        statics = {
            "create",
        },
    },
    {
        name = "JoystickControl",
        bases = { "Control" },
        members = {
            "addListener", "getDisplacement", "getIndex", "getInnerRegionSize", "getOuterRegionSize",
            "getRadius", "getType", "getValue", "isRelative", "setIndex", "setInnerRegionSize",
            "setOuterRegionSize", "setRadius", "setRelative",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Keyboard",
    },
    {
        name = "Label",
        bases = { "Control" },
        members = {
            "addListener", "getText", "getType", "setText",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Layout",
        bases = { "Ref" },
        members = {
            "getType", "touchEvent", "update",
        },
    },
    {
        name = "Light",
        bases = { "Ref" },
        members = {
            "clone", "getColor", "getInnerAngle", "getInnerAngleCos", "getLightType", "getNode",
            "getOuterAngle", "getOuterAngleCos", "getRange", "getRangeInverse", "setColor", "setInnerAngle",
            "setOuterAngle", "setRange",
        },
        statics = {
            "create", "createDirectional", "createPoint", "createSpot",
        },
    },
    {
        name = "Logger",
        statics = {
            "fatal", "getScriptFunction", "isEnabled", "log", "logv", "qualifiedName", "report", "reportv",
            "set", "setEnabled", "setScriptSink",
        },
    },
    {
        name = "Material",
        bases = { "RenderState" },
        members = {
            "clone", "getTechnique", "getTechniqueByIndex", "getTechniqueCount", "setNodeBinding",
            "setTechnique",
        },
        statics = {
            "create",
        },
    },
    {
        name = "MaterialParameter",
        bases = { "AnimationTarget", "Ref" },
        members = {
            "bind", "bindValue", "cloneInto", "getAnimationPropertyComponentCount",
            "getAnimationPropertyValue", "getCount", "getName", "getSampler", "getType",
            "setAnimationPropertyValue", "setFloat", "setFloatArray", "setInt", "setIntArray", "setMatrix",
            "setMatrixArray", "setSampler", "setSamplerArray", "setValue", "setVector2", "setVector2Array",
            "setVector3", "setVector3Array", "setVector4", "setVector4Array",
        },
        statics = {
            "ANIMATE_UNIFORM", "MAX_SAMPLER_ARRAY",
        },
    },
    {
        name = "MathUtil",
        statics = {
            "clamp", "smooth",
        },
    },
    {
        name = "Matrix",
        members = {
            "add", "decompose", "determinant", "getBackVector", "getDownVector", "getForwardVector",
            "getLeftVector", "getRightVector", "getRotation", "getScale", "getTranslation", "getUpVector",
            "invert", "isIdentity", "m", "multiply", "negate", "rotate", "rotateX", "rotateY", "rotateZ",
            "scale", "set", "setIdentity", "setZero", "subtract", "transformPoint", "transformVector",
            "translate", "transpose",
        },
        statics = {
            "add", "createBillboard", "createLookAt", "createOrthographic", "createOrthographicOffCenter",
            "createPerspective", "createReflection", "createRotation", "createRotationX", "createRotationY",
            "createRotationZ", "createScale", "createTranslation", "identity", "multiply", "subtract", "zero",
        },
    },
    {
        name = "Mesh",
        bases = { "Ref" },
        members = {
            "addPart", "getBoundingBox", "getBoundingSphere", "getPart", "getPartCount", "getPrimitiveType",
            "getUrl", "getVertexBuffer", "getVertexCount", "getVertexFormat", "getVertexSize", "isDynamic",
            "setBoundingBox", "setBoundingSphere", "setPrimitiveType", "setVertexData",
        },
        statics = {
            "createBoundingBox", "createLines", "createMesh", "createQuad", "createQuadFullscreen",
        },
    },
    {
        name = "MeshBatch",
        members = {
            "add", "draw", "finish", "getCapacity", "getIndexCapacity", "getIndexCount", "getIndices",
            "getMaterial", "getPrimitiveType", "getVertexCapacity", "getVertexCount", "getVertexFormat",
            "getVertices", "isIndexed", "isStarted", "resize", "setCapacity", "start",
        },
        statics = {
            "create",
        },
    },
    {
        name = "MeshPart",
        members = {
            "getIndexBuffer", "getIndexCount", "getIndexFormat", "getMeshIndex", "getPrimitiveType",
            "isDynamic", "setIndexData",
        },
    },
    {
        name = "MeshSkin",
        bases = { "Transform.Listener" },
        members = {
            "getBindShape", "getJoint", "getJointCount", "getJointIndex", "getMatrixPalette",
            "getMatrixPaletteSize", "getModel", "getRootJoint", "getRootNode", "setBindShape", "setJoint",
            "setJointCount", "setRootJoint", "transformChanged",
        },
    },
    {
        name = "Model",
        bases = { "Ref" },
        members = {
            "clone", "draw", "getMaterial", "getMesh", "getMeshPartCount", "getNode", "getSkin", "hasMaterial",
            "setMaterial", "setNode", "setSkin",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Mouse",
    },
    {
        name = "Node",
        bases = { "Transform", "Ref" },
        members = {
            "addChild", "clone", "cloneInto", "cloneSingleNode", "findNode", "findNodes",
            "getActiveCameraTranslationView", "getActiveCameraTranslationWorld", "getAgent", "getAnimation",
            "getAudioSource", "getBoundingSphere", "getCamera", "getChildCount", "getCollisionObject",
            "getFirstChild", "getForm", "getForwardVectorView", "getForwardVectorWorld", "getId",
            "getInverseTransposeWorldMatrix", "getInverseTransposeWorldViewMatrix", "getInverseViewMatrix",
            "getInverseViewProjectionMatrix", "getLight", "getModel", "getNextSibling", "getParent",
            "getParticleEmitter", "getPreviousSibling", "getProjectionMatrix", "getRightVectorWorld",
            "getRootNode", "getScene", "getTag", "getTerrain", "getTranslationView", "getTranslationWorld",
            "getType", "getUpVectorWorld", "getViewMatrix", "getViewProjectionMatrix", "getWorldMatrix",
            "getWorldViewMatrix", "getWorldViewProjectionMatrix", "hasTag", "isActive", "isActiveInHierarchy",
            "isStatic", "removeAllChildren", "removeChild", "setActive", "setAgent", "setAudioSource",
            "setCamera", "setCollisionObject", "setForm", "setId", "setLight", "setModel",
            "setParticleEmitter", "setTag", "setTerrain", "update",
        },
        statics = {
            "create",
        },
    },
    {
        name = "NodeCloneContext",
        members = {
            "findClonedAnimation", "findClonedNode", "registerClonedAnimation", "registerClonedNode",
        },
    },
    {
        name = "ParticleEmitter",
        bases = { "Ref" },
        members = {
            "clone", "draw", "emitOnce", "getAcceleration", "getAccelerationVariance", "getColorEnd",
            "getColorEndVariance", "getColorStart", "getColorStartVariance", "getEmissionRate", "getEnergyMax",
            "getEnergyMin", "getNode", "getOrbitAcceleration", "getOrbitPosition", "getOrbitVelocity",
            "getParticleCountMax", "getParticlesCount", "getPosition", "getPositionVariance",
            "getRotationAxis", "getRotationAxisVariance", "getRotationPerParticleSpeedMax",
            "getRotationPerParticleSpeedMin", "getRotationSpeedMax", "getRotationSpeedMin", "getSizeEndMax",
            "getSizeEndMin", "getSizeStartMax", "getSizeStartMin", "getSpriteBatch", "getSpriteFrameCount",
            "getSpriteFrameDuration", "getSpriteFrameRandomOffset", "getSpriteFrameTexCoords",
            "getSpriteHeight", "getSpriteWidth", "getTexture", "getTextureBlending", "getVelocity",
            "getVelocityVariance", "isActive", "isEllipsoid", "isSpriteAnimated", "isSpriteLooped",
            "isStarted", "setAcceleration", "setColor", "setEllipsoid", "setEmissionRate", "setEnergy",
            "setNode", "setOrbit", "setParticleCountMax", "setPosition", "setRotation",
            "setRotationPerParticle", "setSize", "setSpriteAnimated", "setSpriteFrameCoords",
            "setSpriteFrameDuration", "setSpriteFrameRandomOffset", "setSpriteLooped", "setSpriteTexCoords",
            "setTexture", "setTextureBlending", "setVelocity", "start", "stop", "update",
        },
        statics = {
            "FRAME_COUNT_LIMIT", "PARTICLE_COUNT_MAX_LIMIT", "create", "frameGrid",
            "getTextureBlendingFromString", "seedRandom",
        },
    },
    {
        name = "Pass",
        bases = { "RenderState" },
        members = {
            "bind", "getEffect", "getId", "getVertexAttributeBinding", "setVertexAttributeBinding", "unbind",
        },
    },
    {
        name = "PhysicsCharacter",
        bases = { "PhysicsGhostObject" },
        members = {
            "getCurrentVelocity", "getMass", "getMaxSlopeAngle", "getMaxStepHeight", "getType",
            "isPhysicsEnabled", "jump", "rotate", "setForwardVelocity", "setMaxSlopeAngle", "setMaxStepHeight",
            "setPhysicsEnabled", "setRightVelocity", "setRotation", "setVelocity", "step",
        },
        statics = {
            "create",
        },
    },
    {
        name = "PhysicsCollisionObject",
        members = {
            "addCollisionListener", "asCharacter", "asGhostObject", "asRigidBody", "asVehicle",
            "asVehicleWheel", "collidesWith", "getCollisionObject", "getCollisionShape", "getMotionState",
            "getNode", "getShapeType", "getType", "isDynamic", "isEnabled", "isKinematic", "isStatic",
            "removeCollisionListener", "setEnabled",
        },
    },
    {
        name = "PhysicsCollisionObject.CollisionListener",
        members = {
            "collisionEvent",
        },
    },
    {
        name = "PhysicsCollisionObject.CollisionPair",
        members = {
            "objectA", "objectB",
        },
    },
    {
        name = "PhysicsCollisionShape",
        bases = { "Ref" },
        members = {
            "getHeightfieldData", "getShape", "getType",
        },
        statics = {
            "box", "capsule", "heightfield", "mesh", "sphere",
        },
    },
    {
        name = "PhysicsCollisionShape.Definition",
        members = {
            "centerAbsolute", "data", "explicitSize", "isEmpty", "type",
        },
        statics = {
            "create",
        },
    },
    {
        name = "PhysicsConstraint",
        members = {
            "getBreakingImpulse", "getConstraint", "getRigidBodyA", "getRigidBodyB", "isEnabled",
            "setBreakingImpulse", "setEnabled",
        },
        statics = {
            "centerOfMassMidpoint", "getRotationOffset", "getTranslationOffset",
        },
    },
    {
        name = "PhysicsController",
        bases = { "ScriptTarget" },
        members = {
            "addCollisionListener", "addCollisionObject", "addScriptCallback", "addStatusListener",
            "createFixedConstraint", "createGenericConstraint", "createHingeConstraint", "createShape",
            "createSocketConstraint", "createSpringConstraint", "drawDebug", "finalize", "getDebugDrawer",
            "getGravity", "getShapeCount", "getWorld", "initialize", "rayTest", "removeCollisionListener",
            "removeCollisionObject", "removeScriptCallback", "removeStatusListener", "setGravity", "sweepTest",
            "update",
        },
        statics = {
            "setMeshDataReader",
        },
    },
    {
        name = "PhysicsController.HitFilter",
        members = {
            "filter", "hit",
        },
    },
    {
        name = "PhysicsController.HitResult",
        members = {
            "fraction", "normal", "object", "point",
        },
    },
    {
        name = "PhysicsController.Listener",
        members = {
            "statusEvent",
        },
    },
    {
        name = "PhysicsFixedConstraint",
        bases = { "PhysicsGenericConstraint" },
    },
    {
        name = "PhysicsGenericConstraint",
        bases = { "PhysicsConstraint" },
        members = {
            "getRotationOffsetA", "getRotationOffsetB", "getTranslationOffsetA", "getTranslationOffsetB",
            "setAngularLowerLimit", "setAngularUpperLimit", "setLinearLowerLimit", "setLinearUpperLimit",
            "setRotationOffsetA", "setRotationOffsetB", "setTranslationOffsetA", "setTranslationOffsetB",
        },
    },
    {
        name = "PhysicsGhostObject",
        bases = { "PhysicsCollisionObject", "Transform.Listener" },
        members = {
            "getCollisionObject", "getGhostObject", "getType", "transformChanged",
        },
        statics = {
            "create",
        },
    },
    {
        name = "PhysicsHingeConstraint",
        bases = { "PhysicsConstraint" },
        members = {
            "setLimits",
        },
    },
    {
        name = "PhysicsRigidBody",
        bases = { "PhysicsCollisionObject", "Transform.Listener" },
        members = {
            "addConstraint", "applyForce", "applyImpulse", "applyTorque", "applyTorqueImpulse",
            "getAngularDamping", "getAngularFactor", "getAngularVelocity", "getAnisotropicFriction", "getBody",
            "getCollisionObject", "getConstraintCount", "getFriction", "getGravity", "getHeight",
            "getLinearDamping", "getLinearFactor", "getLinearVelocity", "getMass", "getRestitution", "getType",
            "removeConstraint", "setAngularFactor", "setAngularVelocity", "setAnisotropicFriction",
            "setDamping", "setFriction", "setGravity", "setKinematic", "setLinearFactor", "setLinearVelocity",
            "setRestitution", "supportsConstraints", "transformChanged",
        },
        statics = {
            "create",
        },
    },
    {
        name = "PhysicsRigidBody.Parameters",
        members = {
            "angularDamping", "angularFactor", "anisotropicFriction", "friction", "kinematic", "linearDamping",
            "linearFactor", "mass", "restitution",
        },
    },
    {
        name = "PhysicsSocketConstraint",
        bases = { "PhysicsConstraint" },
    },
    {
        name = "PhysicsSpringConstraint",
        bases = { "PhysicsGenericConstraint" },
        members = {
            "setAngularDampingX", "setAngularDampingY", "setAngularDampingZ", "setAngularStrengthX",
            "setAngularStrengthY", "setAngularStrengthZ", "setLinearDampingX", "setLinearDampingY",
            "setLinearDampingZ", "setLinearStrengthX", "setLinearStrengthY", "setLinearStrengthZ",
        },
    },
    {
        name = "PhysicsVehicle",
        bases = { "PhysicsCollisionObject" },
        members = {
            "addWheel", "getBoostGain", "getBoostSpeed", "getBrakedownFull", "getBrakedownStart",
            "getBrakingForce", "getCollisionObject", "getDownforce", "getDrivedownFull", "getDrivedownStart",
            "getDrivingForce", "getNumWheels", "getRigidBody", "getSpeedKph", "getSpeedSmoothKph",
            "getSteerdownGain", "getSteerdownSpeed", "getSteeringGain", "getType", "getVehicle", "getWheel",
            "reset", "setBoost", "setBrakedown", "setBrakingForce", "setDownforce", "setDrivedown",
            "setDrivingForce", "setEnabled", "setSteerdown", "setSteeringGain", "update",
        },
        statics = {
            "create",
        },
    },
    {
        name = "PhysicsVehicleWheel",
        bases = { "PhysicsCollisionObject" },
        members = {
            "getCollisionObject", "getFrictionBreakout", "getHost", "getRollInfluence",
            "getStrutConnectionOffset", "getStrutDampingCompression", "getStrutDampingRelaxation",
            "getStrutForceMax", "getStrutRestLength", "getStrutStiffness", "getStrutTravelMax", "getType",
            "getWheelAxle", "getWheelDirection", "getWheelIndex", "getWheelRadius", "isSteerable",
            "setEnabled", "setFrictionBreakout", "setRollInfluence", "setSteerable",
            "setStrutConnectionOffset", "setStrutDampingCompression", "setStrutDampingRelaxation",
            "setStrutForceMax", "setStrutRestLength", "setStrutStiffness", "setStrutTravelMax", "setWheelAxle",
            "setWheelDirection", "setWheelRadius", "transform", "update",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Plane",
        members = {
            "distance", "getDistance", "getNormal", "intersects", "isParallel", "set", "setDistance",
            "setNormal", "transform",
        },
        statics = {
            "INTERSECTS_BACK", "INTERSECTS_FRONT", "INTERSECTS_INTERSECTING", "intersection",
        },
    },
    {
        name = "Platform",
        statics = {
            "create", "enterMessagePump", "getArguments", "getClientSize", "getPerformanceCounter",
            "getPerformanceFrequency", "isCursorVisible", "isMouseCaptured", "isMultiSampling", "isVsync",
            "keyEventInternal", "launchURL", "mouseEventInternal", "readWindowParameters",
            "resizeEventInternal", "setArguments", "setCursorVisible", "setMouseCaptured", "setMultiSampling",
            "setVsync", "swapBuffers", "touchEventInternal",
        },
    },
    {
        name = "Properties",
        members = {
            "applyInheritance", "clone", "cloneNamespace", "exists", "getBool", "getColor", "getDirectoryPath",
            "getFloat", "getId", "getInt", "getLong", "getMatrix", "getNamespace", "getNextNamespace",
            "getNextProperty", "getParentId", "getPath", "getQuaternionFromAxisAngle", "getString", "getType",
            "getVariable", "getVector2", "getVector3", "getVector4", "mergeFrom", "rewind", "setString",
            "setVariable",
        },
        statics = {
            "create", "getPropertiesFromNamespacePath", "parseAxisAngle", "parseColor", "parseVector2",
            "parseVector3", "parseVector4", "splitNamespacePath", "splitURL",
        },
    },
    {
        name = "Quaternion",
        members = {
            "conjugate", "inverse", "isIdentity", "isZero", "multiply", "normalize", "set", "setIdentity",
            "toAxisAngle", "w", "x", "y", "z",
        },
        statics = {
            "createFromAxisAngle", "createFromRotationMatrix", "identity", "lerp", "multiply", "slerp",
            "squad", "zero",
        },
    },
    {
        name = "RadioButton",
        bases = { "Button" },
        members = {
            "addListener", "getGroupId", "getType", "isSelected", "setGroupId", "setSelected",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Ray",
        members = {
            "getDirection", "getOrigin", "intersects", "set", "setDirection", "setOrigin", "transform",
        },
        statics = {
            "INTERSECTS_NONE",
        },
    },
    {
        name = "Rectangle",
        members = {
            "bottom", "contains", "height", "inflate", "intersects", "isEmpty", "left", "right", "set",
            "setPosition", "top", "width", "x", "y",
        },
        statics = {
            "combine", "empty", "intersect",
        },
    },
    {
        name = "Ref",
        members = {
            "addRef", "getRefCount", "release",
        },
    },
    {
        name = "RenderState",
        bases = { "Ref" },
        members = {
            "addParameter", "bind", "getParameter", "getParameterByIndex", "getParameterCount",
            "getStateBlock", "removeParameter", "setNodeBinding", "setParameterAutoBinding", "setStateBlock",
        },
        statics = {
            "finalize", "initialize",
        },
    },
    {
        name = "RenderState.StateBlock",
        bases = { "Ref" },
        members = {
            "bind", "getBlend", "getBlendDst", "getBlendSrc", "getCullFace", "getCullFaceSide",
            "getDepthFunction", "getDepthTest", "getDepthWrite", "getFrontFace", "getOverrideBits",
            "getStencilFunction", "getStencilFunctionMask", "getStencilFunctionRef", "getStencilOpDpfail",
            "getStencilOpDppass", "getStencilOpSfail", "getStencilTest", "getStencilWrite", "setBlend",
            "setBlendDst", "setBlendSrc", "setCullFace", "setCullFaceSide", "setDepthFunction", "setDepthTest",
            "setDepthWrite", "setFrontFace", "setState", "setStencilFunction", "setStencilOperation",
            "setStencilTest", "setStencilWrite", "trySetState",
        },
        statics = {
            "create", "enableDepthWrite", "getDefault", "restore",
        },
    },
    {
        name = "RenderTarget",
        bases = { "Ref" },
        members = {
            "getHeight", "getId", "getTexture", "getWidth",
        },
        statics = {
            "create", "getRenderTarget",
        },
    },
    {
        name = "Scene",
        bases = { "Ref" },
        members = {
            "addNode", "bindAudioListenerToCamera", "findNode", "findNodes", "getActiveCamera",
            "getAmbientColor", "getFirstNode", "getId", "getNext", "getNodeCount", "removeAllNodes",
            "removeNode", "reset", "setActiveCamera", "setAmbientColor", "setId", "update", "visit",
        },
        statics = {
            "create", "getScene", "load",
        },
    },
    {
        name = "ScreenDisplayer",
        statics = {
            "finish", "start",
        },
    },
    {
        name = "ScriptController",
        members = {
            "addDerivedClass", "addEnumConverter", "callLogFunction", "close", "enumToString",
            "executeBoolFunctionV", "executeFunctionV", "finalize", "getCallbacks", "getDerivedClasses",
            "getLuaState", "initialize", "initializeGame", "isScriptLoaded", "keyEvent", "loadScript",
            "loadUrl", "mouseEvent", "registerCallback", "render", "resizeEvent", "setBindingRegistration",
            "touchEvent", "unregisterCallback", "update",
        },
        statics = {
            "fromState", "getActive", "print", "toCallback",
        },
    },
    {
        name = "ScriptTarget",
        members = {
            "addScriptCallback", "removeScriptCallback",
        },
    },
    {
        name = "Slider",
        bases = { "Label" },
        members = {
            "addListener", "getMax", "getMin", "getStep", "getType", "getValue", "getValueText",
            "getValueTextAlignment", "getValueTextPrecision", "isValueTextVisible", "setMax", "setMin",
            "setStep", "setValue", "setValueTextAlignment", "setValueTextPrecision", "setValueTextVisible",
        },
        statics = {
            "MAX_VALUE_TEXT_PRECISION", "create",
        },
    },
    {
        name = "SpriteBatch",
        members = {
            "draw", "finish", "getBatch", "getMaterial", "getProjectionMatrix", "getSampler", "getStateBlock",
            "isStarted", "setProjectionMatrix", "start",
        },
        statics = {
            "QUAD_FLOATS", "VERTEX_FLOATS", "create", "fillQuadVertices",
        },
    },
    {
        name = "Stream",
        members = {
            "canRead", "canSeek", "canWrite", "close", "eof", "length", "position", "read", "readLine",
            "rewind", "seek", "write",
        },
    },
    {
        name = "Technique",
        bases = { "RenderState" },
        members = {
            "getId", "getPass", "getPassByIndex", "getPassCount", "setNodeBinding",
        },
    },
    {
        name = "Terrain",
        bases = { "Ref", "Transform.Listener" },
        members = {
            "applyLayer", "draw", "getBoundingBox", "getHeight", "getHeightField", "getLocalScale",
            "getMaterialPath", "getNode", "getNormalMap", "getPatch", "getPatchCount", "isFlagSet", "setFlag",
            "transformChanged",
        },
        statics = {
            "DEFAULT_MATERIAL", "MAX_PATCHES", "create",
        },
    },
    {
        name = "TerrainPatch",
        bases = { "Camera.Listener" },
        members = {
            "buildDefines", "cameraChanged", "getBoundingBox", "getColumn", "getIndex", "getMaterial",
            "getMaterialCount", "getRow",
        },
        statics = {
            "MAX_SAMPLERS",
        },
    },
    {
        name = "TextBox",
        bases = { "Label" },
        members = {
            "addListener", "getCaretLocation", "getDisplayedText", "getInputMode", "getLastKeypress",
            "getPasswordChar", "getType", "setCaretLocation", "setInputMode", "setPasswordChar", "setText",
        },
        statics = {
            "create", "getInputMode",
        },
    },
    {
        name = "Texture",
        bases = { "Ref" },
        members = {
            "generateMipmaps", "getFormat", "getHandle", "getHeight", "getPath", "getWidth", "isCompressed",
            "isMipmapped",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Texture.Sampler",
        bases = { "Ref" },
        members = {
            "bind", "getTexture", "setFilterMode", "setWrapMode",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Theme",
        bases = { "Ref" },
        members = {
            "findSprites", "getEmptyImage", "getEmptyStyle", "getSpriteBatch", "getStyle", "getTexelHeight",
            "getTexelWidth", "getTexture", "getUrl",
        },
        statics = {
            "create", "finalizeDefault", "getDefault",
        },
    },
    {
        name = "Theme.ImageList",
        bases = { "Ref" },
        members = {
            "addImage", "copy", "getColor", "getId", "getImage", "getImageCount",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Theme.SideRegions",
        members = {
            "bottom", "left", "right", "top",
        },
        statics = {
            "empty",
        },
    },
    {
        name = "Theme.Skin",
        bases = { "Ref" },
        members = {
            "copy", "getBorder", "getColor", "getId", "getRegion", "getUVs", "setBorder", "setColor",
            "setRegion",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Theme.Style",
        members = {
            "getId", "getMargin", "getOverlay", "getPadding", "getTexelHeight", "getTexelWidth", "getTheme",
            "setMargin", "setPadding",
        },
    },
    {
        name = "Theme.Style.Overlay",
        bases = { "Ref", "AnimationTarget" },
        members = {
            "copy", "getAnimationPropertyComponentCount", "getAnimationPropertyValue", "getCursor", "getFont",
            "getFontSize", "getImageList", "getOpacity", "getSkin", "getTextAlignment", "getTextColor",
            "getTextRightToLeft", "setAnimationPropertyValue", "setCursor", "setFont", "setFontSize",
            "setImageList", "setOpacity", "setSkin", "setTextAlignment", "setTextColor", "setTextRightToLeft",
        },
        statics = {
            "ANIMATE_OPACITY", "create",
        },
    },
    {
        name = "Theme.ThemeImage",
        bases = { "Ref" },
        members = {
            "copy", "getColor", "getId", "getRegion", "getUVs", "setColor", "setRegion",
        },
        statics = {
            "create",
        },
    },
    {
        name = "Theme.UVs",
        members = {
            "u1", "u2", "v1", "v2",
        },
        statics = {
            "empty", "of",
        },
    },
    {
        name = "Touch",
    },
    {
        name = "Transform",
        bases = { "AnimationTarget", "ScriptTarget" },
        members = {
            "addListener", "addScriptCallback", "cloneInto", "getAnimationPropertyComponentCount",
            "getAnimationPropertyValue", "getBackVector", "getDownVector", "getForwardVector", "getLeftVector",
            "getMatrix", "getRightVector", "getRotation", "getScale", "getScaleX", "getScaleY", "getScaleZ",
            "getTranslation", "getTranslationX", "getTranslationY", "getTranslationZ", "getUpVector",
            "isStatic", "removeListener", "rotate", "rotateX", "rotateY", "rotateZ", "scale", "scaleX",
            "scaleY", "scaleZ", "set", "setAnimationPropertyValue", "setIdentity", "setRotation", "setScale",
            "setScaleX", "setScaleY", "setScaleZ", "setTranslation", "setTranslationX", "setTranslationY",
            "setTranslationZ", "transformPoint", "transformVector", "translate", "translateForward",
            "translateLeft", "translateSmooth", "translateUp", "translateX", "translateY", "translateZ",
        },
        statics = {
            "isTransformChangedSuspended", "resumeTransformChanged", "suspendTransformChanged",
        },
    },
    {
        name = "Transform.Listener",
        members = {
            "transformChanged",
        },
    },
    {
        name = "Uniform",
        members = {
            "getEffect", "getName", "getType",
        },
    },
    {
        name = "Vector2",
        members = {
            "add", "clamp", "distance", "distanceSquared", "dot", "isOne", "isZero", "length", "lengthSquared",
            "negate", "normalize", "rotate", "scale", "set", "smooth", "subtract", "x", "y",
        },
        statics = {
            "add", "angle", "clamp", "dot", "one", "subtract", "unitX", "unitY", "zero",
        },
    },
    {
        name = "Vector3",
        members = {
            "add", "clamp", "cross", "distance", "distanceSquared", "dot", "isOne", "isZero", "length",
            "lengthSquared", "negate", "normalize", "scale", "set", "smooth", "subtract", "x", "y", "z",
        },
        statics = {
            "add", "angle", "clamp", "cross", "dot", "fromColor", "one", "subtract", "unitX", "unitY", "unitZ",
            "zero",
        },
    },
    {
        name = "Vector4",
        members = {
            "add", "clamp", "distance", "distanceSquared", "dot", "isOne", "isZero", "length", "lengthSquared",
            "negate", "normalize", "scale", "set", "subtract", "w", "x", "y", "z",
        },
        statics = {
            "add", "angle", "clamp", "dot", "fromColor", "one", "subtract", "unitW", "unitX", "unitY", "unitZ",
            "zero",
        },
    },
    {
        name = "VertexAttributeBinding",
        bases = { "Ref" },
        members = {
            "bind", "unbind", "usesVertexArrayObject",
        },
        statics = {
            "create", "setVertexArrayObjectsAllowed",
        },
    },
    {
        name = "VertexFormat",
        members = {
            "getElement", "getElementCount", "getVertexSize",
        },
        statics = {
            "toString",
        },
    },
    {
        name = "VertexFormat.Element",
        members = {
            "size", "usage",
        },
    },
    {
        name = "VerticalLayout",
        bases = { "Layout" },
        members = {
            "getBottomToTop", "getSpacing", "getType", "setBottomToTop", "setSpacing", "update",
        },
        statics = {
            "create",
        },
    },
}
