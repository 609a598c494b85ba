/*
 * Gives each of eleven script-facing enum types a table of name-value pairs. A file-local array
 * lists every enumerator as its identifier in text beside its value. A specialization of enumTable
 * for that type passes the array and the type's qualified name to makeEnumTable once, and keeps
 * the result in a function-local static. Every later call returns a reference to that one table.
 * The text in each row copies the enumerator identifier letter for letter, so adding an enumerator
 * takes one new row in the matching array and nothing else here.
 */
#include "script/EnumNames.h"

namespace tessera
{
namespace
{

// Three logger levels, each row a name beside the value it stands for. A value with no row has no
// name in its table, so new enumerators must be added here as well.
const EnumName loggerLevelNames[] = {
    {"LEVEL_INFO", Logger::LEVEL_INFO},
    {"LEVEL_WARN", Logger::LEVEL_WARN},
    {"LEVEL_ERROR", Logger::LEVEL_ERROR},
};

// Three kinds of key event: press, release and character. These name the event, not the key; key
// codes have their own table below.
const EnumName keyboardKeyEventNames[] = {
    {"KEY_PRESS", Keyboard::KEY_PRESS},
    {"KEY_RELEASE", Keyboard::KEY_RELEASE},
    {"KEY_CHAR", Keyboard::KEY_CHAR},
};

// Every named key code, starting with KEY_NONE. Capital and lower-case letters are separate rows
// (KEY_CAPITAL_A and KEY_A). Keypad keys have their own KP_ rows apart from the main keys
// (KEY_KP_ENTER beside KEY_RETURN), so each row stands for one value and nothing is merged.
const EnumName keyboardKeyNames[] = {
    {"KEY_NONE", Keyboard::KEY_NONE},
    {"KEY_BACKSPACE", Keyboard::KEY_BACKSPACE},
    {"KEY_TAB", Keyboard::KEY_TAB},
    {"KEY_RETURN", Keyboard::KEY_RETURN},
    {"KEY_PAUSE", Keyboard::KEY_PAUSE},
    {"KEY_ESCAPE", Keyboard::KEY_ESCAPE},
    {"KEY_SPACE", Keyboard::KEY_SPACE},
    {"KEY_EXCLAM", Keyboard::KEY_EXCLAM},
    {"KEY_QUOTE", Keyboard::KEY_QUOTE},
    {"KEY_NUMBER", Keyboard::KEY_NUMBER},
    {"KEY_DOLLAR", Keyboard::KEY_DOLLAR},
    {"KEY_PERCENT", Keyboard::KEY_PERCENT},
    {"KEY_AMPERSAND", Keyboard::KEY_AMPERSAND},
    {"KEY_APOSTROPHE", Keyboard::KEY_APOSTROPHE},
    {"KEY_LEFT_PARENTHESIS", Keyboard::KEY_LEFT_PARENTHESIS},
    {"KEY_RIGHT_PARENTHESIS", Keyboard::KEY_RIGHT_PARENTHESIS},
    {"KEY_ASTERISK", Keyboard::KEY_ASTERISK},
    {"KEY_PLUS", Keyboard::KEY_PLUS},
    {"KEY_COMMA", Keyboard::KEY_COMMA},
    {"KEY_MINUS", Keyboard::KEY_MINUS},
    {"KEY_PERIOD", Keyboard::KEY_PERIOD},
    {"KEY_SLASH", Keyboard::KEY_SLASH},
    {"KEY_ZERO", Keyboard::KEY_ZERO},
    {"KEY_ONE", Keyboard::KEY_ONE},
    {"KEY_TWO", Keyboard::KEY_TWO},
    {"KEY_THREE", Keyboard::KEY_THREE},
    {"KEY_FOUR", Keyboard::KEY_FOUR},
    {"KEY_FIVE", Keyboard::KEY_FIVE},
    {"KEY_SIX", Keyboard::KEY_SIX},
    {"KEY_SEVEN", Keyboard::KEY_SEVEN},
    {"KEY_EIGHT", Keyboard::KEY_EIGHT},
    {"KEY_NINE", Keyboard::KEY_NINE},
    {"KEY_COLON", Keyboard::KEY_COLON},
    {"KEY_SEMICOLON", Keyboard::KEY_SEMICOLON},
    {"KEY_LESS_THAN", Keyboard::KEY_LESS_THAN},
    {"KEY_EQUAL", Keyboard::KEY_EQUAL},
    {"KEY_GREATER_THAN", Keyboard::KEY_GREATER_THAN},
    {"KEY_QUESTION", Keyboard::KEY_QUESTION},
    {"KEY_AT", Keyboard::KEY_AT},
    {"KEY_CAPITAL_A", Keyboard::KEY_CAPITAL_A},
    {"KEY_CAPITAL_B", Keyboard::KEY_CAPITAL_B},
    {"KEY_CAPITAL_C", Keyboard::KEY_CAPITAL_C},
    {"KEY_CAPITAL_D", Keyboard::KEY_CAPITAL_D},
    {"KEY_CAPITAL_E", Keyboard::KEY_CAPITAL_E},
    {"KEY_CAPITAL_F", Keyboard::KEY_CAPITAL_F},
    {"KEY_CAPITAL_G", Keyboard::KEY_CAPITAL_G},
    {"KEY_CAPITAL_H", Keyboard::KEY_CAPITAL_H},
    {"KEY_CAPITAL_I", Keyboard::KEY_CAPITAL_I},
    {"KEY_CAPITAL_J", Keyboard::KEY_CAPITAL_J},
    {"KEY_CAPITAL_K", Keyboard::KEY_CAPITAL_K},
    {"KEY_CAPITAL_L", Keyboard::KEY_CAPITAL_L},
    {"KEY_CAPITAL_M", Keyboard::KEY_CAPITAL_M},
    {"KEY_CAPITAL_N", Keyboard::KEY_CAPITAL_N},
    {"KEY_CAPITAL_O", Keyboard::KEY_CAPITAL_O},
    {"KEY_CAPITAL_P", Keyboard::KEY_CAPITAL_P},
    {"KEY_CAPITAL_Q", Keyboard::KEY_CAPITAL_Q},
    {"KEY_CAPITAL_R", Keyboard::KEY_CAPITAL_R},
    {"KEY_CAPITAL_S", Keyboard::KEY_CAPITAL_S},
    {"KEY_CAPITAL_T", Keyboard::KEY_CAPITAL_T},
    {"KEY_CAPITAL_U", Keyboard::KEY_CAPITAL_U},
    {"KEY_CAPITAL_V", Keyboard::KEY_CAPITAL_V},
    {"KEY_CAPITAL_W", Keyboard::KEY_CAPITAL_W},
    {"KEY_CAPITAL_X", Keyboard::KEY_CAPITAL_X},
    {"KEY_CAPITAL_Y", Keyboard::KEY_CAPITAL_Y},
    {"KEY_CAPITAL_Z", Keyboard::KEY_CAPITAL_Z},
    {"KEY_LEFT_BRACKET", Keyboard::KEY_LEFT_BRACKET},
    {"KEY_BACK_SLASH", Keyboard::KEY_BACK_SLASH},
    {"KEY_RIGHT_BRACKET", Keyboard::KEY_RIGHT_BRACKET},
    {"KEY_CIRCUMFLEX", Keyboard::KEY_CIRCUMFLEX},
    {"KEY_UNDERSCORE", Keyboard::KEY_UNDERSCORE},
    {"KEY_GRAVE", Keyboard::KEY_GRAVE},
    {"KEY_A", Keyboard::KEY_A},
    {"KEY_B", Keyboard::KEY_B},
    {"KEY_C", Keyboard::KEY_C},
    {"KEY_D", Keyboard::KEY_D},
    {"KEY_E", Keyboard::KEY_E},
    {"KEY_F", Keyboard::KEY_F},
    {"KEY_G", Keyboard::KEY_G},
    {"KEY_H", Keyboard::KEY_H},
    {"KEY_I", Keyboard::KEY_I},
    {"KEY_J", Keyboard::KEY_J},
    {"KEY_K", Keyboard::KEY_K},
    {"KEY_L", Keyboard::KEY_L},
    {"KEY_M", Keyboard::KEY_M},
    {"KEY_N", Keyboard::KEY_N},
    {"KEY_O", Keyboard::KEY_O},
    {"KEY_P", Keyboard::KEY_P},
    {"KEY_Q", Keyboard::KEY_Q},
    {"KEY_R", Keyboard::KEY_R},
    {"KEY_S", Keyboard::KEY_S},
    {"KEY_T", Keyboard::KEY_T},
    {"KEY_U", Keyboard::KEY_U},
    {"KEY_V", Keyboard::KEY_V},
    {"KEY_W", Keyboard::KEY_W},
    {"KEY_X", Keyboard::KEY_X},
    {"KEY_Y", Keyboard::KEY_Y},
    {"KEY_Z", Keyboard::KEY_Z},
    {"KEY_LEFT_BRACE", Keyboard::KEY_LEFT_BRACE},
    {"KEY_BAR", Keyboard::KEY_BAR},
    {"KEY_RIGHT_BRACE", Keyboard::KEY_RIGHT_BRACE},
    {"KEY_TILDE", Keyboard::KEY_TILDE},
    {"KEY_BACK_TAB", Keyboard::KEY_BACK_TAB},
    {"KEY_MIDDLE_DOT", Keyboard::KEY_MIDDLE_DOT},
    {"KEY_POUND", Keyboard::KEY_POUND},
    {"KEY_YEN", Keyboard::KEY_YEN},
    {"KEY_F1", Keyboard::KEY_F1},
    {"KEY_F2", Keyboard::KEY_F2},
    {"KEY_F3", Keyboard::KEY_F3},
    {"KEY_F4", Keyboard::KEY_F4},
    {"KEY_F5", Keyboard::KEY_F5},
    {"KEY_F6", Keyboard::KEY_F6},
    {"KEY_F7", Keyboard::KEY_F7},
    {"KEY_F8", Keyboard::KEY_F8},
    {"KEY_F9", Keyboard::KEY_F9},
    {"KEY_F10", Keyboard::KEY_F10},
    {"KEY_F11", Keyboard::KEY_F11},
    {"KEY_F12", Keyboard::KEY_F12},
    {"KEY_SHIFT", Keyboard::KEY_SHIFT},
    {"KEY_CTRL", Keyboard::KEY_CTRL},
    {"KEY_CAPS_LOCK", Keyboard::KEY_CAPS_LOCK},
    {"KEY_ALT", Keyboard::KEY_ALT},
    {"KEY_SCROLL_LOCK", Keyboard::KEY_SCROLL_LOCK},
    {"KEY_HOME", Keyboard::KEY_HOME},
    {"KEY_LEFT_ARROW", Keyboard::KEY_LEFT_ARROW},
    {"KEY_UP_ARROW", Keyboard::KEY_UP_ARROW},
    {"KEY_RIGHT_ARROW", Keyboard::KEY_RIGHT_ARROW},
    {"KEY_DOWN_ARROW", Keyboard::KEY_DOWN_ARROW},
    {"KEY_PG_UP", Keyboard::KEY_PG_UP},
    {"KEY_PG_DOWN", Keyboard::KEY_PG_DOWN},
    {"KEY_END", Keyboard::KEY_END},
    {"KEY_PRINT", Keyboard::KEY_PRINT},
    {"KEY_INSERT", Keyboard::KEY_INSERT},
    {"KEY_MENU", Keyboard::KEY_MENU},
    {"KEY_SYSREQ", Keyboard::KEY_SYSREQ},
    {"KEY_BREAK", Keyboard::KEY_BREAK},
    {"KEY_NUM_LOCK", Keyboard::KEY_NUM_LOCK},
    {"KEY_KP_ENTER", Keyboard::KEY_KP_ENTER},
    {"KEY_KP_MULTIPLY", Keyboard::KEY_KP_MULTIPLY},
    {"KEY_KP_PLUS", Keyboard::KEY_KP_PLUS},
    {"KEY_KP_MINUS", Keyboard::KEY_KP_MINUS},
    {"KEY_KP_DELETE", Keyboard::KEY_KP_DELETE},
    {"KEY_KP_DIVIDE", Keyboard::KEY_KP_DIVIDE},
    {"KEY_KP_INSERT", Keyboard::KEY_KP_INSERT},
    {"KEY_KP_END", Keyboard::KEY_KP_END},
    {"KEY_KP_DOWN", Keyboard::KEY_KP_DOWN},
    {"KEY_KP_PG_DOWN", Keyboard::KEY_KP_PG_DOWN},
    {"KEY_KP_LEFT", Keyboard::KEY_KP_LEFT},
    {"KEY_KP_FIVE", Keyboard::KEY_KP_FIVE},
    {"KEY_KP_RIGHT", Keyboard::KEY_KP_RIGHT},
    {"KEY_KP_HOME", Keyboard::KEY_KP_HOME},
    {"KEY_KP_UP", Keyboard::KEY_KP_UP},
    {"KEY_KP_PG_UP", Keyboard::KEY_KP_PG_UP},
    {"KEY_HYPER", Keyboard::KEY_HYPER},
    {"KEY_DELETE", Keyboard::KEY_DELETE},
    {"KEY_EURO", Keyboard::KEY_EURO},
    {"KEY_SEARCH", Keyboard::KEY_SEARCH},
};

// Eight mouse events: a press row and a release row for each of the three buttons, then move and
// wheel.
const EnumName mouseMouseEventNames[] = {
    {"MOUSE_PRESS_LEFT_BUTTON", Mouse::MOUSE_PRESS_LEFT_BUTTON},
    {"MOUSE_RELEASE_LEFT_BUTTON", Mouse::MOUSE_RELEASE_LEFT_BUTTON},
    {"MOUSE_PRESS_MIDDLE_BUTTON", Mouse::MOUSE_PRESS_MIDDLE_BUTTON},
    {"MOUSE_RELEASE_MIDDLE_BUTTON", Mouse::MOUSE_RELEASE_MIDDLE_BUTTON},
    {"MOUSE_PRESS_RIGHT_BUTTON", Mouse::MOUSE_PRESS_RIGHT_BUTTON},
    {"MOUSE_RELEASE_RIGHT_BUTTON", Mouse::MOUSE_RELEASE_RIGHT_BUTTON},
    {"MOUSE_MOVE", Mouse::MOUSE_MOVE},
    {"MOUSE_WHEEL", Mouse::MOUSE_WHEEL},
};

// Three touch events: press, release and move.
const EnumName touchTouchEventNames[] = {
    {"TOUCH_PRESS", Touch::TOUCH_PRESS},
    {"TOUCH_RELEASE", Touch::TOUCH_RELEASE},
    {"TOUCH_MOVE", Touch::TOUCH_MOVE},
};

// Seven gesture rows. GESTURE_ANY_SUPPORTED is a row of its own beside the six single gestures, so
// it has a name like any other value.
const EnumName gestureGestureEventNames[] = {
    {"GESTURE_TAP", Gesture::GESTURE_TAP},
    {"GESTURE_SWIPE", Gesture::GESTURE_SWIPE},
    {"GESTURE_PINCH", Gesture::GESTURE_PINCH},
    {"GESTURE_LONG_TAP", Gesture::GESTURE_LONG_TAP},
    {"GESTURE_DRAG", Gesture::GESTURE_DRAG},
    {"GESTURE_DROP", Gesture::GESTURE_DROP},
    {"GESTURE_ANY_SUPPORTED", Gesture::GESTURE_ANY_SUPPORTED},
};

// Five gamepad events: connection and disconnection first, then button, joystick and trigger
// input.
const EnumName gamepadGamepadEventNames[] = {
    {"CONNECTED_EVENT", Gamepad::CONNECTED_EVENT},
    {"DISCONNECTED_EVENT", Gamepad::DISCONNECTED_EVENT},
    {"BUTTON_EVENT", Gamepad::BUTTON_EVENT},
    {"JOYSTICK_EVENT", Gamepad::JOYSTICK_EVENT},
    {"TRIGGER_EVENT", Gamepad::TRIGGER_EVENT},
};

// Three game states, UNINITIALIZED included as a named value.
const EnumName gameStateNames[] = {
    {"UNINITIALIZED", Game::UNINITIALIZED},
    {"RUNNING", Game::RUNNING},
    {"PAUSED", Game::PAUSED},
};

// Seven clear-flag rows. The three single flags and the four combined names each get a row, so
// each combined name is a value of its own in the table.
const EnumName gameClearFlagsNames[] = {
    {"CLEAR_COLOR", Game::CLEAR_COLOR},
    {"CLEAR_DEPTH", Game::CLEAR_DEPTH},
    {"CLEAR_STENCIL", Game::CLEAR_STENCIL},
    {"CLEAR_COLOR_DEPTH", Game::CLEAR_COLOR_DEPTH},
    {"CLEAR_COLOR_STENCIL", Game::CLEAR_COLOR_STENCIL},
    {"CLEAR_DEPTH_STENCIL", Game::CLEAR_DEPTH_STENCIL},
    {"CLEAR_COLOR_DEPTH_STENCIL", Game::CLEAR_COLOR_DEPTH_STENCIL},
};

// Seven property value types, with NONE named like the rest.
const EnumName propertiesTypeNames[] = {
    {"NONE", Properties::NONE},
    {"STRING", Properties::STRING},
    {"NUMBER", Properties::NUMBER},
    {"VECTOR2", Properties::VECTOR2},
    {"VECTOR3", Properties::VECTOR3},
    {"VECTOR4", Properties::VECTOR4},
    {"MATRIX", Properties::MATRIX},
};

// Forty-seven interpolation types. Seven plain curves come first, then ten easing families of four
// rows each, always in the order IN, OUT, IN_OUT, OUT_IN.
const EnumName curveInterpolationTypeNames[] = {
    {"BEZIER", Curve::BEZIER},
    {"BSPLINE", Curve::BSPLINE},
    {"FLAT", Curve::FLAT},
    {"HERMITE", Curve::HERMITE},
    {"LINEAR", Curve::LINEAR},
    {"SMOOTH", Curve::SMOOTH},
    {"STEP", Curve::STEP},
    {"QUADRATIC_IN", Curve::QUADRATIC_IN},
    {"QUADRATIC_OUT", Curve::QUADRATIC_OUT},
    {"QUADRATIC_IN_OUT", Curve::QUADRATIC_IN_OUT},
    {"QUADRATIC_OUT_IN", Curve::QUADRATIC_OUT_IN},
    {"CUBIC_IN", Curve::CUBIC_IN},
    {"CUBIC_OUT", Curve::CUBIC_OUT},
    {"CUBIC_IN_OUT", Curve::CUBIC_IN_OUT},
    {"CUBIC_OUT_IN", Curve::CUBIC_OUT_IN},
    {"QUARTIC_IN", Curve::QUARTIC_IN},
    {"QUARTIC_OUT", Curve::QUARTIC_OUT},
    {"QUARTIC_IN_OUT", Curve::QUARTIC_IN_OUT},
    {"QUARTIC_OUT_IN", Curve::QUARTIC_OUT_IN},
    {"QUINTIC_IN", Curve::QUINTIC_IN},
    {"QUINTIC_OUT", Curve::QUINTIC_OUT},
    {"QUINTIC_IN_OUT", Curve::QUINTIC_IN_OUT},
    {"QUINTIC_OUT_IN", Curve::QUINTIC_OUT_IN},
    {"SINE_IN", Curve::SINE_IN},
    {"SINE_OUT", Curve::SINE_OUT},
    {"SINE_IN_OUT", Curve::SINE_IN_OUT},
    {"SINE_OUT_IN", Curve::SINE_OUT_IN},
    {"EXPONENTIAL_IN", Curve::EXPONENTIAL_IN},
    {"EXPONENTIAL_OUT", Curve::EXPONENTIAL_OUT},
    {"EXPONENTIAL_IN_OUT", Curve::EXPONENTIAL_IN_OUT},
    {"EXPONENTIAL_OUT_IN", Curve::EXPONENTIAL_OUT_IN},
    {"CIRCULAR_IN", Curve::CIRCULAR_IN},
    {"CIRCULAR_OUT", Curve::CIRCULAR_OUT},
    {"CIRCULAR_IN_OUT", Curve::CIRCULAR_IN_OUT},
    {"CIRCULAR_OUT_IN", Curve::CIRCULAR_OUT_IN},
    {"ELASTIC_IN", Curve::ELASTIC_IN},
    {"ELASTIC_OUT", Curve::ELASTIC_OUT},
    {"ELASTIC_IN_OUT", Curve::ELASTIC_IN_OUT},
    {"ELASTIC_OUT_IN", Curve::ELASTIC_OUT_IN},
    {"OVERSHOOT_IN", Curve::OVERSHOOT_IN},
    {"OVERSHOOT_OUT", Curve::OVERSHOOT_OUT},
    {"OVERSHOOT_IN_OUT", Curve::OVERSHOOT_IN_OUT},
    {"OVERSHOOT_OUT_IN", Curve::OVERSHOOT_OUT_IN},
    {"BOUNCE_IN", Curve::BOUNCE_IN},
    {"BOUNCE_OUT", Curve::BOUNCE_OUT},
    {"BOUNCE_IN_OUT", Curve::BOUNCE_IN_OUT},
    {"BOUNCE_OUT_IN", Curve::BOUNCE_OUT_IN},
};

} // namespace

// Specialization for Logger::Level. The table is a function-local static: C++ builds it on the
// first call, only once even when threads race, and keeps it until exit, so the returned reference
// stays valid.
template <>
const EnumTable& enumTable<Logger::Level>()
{
    // The first argument names the type as text in Class::Enum form. Nothing ties this string to
    // the specialized type, so it must be edited by hand when the type is renamed.
    static const EnumTable table = makeEnumTable("Logger::Level", loggerLevelNames);
    return table;
}

// Key event kinds, built once from the three rows of keyboardKeyEventNames.
template <>
const EnumTable& enumTable<Keyboard::KeyEvent>()
{
    static const EnumTable table = makeEnumTable("Keyboard::KeyEvent", keyboardKeyEventNames);
    return table;
}

// Key codes: the largest table in this file, still built only on the first call however many
// lookups follow.
template <>
const EnumTable& enumTable<Keyboard::Key>()
{
    static const EnumTable table = makeEnumTable("Keyboard::Key", keyboardKeyNames);
    return table;
}

// Mouse events, built from the eight rows of mouseMouseEventNames.
template <>
const EnumTable& enumTable<Mouse::MouseEvent>()
{
    static const EnumTable table = makeEnumTable("Mouse::MouseEvent", mouseMouseEventNames);
    return table;
}

// Touch events, three rows. A type with no specialization here gets no table from this file.
template <>
const EnumTable& enumTable<Touch::TouchEvent>()
{
    static const EnumTable table = makeEnumTable("Touch::TouchEvent", touchTouchEventNames);
    return table;
}

// Gesture events, the ANY_SUPPORTED row included.
template <>
const EnumTable& enumTable<Gesture::GestureEvent>()
{
    static const EnumTable table = makeEnumTable("Gesture::GestureEvent", gestureGestureEventNames);
    return table;
}

// Gamepad events, five rows.
template <>
const EnumTable& enumTable<Gamepad::GamepadEvent>()
{
    static const EnumTable table = makeEnumTable("Gamepad::GamepadEvent", gamepadGamepadEventNames);
    return table;
}

// Game states. This static is separate from the one for Game::ClearFlags below, since each
// specialization is its own function.
template <>
const EnumTable& enumTable<Game::State>()
{
    static const EnumTable table = makeEnumTable("Game::State", gameStateNames);
    return table;
}

// Clear flags, combined names included.
template <>
const EnumTable& enumTable<Game::ClearFlags>()
{
    static const EnumTable table = makeEnumTable("Game::ClearFlags", gameClearFlagsNames);
    return table;
}

// Property value types, seven rows.
template <>
const EnumTable& enumTable<Properties::Type>()
{
    static const EnumTable table = makeEnumTable("Properties::Type", propertiesTypeNames);
    return table;
}

// Interpolation types: the forty-seven rows of curveInterpolationTypeNames.
template <>
const EnumTable& enumTable<Curve::InterpolationType>()
{
    static const EnumTable table = makeEnumTable("Curve::InterpolationType", curveInterpolationTypeNames);
    return table;
}

} // namespace tessera
