/*
 * Tests virtual gamepads built from form files: button names, a form's buttons and joysticks
 * acting as the pad's buttons and sticks, gamepad-driven focus moves with a repeat delay, stick
 * scrolling of a focused container, joystick and image control properties, and pads connected from
 * a game configuration. Most tests write a form into the test folder, create the pad with
 * Gamepad::create, run two frames, and then drive it with pointer input. That input comes from the
 * fixture's press, drag and release helpers, or from Form::pointerEventInternal with contact 1, so
 * that a second contact can hold a pad button while the mouse keeps the stick. The script helper
 * exposes a pad to Lua as the global pad and restores the Lua stack afterwards.
 */
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"
#include "ui/ControlsGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

class GamepadGLTest : public test::ControlsGLTest
{
protected:
    /** Runs `chunk` with the global `pad`; its result or its error as text. */
    std::string script(Gamepad* pad, const std::string& chunk)
    {
        // The stack top is saved first so that lua_settop at the end drops the chunk's results,
        // its error message and the string luaL_tolstring pushes.
        lua_State* L = game.getScriptController()->getLuaState();
        const int top = lua_gettop(L);
        ScriptUtil::pushObject(L, pad, "Gamepad", false);
        lua_setglobal(L, "pad");
        std::string text;
        // On success the value on top is the chunk's last result, turned into text by Lua's own
        // conversion; on failure the top holds the error message.
        if (luaL_dostring(L, chunk.c_str()) == LUA_OK)
            text = luaL_tolstring(L, -1, nullptr);
        else
            text = lua_tostring(L, -1);
        // The global is cleared so that later chunks hold no pointer to a pad the test deletes.
        lua_pushnil(L);
        lua_setglobal(L, "pad");
        lua_settop(L, top);
        return text;
    }
};

// Names match case-sensitively, with or without the BUTTON_ prefix; lower case, the bare prefix, a
// doubled prefix, the empty string and null all fall back to BUTTON_A.
TEST(GamepadNames, ButtonNamesMatchExactlyWithOrWithoutPrefix)
{
    struct Case
    {
        const char* name;
        Gamepad::ButtonMapping mapping;
    };
    const std::vector<Case> cases = {
        {"A", Gamepad::BUTTON_A},          {"BUTTON_B", Gamepad::BUTTON_B},
        {"MENU4", Gamepad::BUTTON_MENU4},  {"BUTTON_L3", Gamepad::BUTTON_L3},
        {"R2", Gamepad::BUTTON_R2},        {"RIGHT", Gamepad::BUTTON_RIGHT},
        {"BUTTON_UP", Gamepad::BUTTON_UP}, {"a", Gamepad::BUTTON_A},
        {"BUTTON_", Gamepad::BUTTON_A},    {"BUTTON_BUTTON_B", Gamepad::BUTTON_A},
        {"", Gamepad::BUTTON_A},           {nullptr, Gamepad::BUTTON_A},
    };
    // A null name is printed as "(null)", because streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(Gamepad::getButtonMappingFromString(c.name), c.mapping) << (c.name ? c.name : "(null)");
}

/** A pad: buttons A and B, a fixed joystick of index 0 and radius 50, one of index 5, a label. */
Space padForm()
{
    // The two buttons use both spellings of a mapping; the stick at (200, 0), 100 square, has its
    // centre at (250, 50).
    formfiles::Space form("form", "pad");
    form.set("theme", "controls.theme").set("size", "400, 300");
    form.add(formfiles::control("button", "a", "0, 0", "50, 30").set("mapping", "A"));
    form.add(formfiles::control("button", "b", "0, 40", "50, 30").set("mapping", "BUTTON_B"));
    form.add(formfiles::control("joystick", "stick", "200, 0", "100, 100")
                 .set("radius", "50")
                 .set("outerRegion", "100, 100")
                 .set("innerRegion", "20, 20"));
    // The stray stick sits inside a nested container and is given index 5; the pad still counts
    // it, but slot 1 stays empty.
    Space nested = formfiles::control("container", "more", "0, 200", "200, 100");
    nested.add(formfiles::control("joystick", "stray", "0, 0", "50, 50").set("radius", "5").set("index", "5"));
    nested.add(formfiles::control("label", "caption", "100, 0", "50, 20"));
    form.add(nested);
    return form;
}

TEST_F(GamepadGLTest, AFormMakesAVirtualGamepadOfItsButtonsAndSticks)
{
    // The form must be on disk before Gamepad::create reads it by path.
    folder.write("pad.form", padForm().text());
    Gamepad* pad = Gamepad::create("pad.form");
    ASSERT_NE(pad, nullptr);
    game.frame();
    game.frame();
    EXPECT_TRUE(pad->isVirtual());
    EXPECT_EQ(pad->getButtonCount(), 2u);
    EXPECT_EQ(pad->getJoystickCount(), 2u) << "the stray stick counts, though it has no slot";
    EXPECT_EQ(pad->getTriggerCount(), 0u);
    EXPECT_STREQ(pad->getVendorString(), "None");
    EXPECT_STREQ(pad->getProductString(), "Virtual");
    EXPECT_EQ(pad->getVendorId(), 0u);
    // The pad's form passes input on and its buttons take no focus, which is why the later tests
    // set the focus again after pressing the pad.
    EXPECT_FALSE(pad->getForm()->getConsumeInputEvents());
    EXPECT_FALSE(pad->getForm()->getControl("a")->canFocus());

    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A));
    // (10, 10) lies in button a, which spans (0, 0) to (50, 30).
    press(10, 10);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_A));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_B));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_X)) << "nothing mapped";
    release(10, 10);
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A));

    // The stick's centre is at (250, 50); x right, y up.
    struct Move
    {
        int x, y;
        Vector2 value;
    };
    // Offsets are taken from the centre (250, 50) with y up and divided by the radius 50, and each
    // axis is clamped on its own. For example, (280, 10) gives (30, 40) / 50 = (0.6, 0.8), while
    // (295, 5) gives (45, 45) / 50 = (0.9, 0.9), whose length is about 1.27.
    const std::vector<Move> moves = {
        {350, 50, Vector2(1.0f, 0.0f)},   // beyond the radius: clamped to it
        {280, 10, Vector2(0.6f, 0.8f)},   // inside: offset over radius
        {295, 5, Vector2(0.9f, 0.9f)},    // each axis within the radius: longer than 1
        {250, 100, Vector2(0.0f, -1.0f)}, // at the edge going down
    };
    press(250, 50);
    for (const Move& move : moves)
    {
        drag(move.x, move.y);
        // The preset 7, 7 shows whether the call wrote anything.
        Vector2 value(7.0f, 7.0f);
        pad->getJoystickValues(0, &value);
        EXPECT_NEAR(value.x, move.value.x, 1e-5f) << move.x << ", " << move.y;
        EXPECT_NEAR(value.y, move.value.y, 1e-5f) << move.x << ", " << move.y;
    }
    // Held at (0, -1): a script's index converts as every unsigned parameter does, so what lies
    // past the count reads as the engine answers there (nothing written).
    const std::pair<const char*, const char*> indices[] = {{"0", "-1"}, {"0.4", "-1"}, {"2^32", "-1"},
                                                           {"1", "0"},  {"2", "14"},   {"-1", "14"}};
    // Each pair is an index as Lua text and the expected v:x() + v:y(). "0", "0.4" and "2^32" all
    // read slot 0 (-1); "1" is the empty slot (0); "2" and "-1" land past the count, so the 7, 7
    // preset stays (14).
    for (const auto& [index, sum] : indices)
    {
        EXPECT_EQ(script(pad, std::string("local v = Vector2.new(7, 7) pad:getJoystickValues(") + index +
                                  ", v) return v:x() + v:y()"),
                  sum)
            << index;
        // The pad has no triggers, so every index reads 0.
        EXPECT_EQ(script(pad, std::string("return pad:getTriggerValue(") + index + ")"), "0") << index;
    }
    auto* stick = static_cast<JoystickControl*>(pad->getForm()->getControl("stick"));
    // The displacement is in pixels: -50 is the full radius downwards.
    EXPECT_NEAR(stick->getDisplacement().y, -50.0f, 1e-4f);
    pad->draw();
    release(250, 100);
    Vector2 value(7.0f, 7.0f);
    pad->getJoystickValues(0, &value);
    EXPECT_EQ(value, Vector2::zero()) << "released: back to the centre";
    // Slot 1 is within the count of 2 but has no stick, so it is written as zero.
    pad->getJoystickValues(1, &value);
    EXPECT_EQ(value, Vector2::zero()) << "an empty slot reads zero";
    value.set(7.0f, 7.0f);
    pad->getJoystickValues(2, &value);
    EXPECT_EQ(value, Vector2(7.0f, 7.0f)) << "beyond the count nothing is written";
    EXPECT_EQ(pad->getTriggerValue(0), 0.0f);

    // Scripts get the engine's answers: 0 for a virtual pad's trigger, nothing written past the
    // joystick count.
    EXPECT_EQ(script(pad, "return pad:getTriggerValue(0) + pad:getTriggerValue(3)"), "0");
    EXPECT_EQ(script(pad, "local v = Vector2.new(7, 7) pad:getJoystickValues(2, v) return v:x() + v:y()"), "14");
    EXPECT_EQ(script(pad, "local x, y = pad:getJoystickValues(9) return x + y"), "0");
    EXPECT_EQ(script(pad, "local v = Vector2.new(7, 7) pad:getJoystickValues(1, v) return v:x() + v:y()"), "0")
        << "an empty slot within the count reads zero";
    EXPECT_EQ(script(pad, "local x, y = pad:getJoystickValues(-0.5) return x + y"), "0");

    // Removing a control from the form detaches it from the pad: A no longer reads down, and slot
    // 0 reads zero once the stick is gone.
    pad->getForm()->removeControl("a");
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A)) << "a removed button is no longer the pad's";
    pad->getForm()->removeControl("stick");
    pad->getJoystickValues(0, &value);
    EXPECT_EQ(value, Vector2::zero());
    // The pad comes from Gamepad::create and is deleted by the test.
    delete pad;
}

/**
 * A pad on the right of the window (x 400 on): DOWN at (400, 0), A at (400, 40), X at (400, 80),
 * and a fixed stick of radius 50 centred at (550, 50).
 */
Space navigationPad()
{
    // The pad is placed at x 400, clear of the menus the tests lay out from x 0; its DOWN button
    // spans (400, 0) to (450, 30).
    Space form("form", "pad");
    form.set("theme", "controls.theme").set("size", "200, 200").set("position", "400, 0");
    form.add(formfiles::control("button", "down", "0, 0", "50, 30").set("mapping", "DOWN"));
    form.add(formfiles::control("button", "a", "0, 40", "50, 30").set("mapping", "A"));
    form.add(formfiles::control("button", "x", "0, 80", "50, 30").set("mapping", "X"));
    form.add(formfiles::control("joystick", "stick", "100, 0", "100, 100")
                 .set("radius", "50")
                 .set("outerRegion", "100, 100")
                 .set("innerRegion", "20, 20"));
    return form;
}

std::string focusName()
{
    Control* focus = Form::getFocusControl();
    return focus ? focus->getId() : "(none)";
}

TEST_F(GamepadGLTest, AHeldDirectionMovesTheFocusAtOnceThenEvery300Milliseconds)
{
    // The four buttons are 50 apart down the left edge, so each DOWN step moves the focus to the
    // next one.
    Form* menu = load(controlsForm()
                          .add(formfiles::control("button", "b0", "0, 0", "100, 30"))
                          .add(formfiles::control("button", "b1", "0, 50", "100, 30"))
                          .add(formfiles::control("button", "b2", "0, 100", "100, 30"))
                          .add(formfiles::control("button", "b3", "0, 150", "100, 30")));
    ASSERT_NE(menu, nullptr);
    folder.write("pad.form", navigationPad().text());
    Gamepad* pad = Gamepad::create("pad.form");
    ASSERT_NE(pad, nullptr);
    game.frame();
    game.frame();

    // Nothing held: no earlier focus move is remembered.
    Form::changeFocus(menu->getControl("b0"));
    EXPECT_FALSE(Form::navigateWithGamepad(pad));
    // (410, 10) falls on DOWN.
    press(410, 10); // DOWN held; the press on the pad took the focus away
    Form::changeFocus(menu->getControl("b0"));
    struct Step
    {
        double after; // milliseconds since the step before
        const char* focus;
    };
    // Cumulative times are 0, 100, 300, 301 and 602 ms. The focus moves at 0, again at 301 because
    // exactly 300 is not enough, and at 602, which is 301 after that move.
    const std::vector<Step> steps = {
        {0, "b1"},   // at once
        {100, "b1"}, // then not before 300 ms have passed
        {200, "b1"}, // 300: not yet
        {1, "b2"},   // 301
        {301, "b3"},
    };
    for (const Step& step : steps)
    {
        clock.advance(step.after);
        EXPECT_TRUE(Form::navigateWithGamepad(pad)) << "a held direction counts as navigation";
        EXPECT_EQ(focusName(), step.focus) << "after " << step.after << " ms";
    }
    release(410, 10);
    Form::changeFocus(menu->getControl("b3"));
    clock.advance(10);
    // Releasing clears the wait, so the press 20 ms later moves the focus at once.
    EXPECT_FALSE(Form::navigateWithGamepad(pad)) << "let go: no navigation, and the wait is forgotten";
    press(410, 10);
    Form::changeFocus(menu->getControl("b0"));
    clock.advance(10);
    Form::navigateWithGamepad(pad);
    EXPECT_EQ(focusName(), "b1") << "pressed again: the focus moves at once";
    release(410, 10);
    Form::navigateWithGamepad(pad);
    delete pad;
    menu->release();
}

TEST_F(GamepadGLTest, TheStickScrollsTheFocusedContainerUntilAOrXIsHeld)
{
    // A list 100 high over 500 of content, focused itself.
    Space layout("layout");
    layout.set("type", "LAYOUT_VERTICAL");
    // Ten labels 50 high in a list 100 high give 500 of content.
    Space list = formfiles::control("container", "list", "0, 0", "100, 100");
    list.set("scroll", "SCROLL_VERTICAL").add(layout);
    for (int i = 0; i < 10; ++i)
        list.add(formfiles::control("label", "item" + std::to_string(i), "", "80, 50"));
    Form* menu = load(controlsForm().add(list));
    ASSERT_NE(menu, nullptr);
    auto* scroller = static_cast<Container*>(menu->getControl("list"));
    folder.write("pad.form", navigationPad().text());
    Gamepad* pad = Gamepad::create("pad.form");
    ASSERT_NE(pad, nullptr);
    game.frame();
    game.frame();

    Form::changeFocus(scroller);
    Form::navigateWithGamepad(pad); // no stick scrolling left from before
    // The stick held fully down (the mouse's contact); the buttons are touched with contact 1.
    press(550, 50);
    drag(550, 100);
    Vector2 stick;
    pad->getJoystickValues(0, &stick);
    ASSERT_EQ(stick, Vector2(0.0f, -1.0f));
    for (Gamepad::ButtonMapping button : {Gamepad::BUTTON_A, Gamepad::BUTTON_X})
    {
        SCOPED_TRACE(button == Gamepad::BUTTON_A ? "A" : "X");
        Form::changeFocus(scroller);
        EXPECT_TRUE(Form::navigateWithGamepad(pad)) << "the stick scrolls";
        // A stick held fully down sets a scrolling velocity of -500 on y.
        EXPECT_EQ(scroller->getScrollingVelocity(), Vector2(0.0f, -500.0f));
        const float before = scroller->getScrollPosition().y;
        frame(16);
        EXPECT_TRUE(Form::navigateWithGamepad(pad));
        frame(16);
        EXPECT_LT(scroller->getScrollPosition().y, before) << "the content moves up";

        // A spans y 40 to 70 and X spans y 80 to 110 at x 400 to 450, so y 50 or 90 at x 410 lands
        // on the chosen button.
        const int y = button == Gamepad::BUTTON_A ? 50 : 90;
        Form::pointerEventInternal(false, Touch::TOUCH_PRESS, 410, y, 1);
        ASSERT_TRUE(pad->isButtonDown(button));
        Form::changeFocus(scroller);
        // While A or X is held, navigation reports false, the velocity is zeroed and the position
        // holds over the next two frames.
        EXPECT_FALSE(Form::navigateWithGamepad(pad)) << "the button stops the stick's scrolling";
        EXPECT_EQ(scroller->getScrollingVelocity(), Vector2::zero());
        const float stopped = scroller->getScrollPosition().y;
        frame(16);
        frame(16);
        EXPECT_EQ(scroller->getScrollPosition().y, stopped);
        Form::pointerEventInternal(false, Touch::TOUCH_RELEASE, 410, y, 1);
        // The scroll position is reset so that the second button starts from the top.
        scroller->setScrollPosition(Vector2::zero());
    }
    release(550, 100);
    Form::changeFocus(scroller);
    EXPECT_FALSE(Form::navigateWithGamepad(pad));
    delete pad;
    menu->release();
}

TEST_F(GamepadGLTest, NoGamepadIsMadeWithoutAForm)
{
    // The file parses, but its top space is a label rather than a form.
    folder.write("label.form", "label x\n{\n}\n");
    EXPECT_EQ(Gamepad::create("missing.form"), nullptr);
    EXPECT_EQ(Gamepad::create("label.form"), nullptr);
    EXPECT_EQ(Gamepad::create(nullptr), nullptr);
}

TEST_F(GamepadGLTest, ARelativeJoystickCentresOnItsPress)
{
    // A radius of 0.25 is raised to 1, and no inner region is set, so the theme's inner image size
    // is used.
    Form* form = load(controlsForm().add(formfiles::control("joystick", "stick", "100, 100", "200, 200")
                                             .set("radius", "0.25")
                                             .set("relative", "true")
                                             .set("outerRegion", "40, 40")));
    ASSERT_NE(form, nullptr);
    auto* stick = static_cast<JoystickControl*>(form->getControl("stick"));
    EXPECT_TRUE(stick->isRelative());
    EXPECT_EQ(stick->getRadius(), 1.0f) << "a radius below 1 becomes 1";
    EXPECT_EQ(stick->getOuterRegionSize(), Vector2(40.0f, 40.0f));
    EXPECT_EQ(stick->getInnerRegionSize(), Vector2(16.0f, 16.0f)) << "the kit's inner image";
    test::RecordingListener listener;
    stick->addListener(&listener, Control::Listener::VALUE_CHANGED);
    // (150, 150) is inside the stick's bounds; a relative stick takes the press point as its
    // centre.
    press(150, 150);
    EXPECT_EQ(stick->getValue(), Vector2::zero()) << "a relative stick starts where it is pressed";
    form->draw();
    drag(150, 160);
    // A 10-pixel drag down against radius 1 clamps to (0, -1).
    EXPECT_EQ(stick->getValue(), Vector2(0.0f, -1.0f));
    release(150, 160);
    EXPECT_EQ(stick->getValue(), Vector2::zero());
    // Two value changes are heard, from the drag and from the release; the press leaves the value
    // at zero.
    EXPECT_EQ(listener.heard.size(), 2u);
    stick->removeListener(&listener);
    form->draw();
    form->release();
}

TEST_F(GamepadGLTest, AJoystickWithoutRadiusOrPropertiesKeepsTheDefaults)
{
    Form* form = load(controlsForm().add(formfiles::control("joystick", "stick", "0, 0", "50, 50")));
    ASSERT_NE(form, nullptr);
    auto* stick = static_cast<JoystickControl*>(form->getControl("stick"));
    EXPECT_EQ(stick->getRadius(), 1.0f);
    EXPECT_FALSE(stick->isRelative());
    // Unlike a stick loaded from a form, a stick made in code starts relative and has a zero outer
    // region.
    JoystickControl* made = JoystickControl::create("made");
    EXPECT_TRUE(made->isRelative());
    EXPECT_EQ(made->getOuterRegionSize(), Vector2::zero());
    made->setOuterRegionSize(Vector2(3.0f, 3.0f));
    EXPECT_EQ(made->getOuterRegionSize(), Vector2::zero()) << "a setter copies only into an existing size";
    made->release();
    form->release();
}

TEST_F(GamepadGLTest, AnImageControlShowsARegionOfItsImage)
{
    folder.writeBytes("picture.png", test::ui::atlasPng(128, 64, {}));
    struct Case
    {
        const char* src;
        Theme::UVs uvs;
    };
    // The picture is 128 x 64 and v runs from 1 at the top. For "32, 16, 32, 16": u1 = 32/128 =
    // 0.25, v1 = 1 - 16/64 = 0.75, u2 = 64/128 = 0.5, v2 = 1 - 32/64 = 0.5. With no region set,
    // the whole image maps to (0, 1, 1, 0).
    const std::vector<Case> cases = {
        {nullptr, Theme::UVs(0.0f, 1.0f, 1.0f, 0.0f)},
        {"0, 0, 64, 32", Theme::UVs(0.0f, 1.0f, 0.5f, 0.5f)},
        {"32, 16, 32, 16", Theme::UVs(0.25f, 0.75f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        Space image("image", "img");
        image.set("path", "picture.png");
        if (c.src)
            image.set("srcRegion", c.src);
        Form* form = load(controlsForm().add(image).add(
            formfiles::control("image", "broken", "0, 100", "30, 20").set("path", "missing.png")));
        ASSERT_NE(form, nullptr);
        auto* control = static_cast<ImageControl*>(form->getControl("img"));
        // No size is given for the image control, so it takes the image's 128 x 64.
        EXPECT_EQ(control->getWidth(), 128.0f);
        EXPECT_EQ(control->getHeight(), 64.0f);
        const Theme::UVs& uvs = control->getUVs();
        EXPECT_FLOAT_EQ(uvs.u1, c.uvs.u1) << (c.src ? c.src : "(whole)");
        EXPECT_FLOAT_EQ(uvs.v1, c.uvs.v1) << (c.src ? c.src : "(whole)");
        EXPECT_FLOAT_EQ(uvs.u2, c.uvs.u2) << (c.src ? c.src : "(whole)");
        EXPECT_FLOAT_EQ(uvs.v2, c.uvs.v2) << (c.src ? c.src : "(whole)");
        EXPECT_EQ(form->getControl("broken")->getWidth(), 30.0f) << "an image that does not load draws nothing";
        form->draw();
        form->release();
    }
}

// Same as focusName.
std::string focusId()
{
    Control* focus = Form::getFocusControl();
    return focus ? focus->getId() : "(none)";
}

/** A game whose configuration names gamepad forms, started after the files are written. */
class ConfiguredGamepadGLTest : public test::UiGLTest
{
protected:
    void start(const std::string& config)
    {
        // Each pad form holds one DOWN button 50 x 30, at x 500 with y 0 for pad.form and y 200
        // for pad2.form, both away from the menu at the left.
        test::ui::writeTheme(folder, test::controlThemeStyles(), "controls.theme");
        auto pad = [](const std::string& position)
        {
            Space form("form", "pad");
            form.set("theme", "controls.theme").set("size", "100, 100").set("position", position);
            form.add(formfiles::control("button", "down", "0, 0", "50, 30").set("mapping", "DOWN"));
            return form.text();
        };
        folder.write("pad.form", pad("500, 0"));
        folder.write("pad2.form", pad("500, 200"));
        folder.write("game.config", config);
        platformState().mouseCaptured = false;
        // The game runs only after all files are written, because it reads the configuration while
        // starting.
        ASSERT_EQ(game.run(), 0);
        // Focus moves are at least 300 ms apart, counted from time 0.
        clock.set(1000.0);
        game.frame();
    }

    test::ControllableClock clock;

    // The focus is cleared before the game shuts down, then the base fixture tears down.
    void TearDown() override
    {
        Form::changeFocus(nullptr);
        game.shutdown();
        test::UiGLTest::TearDown();
    }

    // A raw window message goes through the platform window procedure, as the window system would
    // deliver it.
    intptr_t send(unsigned int type, uintptr_t wParam, intptr_t lParam = 0)
    {
        return windowProcedure(platformState().window, type, wParam, lParam);
    }
};

TEST_F(ConfiguredGamepadGLTest, ConfiguredPadsConnectAndNavigateTheFocus)
{
    // Only the top-level gamepad and gamepads spaces whose form exists make pads: pad.form and
    // pad2.form. The missing form, the empty gamepad space and the gamepad nested under other make
    // none, hence two CONNECTED events.
    start("gamepad\n{\n    form = pad.form\n}\n"
          "gamepads\n{\n    form = missing.form\n}\n"
          "gamepad\n{\n}\n"
          "other\n{\n    gamepad\n    {\n        form = pad.form\n    }\n}\n"
          "gamepads\n{\n    form = pad2.form\n}\n");
    EXPECT_EQ(game.callsStartingWith("gamepadEvent"),
              (std::vector<std::string>{"gamepadEvent CONNECTED_EVENT", "gamepadEvent CONNECTED_EVENT"}));
    ASSERT_EQ(game.getGamepadCount(), 2u);
    EXPECT_NE(game.getGamepad(0), nullptr);
    // Both calls return the same pad for index 1.
    EXPECT_EQ(game.getGamepad(1, false), game.getGamepad(1));
    EXPECT_EQ(game.getGamepad(5), nullptr);

    Space menu("form", "menu");
    menu.set("theme", "controls.theme").set("size", "300, 300");
    menu.add(formfiles::control("button", "first", "0, 0", "100, 30"));
    menu.add(formfiles::control("button", "second", "0, 100", "100, 30"));
    folder.write("menu.form", menu.text());
    Form* form = Form::create("menu.form");
    ASSERT_NE(form, nullptr);
    game.frame();
    game.frame();

    // The first pad's DOWN button is pressed through the window, as a player would.
    send(native::MSG_LBUTTONDOWN, native::MK_LBUTTON, native::packPoint(510, 10));
    ASSERT_TRUE(game.getGamepad(0)->isButtonDown(Gamepad::BUTTON_DOWN));
    EXPECT_FALSE(game.getGamepad(1)->isButtonDown(Gamepad::BUTTON_DOWN));
    // The press on the pad (whose buttons take no focus) cleared the focus: give it back.
    ASSERT_TRUE(form->getControl("first")->setFocus());
    // The clock stands at 1000, well past 300 ms from time 0, so the held DOWN moves the focus on
    // this frame.
    game.frame();
    EXPECT_EQ(focusId(), "second");
    send(native::MSG_LBUTTONUP, 0, native::packPoint(510, 10));
    ASSERT_TRUE(form->getControl("first")->setFocus());
    game.frame();
    EXPECT_EQ(focusId(), "first") << "nothing held, nothing moves";
    form->release();
}

} // namespace
