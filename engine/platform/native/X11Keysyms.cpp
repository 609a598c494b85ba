// The table from X key symbols to virtual keys.

#include "platform/native/X11Internal.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <map>

namespace tessera
{
namespace native
{
namespace
{

// The keypad's keys give digits with Num Lock on and move the cursor with it off.
unsigned int keypadKey(KeySym keysym, bool numLock)
{
    // One keypad key with the virtual key it gives with Num Lock off (navigation) and on (digit).
    struct Pair
    {
        KeySym keysym;
        unsigned int navigation;
        unsigned int digit;
    };
    // These are the symbols the keypad keys report at level 0; KP_Delete maps to VK_DECIMAL with
    // Num Lock on, like the keypad's decimal point.
    static const Pair keypad[] = {{XK_KP_Insert, VK_INSERT, VK_NUMPAD0}, {XK_KP_End, VK_END, VK_NUMPAD1},
                                  {XK_KP_Down, VK_DOWN, VK_NUMPAD2},     {XK_KP_Next, VK_NEXT, VK_NUMPAD3},
                                  {XK_KP_Left, VK_LEFT, VK_NUMPAD4},     {XK_KP_Begin, VK_CLEAR, VK_NUMPAD5},
                                  {XK_KP_Right, VK_RIGHT, VK_NUMPAD6},   {XK_KP_Home, VK_HOME, VK_NUMPAD7},
                                  {XK_KP_Up, VK_UP, VK_NUMPAD8},         {XK_KP_Prior, VK_PRIOR, VK_NUMPAD9},
                                  {XK_KP_Delete, VK_DELETE, VK_DECIMAL}};
    // A linear search over eleven entries; 0 means the symbol is not a keypad navigation key and
    // lets virtualKeyOf go on to the named keys.
    for (const Pair& pair : keypad)
        if (pair.keysym == keysym)
            return numLock ? pair.digit : pair.navigation;
    return 0;
}

// Built once on the first call and shared afterwards. Shift+Tab's XK_ISO_Left_Tab, keypad Enter,
// both Meta keys and ISO_Level3_Shift fold into the same virtual keys as their plain counterparts,
// so the latter also count as Alt (VK_MENU) and make system keys in queueKey.
const std::map<KeySym, unsigned int>& namedKeys()
{
    static const std::map<KeySym, unsigned int> table = {
        {XK_BackSpace, VK_BACK},
        {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},
        {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN},
        {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL},
        {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},
        {XK_Meta_L, VK_MENU},
        {XK_Meta_R, VK_MENU},
        {XK_ISO_Level3_Shift, VK_MENU},
        {XK_Pause, VK_PAUSE},
        {XK_Caps_Lock, VK_CAPITAL},
        {XK_Escape, VK_ESCAPE},
        {XK_space, VK_SPACE},
        {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},
        {XK_End, VK_END},
        {XK_Home, VK_HOME},
        {XK_Left, VK_LEFT},
        {XK_Up, VK_UP},
        {XK_Right, VK_RIGHT},
        {XK_Down, VK_DOWN},
        {XK_Print, VK_SNAPSHOT},
        {XK_Insert, VK_INSERT},
        {XK_Delete, VK_DELETE},
        {XK_Super_L, VK_LWIN},
        {XK_Super_R, VK_RWIN},
        {XK_Menu, VK_APPS},
        {XK_KP_Multiply, VK_MULTIPLY},
        {XK_KP_Add, VK_ADD},
        {XK_KP_Subtract, VK_SUBTRACT},
        {XK_KP_Decimal, VK_DECIMAL},
        {XK_KP_Divide, VK_DIVIDE},
        {XK_Num_Lock, VK_NUMLOCK},
        {XK_Scroll_Lock, VK_SCROLL},
        {XK_semicolon, VK_OEM_1},
        {XK_equal, VK_OEM_PLUS},
        {XK_comma, VK_OEM_COMMA},
        {XK_minus, VK_OEM_MINUS},
        {XK_period, VK_OEM_PERIOD},
        {XK_slash, VK_OEM_2},
        {XK_grave, VK_OEM_3},
        {XK_bracketleft, VK_OEM_4},
        {XK_backslash, VK_OEM_5},
        {XK_bracketright, VK_OEM_6},
        {XK_apostrophe, VK_OEM_7},
        {XF86XK_Search, VK_BROWSER_SEARCH},
    };
    return table;
}

} // namespace

// Ranges are tested before the tables: letters of either case map to VK_A onward, so XK_c gives
// VK_A + 2, and F1 to F24 and the keypad digits are contiguous the same way. Keypad digit symbols
// map whatever numLock says; only the keypad navigation symbols depend on it, and anything left
// over goes through the named table, 0 when absent.
unsigned int virtualKeyOf(KeySym keysym, bool numLock)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return VK_A + static_cast<unsigned int>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return VK_A + static_cast<unsigned int>(keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return VK_0 + static_cast<unsigned int>(keysym - XK_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VK_F1 + static_cast<unsigned int>(keysym - XK_F1);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<unsigned int>(keysym - XK_KP_0);
    if (unsigned int key = keypadKey(keysym, numLock))
        return key;
    const auto& table = namedKeys();
    auto found = table.find(keysym);
    return found != table.end() ? found->second : 0;
}

} // namespace native
} // namespace tessera
