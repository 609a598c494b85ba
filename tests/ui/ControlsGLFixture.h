#pragma once

// The ground of the control tests: the form fixture with a theme whose control styles carry the
// engine's font and an image list holding every piece the controls look up.

#include "graphics/Font.h"
#include "ui/CheckBox.h"
#include "ui/FormGLFixture.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

#include <string>

namespace tessera
{
namespace test
{

/** Font size of every control style; the image list "kit" names each piece's region. */
constexpr unsigned int CONTROL_FONT_SIZE = 20;

inline std::string controlThemeStyles()
{
    std::string kit = "    imageList kit\n    {\n";
    auto image = [&](const char* id, const char* region)
    { kit += std::string("        image ") + id + "\n        {\n            region = " + region + "\n        }\n"; };
    image("checked", "32, 16, 16, 16");
    image("unchecked", "48, 16, 16, 16");
    image("selected", "32, 16, 16, 16");
    image("unselected", "48, 16, 16, 16");
    image("textCaret", "32, 0, 2, 16");
    image("minCap", "32, 0, 4, 10");
    image("maxCap", "48, 0, 4, 10");
    image("track", "32, 16, 16, 6");
    image("marker", "48, 16, 10, 12");
    image("inner", "32, 0, 16, 16");
    image("outer", "0, 0, 32, 32");
    kit += "    }\n";
    std::string styles = formThemeStyles() + kit;
    for (const char* name : {"Label", "Button", "CheckBox", "RadioButton", "TextBox", "Slider", "Joystick", "Image"})
        styles += std::string("    style ") + name + "\n    {\n        stateNormal\n        {\n" +
                  "            font = res/Font.qmf\n            fontSize = " + std::to_string(CONTROL_FONT_SIZE) +
                  "\n            imageList = kit\n        }\n    }\n";
    return styles;
}

class ControlsGLTest : public FormGLTest
{
protected:
    void SetUp() override
    {
        FormGLTest::SetUp();
        ui::writeTheme(folder, controlThemeStyles(), "controls.theme");
    }

    static formfiles::Space controlsForm(const std::string& size = "400, 300")
    {
        formfiles::Space form("form", "f");
        form.set("theme", "controls.theme").set("size", size);
        return form;
    }

    /** The engine font's measure of `text` at the control font size. */
    static Vector2 measure(const std::string& text)
    {
        Font* font = Font::create("res/Font.qmf");
        unsigned int width = 0, height = 0;
        if (font)
        {
            font->measureText(text.c_str(), CONTROL_FONT_SIZE, &width, &height);
            font->release();
        }
        return Vector2(static_cast<float>(width), static_cast<float>(height));
    }

    void key(Keyboard::KeyEvent evt, int code) { Form::keyEventInternal(evt, code); }
    void type(const std::string& text)
    {
        for (char c : text)
            key(Keyboard::KEY_CHAR, c);
    }
    void pressKey(int code) { key(Keyboard::KEY_PRESS, code); }
};

} // namespace test
} // namespace tessera
