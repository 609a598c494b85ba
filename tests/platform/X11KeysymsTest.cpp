// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "platform/native/X11Internal.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <string>

using namespace tessera;
using namespace tessera::native;

namespace
{

std::string virtualKeyName(unsigned int virtualKey)
{
    const char* name = enumTable<VirtualKey>().nameOf(static_cast<int>(virtualKey));
    return *name ? name : (virtualKey == 0 ? "none" : std::to_string(virtualKey));
}

// The key symbol of a key without modifiers to the virtual key the platform's table reads.
TEST(X11KeysymsTest, KeySymbolsGiveTheirVirtualKeys)
{
    struct Case
    {
        KeySym keysym;
        unsigned int withoutNumLock;
        unsigned int withNumLock;
    };
    const Case cases[] = {
        {XK_a, VK_A, VK_A},
        {XK_z, VK_Z, VK_Z},
        {XK_Q, VK_Q, VK_Q},
        {XK_0, VK_0, VK_0},
        {XK_9, VK_9, VK_9},
        {XK_F1, VK_F1, VK_F1},
        {XK_F10, VK_F10, VK_F10},
        {XK_F24, VK_F24, VK_F24},
        {XK_KP_0, VK_NUMPAD0, VK_NUMPAD0},
        {XK_KP_7, VK_NUMPAD7, VK_NUMPAD7},
        // The keypad's keys move the cursor without Num Lock and give digits with it.
        {XK_KP_Insert, VK_INSERT, VK_NUMPAD0},
        {XK_KP_Begin, VK_CLEAR, VK_NUMPAD5},
        {XK_KP_Prior, VK_PRIOR, VK_NUMPAD9},
        {XK_KP_Delete, VK_DELETE, VK_DECIMAL},
        {XK_KP_Enter, VK_RETURN, VK_RETURN},
        {XK_KP_Add, VK_ADD, VK_ADD},
        {XK_BackSpace, VK_BACK, VK_BACK},
        {XK_ISO_Left_Tab, VK_TAB, VK_TAB},
        {XK_Shift_R, VK_SHIFT, VK_SHIFT},
        {XK_Control_L, VK_CONTROL, VK_CONTROL},
        {XK_ISO_Level3_Shift, VK_MENU, VK_MENU},
        {XK_Caps_Lock, VK_CAPITAL, VK_CAPITAL},
        {XK_Print, VK_SNAPSHOT, VK_SNAPSHOT},
        {XK_Super_L, VK_LWIN, VK_LWIN},
        {XK_Menu, VK_APPS, VK_APPS},
        {XK_equal, VK_OEM_PLUS, VK_OEM_PLUS},
        {XK_apostrophe, VK_OEM_7, VK_OEM_7},
        {XF86XK_Search, VK_BROWSER_SEARCH, VK_BROWSER_SEARCH},
        // Symbols the table does not know.
        {XK_Hyper_L, 0, 0},
        {XK_EuroSign, 0, 0},
    };
    for (const Case& c : cases)
    {
        const char* keysym = XKeysymToString(c.keysym);
        const std::string name = keysym ? keysym : std::to_string(c.keysym);
        EXPECT_EQ(virtualKeyName(virtualKeyOf(c.keysym, false)), virtualKeyName(c.withoutNumLock)) << name;
        EXPECT_EQ(virtualKeyName(virtualKeyOf(c.keysym, true)), virtualKeyName(c.withNumLock)) << name << " num lock";
    }
}

} // namespace
