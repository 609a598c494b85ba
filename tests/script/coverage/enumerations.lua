-- The engine's enumerations as scripts see them: each enumerator is a string constant holding its
-- own name in the table of the enumeration's enclosing class (Light.POINT == "POINT" for
-- Light::Type, Control.Listener.CLICK for Control::Listener::EventType).
--
-- One entry per enumeration of a class listed in classes.lua, sorted by name, with its
-- enumerators in declaration order. Keeping it up to date: add, rename or remove enumerators here
-- when the header changes; an enumerator left out of scripts on purpose goes into
-- unbound/<area>.lua as "Enclosing.Enumeration.NAME" (or the whole "Enclosing.Enumeration").
return {
    {
        name = "AIMessage.ParameterType",
        values = {
            "UNDEFINED", "INTEGER", "LONG", "FLOAT", "DOUBLE", "BOOLEAN", "STRING",
        },
    },
    {
        name = "AnimationClip.Listener.EventType",
        values = {
            "BEGIN", "END", "TIME",
        },
    },
    {
        name = "AnimationController.State",
        values = {
            "RUNNING", "IDLE", "PAUSED", "STOPPED",
        },
    },
    {
        name = "AnimationTarget.TargetType",
        values = {
            "SCALAR", "TRANSFORM",
        },
    },
    {
        name = "AudioSource.State",
        values = {
            "INITIAL", "PLAYING", "PAUSED", "STOPPED",
        },
    },
    {
        name = "Camera.Type",
        values = {
            "PERSPECTIVE", "ORTHOGRAPHIC",
        },
    },
    {
        name = "Container.Direction",
        values = {
            "UP", "DOWN", "LEFT", "RIGHT", "NEXT", "PREVIOUS",
        },
    },
    {
        name = "Container.Scroll",
        values = {
            "SCROLL_NONE", "SCROLL_HORIZONTAL", "SCROLL_VERTICAL", "SCROLL_BOTH",
        },
    },
    {
        name = "Control.Alignment",
        values = {
            "ALIGN_LEFT", "ALIGN_HCENTER", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_VCENTER", "ALIGN_BOTTOM",
            "ALIGN_TOP_LEFT", "ALIGN_VCENTER_LEFT", "ALIGN_BOTTOM_LEFT", "ALIGN_TOP_HCENTER",
            "ALIGN_VCENTER_HCENTER", "ALIGN_BOTTOM_HCENTER", "ALIGN_TOP_RIGHT", "ALIGN_VCENTER_RIGHT",
            "ALIGN_BOTTOM_RIGHT",
        },
    },
    {
        name = "Control.AutoSize",
        values = {
            "AUTO_SIZE_NONE", "AUTO_SIZE_WIDTH", "AUTO_SIZE_HEIGHT", "AUTO_SIZE_BOTH",
        },
    },
    {
        name = "Control.Listener.EventType",
        values = {
            "PRESS", "RELEASE", "CLICK", "VALUE_CHANGED", "TEXT_CHANGED", "MIDDLE_CLICK", "RIGHT_CLICK",
            "FOCUS_GAINED", "FOCUS_LOST",
        },
    },
    {
        name = "Control.State",
        values = {
            "NORMAL", "FOCUS", "ACTIVE", "DISABLED", "HOVER",
        },
    },
    {
        name = "Curve.InterpolationType",
        values = {
            "BEZIER", "BSPLINE", "FLAT", "HERMITE", "LINEAR", "SMOOTH", "STEP", "QUADRATIC_IN",
            "QUADRATIC_OUT", "QUADRATIC_IN_OUT", "QUADRATIC_OUT_IN", "CUBIC_IN", "CUBIC_OUT", "CUBIC_IN_OUT",
            "CUBIC_OUT_IN", "QUARTIC_IN", "QUARTIC_OUT", "QUARTIC_IN_OUT", "QUARTIC_OUT_IN", "QUINTIC_IN",
            "QUINTIC_OUT", "QUINTIC_IN_OUT", "QUINTIC_OUT_IN", "SINE_IN", "SINE_OUT", "SINE_IN_OUT",
            "SINE_OUT_IN", "EXPONENTIAL_IN", "EXPONENTIAL_OUT", "EXPONENTIAL_IN_OUT", "EXPONENTIAL_OUT_IN",
            "CIRCULAR_IN", "CIRCULAR_OUT", "CIRCULAR_IN_OUT", "CIRCULAR_OUT_IN", "ELASTIC_IN", "ELASTIC_OUT",
            "ELASTIC_IN_OUT", "ELASTIC_OUT_IN", "OVERSHOOT_IN", "OVERSHOOT_OUT", "OVERSHOOT_IN_OUT",
            "OVERSHOOT_OUT_IN", "BOUNCE_IN", "BOUNCE_OUT", "BOUNCE_IN_OUT", "BOUNCE_OUT_IN",
        },
    },
    {
        name = "DepthStencilTarget.Format",
        values = {
            "DEPTH", "DEPTH_STENCIL",
        },
    },
    {
        name = "FileSystem.StreamMode",
        values = {
            "READ", "WRITE",
        },
    },
    {
        name = "Font.Format",
        values = {
            "BITMAP", "DISTANCE_FIELD",
        },
    },
    {
        name = "Font.Justify",
        values = {
            "ALIGN_LEFT", "ALIGN_HCENTER", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_VCENTER", "ALIGN_BOTTOM",
            "ALIGN_TOP_LEFT", "ALIGN_VCENTER_LEFT", "ALIGN_BOTTOM_LEFT", "ALIGN_TOP_HCENTER",
            "ALIGN_VCENTER_HCENTER", "ALIGN_BOTTOM_HCENTER", "ALIGN_TOP_RIGHT", "ALIGN_VCENTER_RIGHT",
            "ALIGN_BOTTOM_RIGHT",
        },
    },
    {
        name = "Font.Style",
        values = {
            "PLAIN", "BOLD", "ITALIC", "BOLD_ITALIC",
        },
    },
    {
        name = "Game.ClearFlags",
        values = {
            "CLEAR_COLOR", "CLEAR_DEPTH", "CLEAR_STENCIL", "CLEAR_COLOR_DEPTH", "CLEAR_COLOR_STENCIL",
            "CLEAR_DEPTH_STENCIL", "CLEAR_COLOR_DEPTH_STENCIL",
        },
    },
    {
        name = "Game.State",
        values = {
            "UNINITIALIZED", "RUNNING", "PAUSED",
        },
    },
    {
        name = "Gamepad.ButtonMapping",
        values = {
            "BUTTON_A", "BUTTON_B", "BUTTON_C", "BUTTON_X", "BUTTON_Y", "BUTTON_Z", "BUTTON_MENU1",
            "BUTTON_MENU2", "BUTTON_MENU3", "BUTTON_MENU4", "BUTTON_L1", "BUTTON_L2", "BUTTON_L3", "BUTTON_R1",
            "BUTTON_R2", "BUTTON_R3", "BUTTON_UP", "BUTTON_DOWN", "BUTTON_LEFT", "BUTTON_RIGHT",
        },
    },
    {
        name = "Gamepad.GamepadEvent",
        values = {
            "CONNECTED_EVENT", "DISCONNECTED_EVENT", "BUTTON_EVENT", "JOYSTICK_EVENT", "TRIGGER_EVENT",
        },
    },
    {
        name = "Gesture.GestureEvent",
        values = {
            "GESTURE_TAP", "GESTURE_SWIPE", "GESTURE_PINCH", "GESTURE_LONG_TAP", "GESTURE_DRAG",
            "GESTURE_DROP", "GESTURE_ANY_SUPPORTED",
        },
    },
    {
        name = "Image.Format",
        values = {
            "RGB", "RGBA",
        },
    },
    {
        name = "Keyboard.Key",
        values = {
            "KEY_NONE", "KEY_BACKSPACE", "KEY_TAB", "KEY_RETURN", "KEY_PAUSE", "KEY_ESCAPE", "KEY_SPACE",
            "KEY_EXCLAM", "KEY_QUOTE", "KEY_NUMBER", "KEY_DOLLAR", "KEY_PERCENT", "KEY_AMPERSAND",
            "KEY_APOSTROPHE", "KEY_LEFT_PARENTHESIS", "KEY_RIGHT_PARENTHESIS", "KEY_ASTERISK", "KEY_PLUS",
            "KEY_COMMA", "KEY_MINUS", "KEY_PERIOD", "KEY_SLASH", "KEY_ZERO", "KEY_ONE", "KEY_TWO", "KEY_THREE",
            "KEY_FOUR", "KEY_FIVE", "KEY_SIX", "KEY_SEVEN", "KEY_EIGHT", "KEY_NINE", "KEY_COLON",
            "KEY_SEMICOLON", "KEY_LESS_THAN", "KEY_EQUAL", "KEY_GREATER_THAN", "KEY_QUESTION", "KEY_AT",
            "KEY_CAPITAL_A", "KEY_CAPITAL_B", "KEY_CAPITAL_C", "KEY_CAPITAL_D", "KEY_CAPITAL_E",
            "KEY_CAPITAL_F", "KEY_CAPITAL_G", "KEY_CAPITAL_H", "KEY_CAPITAL_I", "KEY_CAPITAL_J",
            "KEY_CAPITAL_K", "KEY_CAPITAL_L", "KEY_CAPITAL_M", "KEY_CAPITAL_N", "KEY_CAPITAL_O",
            "KEY_CAPITAL_P", "KEY_CAPITAL_Q", "KEY_CAPITAL_R", "KEY_CAPITAL_S", "KEY_CAPITAL_T",
            "KEY_CAPITAL_U", "KEY_CAPITAL_V", "KEY_CAPITAL_W", "KEY_CAPITAL_X", "KEY_CAPITAL_Y",
            "KEY_CAPITAL_Z", "KEY_LEFT_BRACKET", "KEY_BACK_SLASH", "KEY_RIGHT_BRACKET", "KEY_CIRCUMFLEX",
            "KEY_UNDERSCORE", "KEY_GRAVE", "KEY_A", "KEY_B", "KEY_C", "KEY_D", "KEY_E", "KEY_F", "KEY_G",
            "KEY_H", "KEY_I", "KEY_J", "KEY_K", "KEY_L", "KEY_M", "KEY_N", "KEY_O", "KEY_P", "KEY_Q", "KEY_R",
            "KEY_S", "KEY_T", "KEY_U", "KEY_V", "KEY_W", "KEY_X", "KEY_Y", "KEY_Z", "KEY_LEFT_BRACE",
            "KEY_BAR", "KEY_RIGHT_BRACE", "KEY_TILDE", "KEY_BACK_TAB", "KEY_MIDDLE_DOT", "KEY_POUND",
            "KEY_YEN", "KEY_F1", "KEY_F2", "KEY_F3", "KEY_F4", "KEY_F5", "KEY_F6", "KEY_F7", "KEY_F8",
            "KEY_F9", "KEY_F10", "KEY_F11", "KEY_F12", "KEY_SHIFT", "KEY_CTRL", "KEY_CAPS_LOCK", "KEY_ALT",
            "KEY_SCROLL_LOCK", "KEY_HOME", "KEY_LEFT_ARROW", "KEY_UP_ARROW", "KEY_RIGHT_ARROW",
            "KEY_DOWN_ARROW", "KEY_PG_UP", "KEY_PG_DOWN", "KEY_END", "KEY_PRINT", "KEY_INSERT", "KEY_MENU",
            "KEY_SYSREQ", "KEY_BREAK", "KEY_NUM_LOCK", "KEY_KP_ENTER", "KEY_KP_MULTIPLY", "KEY_KP_PLUS",
            "KEY_KP_MINUS", "KEY_KP_DELETE", "KEY_KP_DIVIDE", "KEY_KP_INSERT", "KEY_KP_END", "KEY_KP_DOWN",
            "KEY_KP_PG_DOWN", "KEY_KP_LEFT", "KEY_KP_FIVE", "KEY_KP_RIGHT", "KEY_KP_HOME", "KEY_KP_UP",
            "KEY_KP_PG_UP", "KEY_HYPER", "KEY_DELETE", "KEY_EURO", "KEY_SEARCH",
        },
    },
    {
        name = "Keyboard.KeyEvent",
        values = {
            "KEY_PRESS", "KEY_RELEASE", "KEY_CHAR",
        },
    },
    {
        name = "Layout.Type",
        values = {
            "LAYOUT_FLOW", "LAYOUT_VERTICAL", "LAYOUT_ABSOLUTE",
        },
    },
    {
        name = "Light.Type",
        values = {
            "DIRECTIONAL", "POINT", "SPOT",
        },
    },
    {
        name = "Logger.Level",
        values = {
            "LEVEL_INFO", "LEVEL_WARN", "LEVEL_ERROR",
        },
    },
    {
        name = "MaterialParameter.Type",
        values = {
            "NONE", "FLOAT", "FLOAT_ARRAY", "INT", "INT_ARRAY", "VECTOR2", "VECTOR3", "VECTOR4", "MATRIX",
            "SAMPLER", "SAMPLER_ARRAY", "METHOD",
        },
    },
    {
        name = "Mesh.IndexFormat",
        values = {
            "INDEX8", "INDEX16", "INDEX32",
        },
    },
    {
        name = "Mesh.PrimitiveType",
        values = {
            "TRIANGLES", "TRIANGLE_STRIP", "LINES", "LINE_STRIP", "POINTS",
        },
    },
    {
        name = "Mouse.MouseEvent",
        values = {
            "MOUSE_PRESS_LEFT_BUTTON", "MOUSE_RELEASE_LEFT_BUTTON", "MOUSE_PRESS_MIDDLE_BUTTON",
            "MOUSE_RELEASE_MIDDLE_BUTTON", "MOUSE_PRESS_RIGHT_BUTTON", "MOUSE_RELEASE_RIGHT_BUTTON",
            "MOUSE_MOVE", "MOUSE_WHEEL",
        },
    },
    {
        name = "Node.Type",
        values = {
            "NODE", "JOINT",
        },
    },
    {
        name = "ParticleEmitter.TextureBlending",
        values = {
            "BLEND_OPAQUE", "BLEND_TRANSPARENT", "BLEND_ADDITIVE", "BLEND_MULTIPLIED",
        },
    },
    {
        name = "PhysicsCollisionObject.CollisionListener.EventType",
        values = {
            "COLLIDING", "NOT_COLLIDING",
        },
    },
    {
        name = "PhysicsCollisionObject.Type",
        values = {
            "RIGID_BODY", "CHARACTER", "GHOST_OBJECT", "VEHICLE", "VEHICLE_WHEEL", "NONE",
        },
    },
    {
        name = "PhysicsCollisionShape.Type",
        values = {
            "SHAPE_NONE", "SHAPE_BOX", "SHAPE_SPHERE", "SHAPE_CAPSULE", "SHAPE_MESH", "SHAPE_HEIGHTFIELD",
        },
    },
    {
        name = "PhysicsController.Listener.EventType",
        values = {
            "ACTIVATED", "DEACTIVATED",
        },
    },
    {
        name = "Properties.Type",
        values = {
            "NONE", "STRING", "NUMBER", "VECTOR2", "VECTOR3", "VECTOR4", "MATRIX",
        },
    },
    {
        name = "RenderState.AutoBinding",
        values = {
            "NONE", "WORLD_MATRIX", "VIEW_MATRIX", "PROJECTION_MATRIX", "WORLD_VIEW_MATRIX",
            "VIEW_PROJECTION_MATRIX", "WORLD_VIEW_PROJECTION_MATRIX", "INVERSE_TRANSPOSE_WORLD_MATRIX",
            "INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX", "CAMERA_WORLD_POSITION", "CAMERA_VIEW_POSITION",
            "MATRIX_PALETTE", "SCENE_AMBIENT_COLOR",
        },
    },
    {
        name = "RenderState.Blend",
        values = {
            "BLEND_ZERO", "BLEND_ONE", "BLEND_SRC_COLOR", "BLEND_ONE_MINUS_SRC_COLOR", "BLEND_SRC_ALPHA",
            "BLEND_ONE_MINUS_SRC_ALPHA", "BLEND_DST_ALPHA", "BLEND_ONE_MINUS_DST_ALPHA", "BLEND_DST_COLOR",
            "BLEND_ONE_MINUS_DST_COLOR", "BLEND_SRC_ALPHA_SATURATE", "BLEND_CONSTANT_ALPHA",
            "BLEND_ONE_MINUS_CONSTANT_ALPHA",
        },
    },
    {
        name = "RenderState.CullFaceSide",
        values = {
            "CULL_FACE_SIDE_BACK", "CULL_FACE_SIDE_FRONT", "CULL_FACE_SIDE_FRONT_AND_BACK",
        },
    },
    {
        name = "RenderState.DepthFunction",
        values = {
            "DEPTH_NEVER", "DEPTH_LESS", "DEPTH_EQUAL", "DEPTH_LEQUAL", "DEPTH_GREATER", "DEPTH_NOTEQUAL",
            "DEPTH_GEQUAL", "DEPTH_ALWAYS",
        },
    },
    {
        name = "RenderState.FrontFace",
        values = {
            "FRONT_FACE_CW", "FRONT_FACE_CCW",
        },
    },
    {
        name = "RenderState.StateBlock.OverrideBits",
        values = {
            "RS_BLEND", "RS_BLEND_FUNC", "RS_CULL_FACE", "RS_DEPTH_TEST", "RS_DEPTH_WRITE", "RS_DEPTH_FUNC",
            "RS_CULL_FACE_SIDE", "RS_STENCIL_TEST", "RS_STENCIL_WRITE", "RS_STENCIL_FUNC", "RS_STENCIL_OP",
            "RS_FRONT_FACE", "RS_ALL_ONES",
        },
    },
    {
        name = "RenderState.StencilFunction",
        values = {
            "STENCIL_NEVER", "STENCIL_LESS", "STENCIL_EQUAL", "STENCIL_LEQUAL", "STENCIL_GREATER",
            "STENCIL_NOTEQUAL", "STENCIL_GEQUAL", "STENCIL_ALWAYS",
        },
    },
    {
        name = "RenderState.StencilOperation",
        values = {
            "STENCIL_OP_KEEP", "STENCIL_OP_ZERO", "STENCIL_OP_REPLACE", "STENCIL_OP_INCR", "STENCIL_OP_DECR",
            "STENCIL_OP_INVERT", "STENCIL_OP_INCR_WRAP", "STENCIL_OP_DECR_WRAP",
        },
    },
    {
        name = "ScriptController.ScriptCallback",
        values = {
            "INITIALIZE", "UPDATE", "RENDER", "FINALIZE", "RESIZE_EVENT", "KEY_EVENT", "MOUSE_EVENT",
            "TOUCH_EVENT", "GESTURE_SWIPE_EVENT", "GESTURE_PINCH_EVENT", "GESTURE_TAP_EVENT", "GAMEPAD_EVENT",
            "CALLBACK_COUNT", "INVALID_CALLBACK",
        },
    },
    {
        name = "Terrain.Flags",
        values = {
            "DEBUG_PATCHES", "FRUSTUM_CULLING", "LEVEL_OF_DETAIL",
        },
    },
    {
        name = "TextBox.InputMode",
        values = {
            "TEXT", "PASSWORD",
        },
    },
    {
        name = "Texture.Filter",
        values = {
            "NEAREST", "LINEAR", "NEAREST_MIPMAP_NEAREST", "LINEAR_MIPMAP_NEAREST", "NEAREST_MIPMAP_LINEAR",
            "LINEAR_MIPMAP_LINEAR",
        },
    },
    {
        name = "Texture.Format",
        values = {
            "UNKNOWN", "RGB", "RGBA", "ALPHA",
        },
    },
    {
        name = "Texture.Wrap",
        values = {
            "REPEAT", "CLAMP",
        },
    },
    {
        name = "Theme.Skin.SkinArea",
        values = {
            "TOP_LEFT", "TOP", "TOP_RIGHT", "LEFT", "CENTER", "RIGHT", "BOTTOM_LEFT", "BOTTOM", "BOTTOM_RIGHT",
        },
    },
    {
        name = "Theme.Style.OverlayType",
        values = {
            "OVERLAY_NORMAL", "OVERLAY_FOCUS", "OVERLAY_ACTIVE", "OVERLAY_DISABLED", "OVERLAY_HOVER",
            "OVERLAY_MAX",
        },
    },
    {
        name = "Touch.TouchEvent",
        values = {
            "TOUCH_PRESS", "TOUCH_RELEASE", "TOUCH_MOVE",
        },
    },
    {
        name = "Transform.AnimationProperty",
        values = {
            "ANIMATE_SCALE_UNIT", "ANIMATE_SCALE", "ANIMATE_SCALE_X", "ANIMATE_SCALE_Y", "ANIMATE_SCALE_Z",
            "ANIMATE_ROTATE", "ANIMATE_TRANSLATE", "ANIMATE_TRANSLATE_X", "ANIMATE_TRANSLATE_Y",
            "ANIMATE_TRANSLATE_Z", "ANIMATE_ROTATE_TRANSLATE", "ANIMATE_SCALE_ROTATE_TRANSLATE",
            "ANIMATE_SCALE_TRANSLATE", "ANIMATE_SCALE_ROTATE",
        },
    },
    {
        name = "VertexFormat.Usage",
        values = {
            "POSITION", "NORMAL", "COLOR", "TANGENT", "BINORMAL", "BLENDWEIGHTS", "BLENDINDICES", "TEXCOORD0",
            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TEXCOORD4", "TEXCOORD5", "TEXCOORD6", "TEXCOORD7",
        },
    },
}
