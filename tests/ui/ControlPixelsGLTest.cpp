// The controls judged by what they draw: a form is drawn over a black screen and its pixels are
// read back. The kit's pieces are solid colours of the standard atlas (see ControlsGLFixture.h and
// support/UiFixtures.h), so a pixel says which piece covers it.

#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "ui/ControlsGLFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;
using test::ui::Atlas;
using Rgba = test::ui::Rgba;

namespace
{

constexpr Rgba BLACK{0, 0, 0, 255};

std::string describe(const Rgba& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

/** Colours compare within a step of rounding: the kit's grey is 128 in the atlas. */
bool near(const Rgba& a, const Rgba& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 3)
            return false;
    return true;
}

/** The pixels of a rectangle of the window, in UI coordinates (y downwards). */
struct Shot
{
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<unsigned char> pixels;

    Rgba at(int x, int y) const
    {
        const size_t row = static_cast<size_t>(height - 1 - (y - y0));
        const size_t i = (row * static_cast<size_t>(width) + static_cast<size_t>(x - x0)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

/** The smallest rectangle holding every pixel brighter than the dark background; empty when none. */
struct LitBox
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

Shot grab(int x, int y, int width, int height)
{
    Shot shot;
    shot.x0 = x;
    shot.y0 = y;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, test::GLContext::HEIGHT - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 shot.pixels.data());
    return shot;
}

/** The box of the pixels brighter than black; with `only`, of the pixels of that colour. */
LitBox lit(const Shot& shot, const Rgba* only = nullptr)
{
    LitBox box;
    for (int y = shot.y0; y < shot.y0 + shot.height; ++y)
        for (int x = shot.x0; x < shot.x0 + shot.width; ++x)
        {
            const Rgba c = shot.at(x, y);
            if (only ? near(c, *only) : std::max({c[0], c[1], c[2]}) > 64)
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

class ControlPixelsGLTest : public test::ControlsGLTest
{
protected:
    void TearDown() override
    {
        // The sprite batches enabled blending: GL and the engine's record of it back at the defaults.
        RenderState::StateBlock::restore(0);
        test::ControlsGLTest::TearDown();
    }

    /** Two frames to settle what changed, then the form over a black window. */
    void drawOnBlack(Form* form)
    {
        game.frame();
        game.frame();
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        form->draw();
    }

    struct Probe
    {
        const char* what;
        int x, y;
        Rgba color;
    };

    void expectPixels(const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
        {
            const Rgba seen = grab(p.x, p.y, 1, 1).at(p.x, p.y);
            EXPECT_TRUE(near(seen, p.color))
                << p.what << " at (" << p.x << ", " << p.y << "): " << describe(seen) << ", not " << describe(p.color);
        }
    }
};

TEST_F(ControlPixelsGLTest, LabelTextLiesInItsBoundsAlignedAsAsked)
{
    const std::string text = "MWMW";
    Form* form = load(controlsForm()
                          .add(formfiles::control("label", "left", "20, 30", "300, 40")
                                   .set("text", text)
                                   .set("textColor", "#ffffffff"))
                          .add(formfiles::control("label", "right", "20, 100", "300, 40")
                                   .set("text", text)
                                   .set("textColor", "#ffffffff")
                                   .set("textAlignment", "ALIGN_RIGHT"))
                          .add(formfiles::control("label", "dark", "20, 170", "300, 40").set("text", text)));
    ASSERT_NE(form, nullptr);
    drawOnBlack(form);
    const Vector2 size = measure(text);
    ASSERT_GT(size.x, 20.0f);

    // Each label is looked at with a margin of black around it.
    const LitBox left = lit(grab(0, 20, 340, 60));
    ASSERT_FALSE(left.empty()) << "the left-aligned text is drawn";
    EXPECT_GE(left.left, 20);
    EXPECT_LE(left.left, 24) << "it starts at the label's left edge";
    EXPECT_NEAR(left.right - left.left + 1, size.x, 4.0f) << "as wide as the font measures it";
    EXPECT_GE(left.top, 30);
    EXPECT_LE(left.bottom, 30 + static_cast<int>(test::CONTROL_FONT_SIZE));

    const LitBox right = lit(grab(0, 90, 340, 60));
    ASSERT_FALSE(right.empty());
    EXPECT_LE(right.right, 319);
    EXPECT_GE(right.right, 314) << "it ends at the label's right edge";
    EXPECT_NEAR(right.right - right.left + 1, size.x, 4.0f);
    EXPECT_GE(right.top, 100);

    EXPECT_TRUE(lit(grab(0, 160, 340, 60)).empty()) << "the theme's default text colour is black";
    form->release();
}

TEST_F(ControlPixelsGLTest, LabelsOfGeometryBeyondAnyPixelDrawWhatIsVisibleOfThem)
{
    enum Seen
    {
        NOTHING,         // nothing of the label lies in the window
        AT_ITS_TOP_LEFT, // its text starts at (20, 30), however far the label reaches
        AT_THE_ORIGIN,   // a label centred on the window's corner: its text lies about (0, 0)
    };
    struct Case
    {
        const char* formSize;
        const char* position;
        const char* size;
        const char* alignment;
        Seen seen;
    };
    // Sizes and places past what an int holds, some past what a float holds once added up.
    const std::vector<Case> cases = {
        {"400, 300", "20, 30", "3e38, 40", "ALIGN_TOP_LEFT", AT_ITS_TOP_LEFT},
        {"400, 300", "20, 30", "3e38, 3e38", "ALIGN_TOP_LEFT", AT_ITS_TOP_LEFT},
        {"3e38, 3e38", "20, 30", "3e38, 3e38", "ALIGN_TOP_LEFT", AT_ITS_TOP_LEFT},
        {"400, 300", "20, 30", "3e9, 3e9", "ALIGN_TOP_LEFT", AT_ITS_TOP_LEFT},
        {"400, 300", "20, 30", "3e38, 3e38", "ALIGN_BOTTOM_RIGHT", NOTHING},
        {"400, 300", "20, 30", "3e38, 3e38", "ALIGN_VCENTER_HCENTER", NOTHING},
        {"3e38, 3e38", "-3e38, -3e38", "6e38, 6e38", "ALIGN_VCENTER_HCENTER", AT_THE_ORIGIN},
        {"400, 300", "3e38, 3e38", "100, 40", "ALIGN_TOP_LEFT", NOTHING},
        {"400, 300", "-3e38, -3e38", "100, 40", "ALIGN_BOTTOM_RIGHT", NOTHING},
        {"400, 300", "0, 3e9", "100, 40", "ALIGN_VCENTER_HCENTER", NOTHING},
        {"400, 300", "0, -3e9", "100, 40", "ALIGN_TOP_LEFT", NOTHING},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.formSize) + " / " + c.position + " / " + c.size + " / " + c.alignment);
        Form* form = load(controlsForm(c.formSize)
                              .add(formfiles::control("label", "far", c.position, c.size)
                                       .set("text", "MWMW")
                                       .set("textColor", "#ffffffff")
                                       .set("textAlignment", c.alignment)));
        ASSERT_NE(form, nullptr);
        drawOnBlack(form);
        const LitBox box = lit(grab(0, 0, 400, 300));
        if (c.seen == NOTHING)
        {
            EXPECT_TRUE(box.empty());
        }
        else
        {
            ASSERT_FALSE(box.empty());
            const int left = c.seen == AT_ITS_TOP_LEFT ? 20 : 0;
            const int top = c.seen == AT_ITS_TOP_LEFT ? 30 : 0;
            EXPECT_GE(box.left, left);
            EXPECT_LE(box.left, left + 4);
            EXPECT_GE(box.top, top);
            EXPECT_LE(box.top, top + 6);
            EXPECT_LE(box.right, left + static_cast<int>(measure("MWMW").x));
        }
        form->release();
    }

    // A text box as far-reaching places its caret from a click and after typing as any other.
    Form* form =
        load(controlsForm().add(formfiles::control("textBox", "t", "20, 20", "3e38, 3e38").set("text", "abc")));
    ASSERT_NE(form, nullptr);
    auto* box = static_cast<TextBox*>(form->getControl("t"));
    drawOnBlack(form);
    click(200, 30);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->getCaretLocation(), 3u) << "a click right of the text puts the caret at its end";
    type("W");
    drawOnBlack(form);
    const LitBox caret = lit(grab(0, 0, 340, 80));
    ASSERT_FALSE(caret.empty());
    EXPECT_NEAR((caret.left + caret.right + 1) * 0.5f, 20.0f + measure("abcW").x, 2.0f);
    form->release();
}

TEST_F(ControlPixelsGLTest, CheckBoxesAndRadioButtonsShowTheImageOfTheirState)
{
    // The kit: "checked" and "selected" cyan, "unchecked" and "unselected" grey (16 x 16 pieces
    // drawn as squares as high as the control, the text 5 pixels right of them).
    Form* form = load(controlsForm()
                          .add(formfiles::control("checkBox", "box", "20, 20", "150, 30")
                                   .set("text", "Box")
                                   .set("textColor", "#ffffffff"))
                          .add(formfiles::control("checkBox", "ticked", "20, 70", "150, 30").set("checked", "true"))
                          .add(formfiles::control("radioButton", "one", "200, 20", "150, 30").set("group", "g"))
                          .add(formfiles::control("radioButton", "two", "200, 70", "150, 30")
                                   .set("group", "g")
                                   .set("selected", "true")));
    ASSERT_NE(form, nullptr);
    drawOnBlack(form);
    expectPixels({
        {"unchecked box", 35, 35, Atlas::GREY},
        {"checked box", 35, 85, Atlas::CYAN},
        {"unselected radio", 215, 35, Atlas::GREY},
        {"selected radio", 215, 85, Atlas::CYAN},
        {"the square's right part", 45, 45, Atlas::GREY},
        {"right of the square", 52, 35, BLACK},
    });
    const LitBox caption = lit(grab(51, 20, 119, 30));
    ASSERT_FALSE(caption.empty()) << "the caption is drawn";
    EXPECT_GE(caption.left, 55) << "the text starts 5 pixels right of the square";
    EXPECT_LE(caption.left, 59);

    // A click flips the box and selects the first radio button, which unselects the second.
    click(35, 35);
    click(215, 35);
    drawOnBlack(form);
    expectPixels({
        {"box now checked", 35, 35, Atlas::CYAN},
        {"other box unchanged", 35, 85, Atlas::CYAN},
        {"radio now selected", 215, 35, Atlas::CYAN},
        {"radio now unselected", 215, 85, Atlas::GREY},
    });
    click(35, 35);
    drawOnBlack(form);
    expectPixels({{"box unchecked again", 35, 35, Atlas::GREY}});
    form->release();
}

TEST_F(ControlPixelsGLTest, ASliderDrawsItsBandAndPutsTheMarkerAtItsValue)
{
    // The kit: min cap white 4 x 10, max cap magenta 4 x 10, track cyan, marker grey 10 x 12;
    // the track is drawn as high as the highest of them (12). The 110-wide slider has no text:
    // its band is centred at y = 20.
    Form* form = load(
        controlsForm()
            .add(
                formfiles::control("slider", "s", "0, 0", "110, 40").set("min", "0").set("max", "10").set("value", "5"))
            .add(formfiles::control("slider", "captioned", "0, 100", "110, 40")
                     .set("min", "0")
                     .set("max", "10")
                     .set("value", "0")
                     .set("text", "Speed"))
            .add(formfiles::control("slider", "valued", "200, 0", "110, 40")
                     .set("min", "0")
                     .set("max", "10")
                     .set("value", "10")
                     .set("valueTextVisible", "true")));
    ASSERT_NE(form, nullptr);
    drawOnBlack(form);
    expectPixels({
        {"min cap", 2, 20, Atlas::WHITE},
        {"min cap's top", 2, 15, Atlas::WHITE},
        {"above the min cap", 2, 13, BLACK},
        {"max cap", 108, 20, Atlas::MAGENTA},
        {"track", 30, 20, Atlas::CYAN},
        {"track's upper part", 30, 15, Atlas::CYAN},
        {"track's lower part", 30, 24, Atlas::CYAN},
        {"above the track", 30, 12, BLACK},
        {"below the track", 30, 27, BLACK},
        {"marker at 5 of 10", 55, 20, Atlas::GREY},
        {"marker's left column", 51, 20, Atlas::GREY},
        {"track left of the marker", 48, 20, Atlas::CYAN},
        {"track right of the marker", 62, 20, Atlas::CYAN},
        // With a caption (black text) the band leaves the caption's line above it: centred at
        // the middle of the rest, 100 + 20 + 10.
        {"captioned track", 60, 130, Atlas::CYAN},
        {"captioned track's old line", 60, 120, BLACK},
        {"captioned marker at 0", 5, 130, Atlas::GREY},
        // With the value text below it (black too), the band keeps clear of the text's line
        // at the bottom: centred at the middle of the first 20 pixels.
        {"valued track", 240, 10, Atlas::CYAN},
        {"valued marker at 10", 305, 10, Atlas::GREY},
        {"valued track's plain line", 240, 24, BLACK},
    });

    static_cast<Slider*>(form->getControl("s"))->setValue(10.0f);
    drawOnBlack(form);
    expectPixels({
        {"marker at the maximum", 105, 20, Atlas::GREY},
        {"track where the marker was", 55, 20, Atlas::CYAN},
    });
    form->release();
}

TEST_F(ControlPixelsGLTest, TheCaretStandsWhereTheTextEnds)
{
    // The text is black on black; only the white caret (the kit's "textCaret") shows, as high as
    // the font and 20 x 2 / 16 wide.
    Form* form = load(controlsForm().add(formfiles::control("textBox", "t", "20, 20", "300, 40").set("text", "abc")));
    ASSERT_NE(form, nullptr);
    auto* box = static_cast<TextBox*>(form->getControl("t"));
    drawOnBlack(form);
    EXPECT_TRUE(lit(grab(0, 0, 340, 80)).empty()) << "no caret without focus";

    click(300, 30);
    ASSERT_TRUE(box->hasFocus());
    box->setCaretLocation(3);
    for (const char* text : {"abc", "abcW"})
    {
        SCOPED_TRACE(text);
        if (std::string(text) == "abcW")
            type("W");
        drawOnBlack(form);
        const LitBox caret = lit(grab(0, 0, 340, 80));
        ASSERT_FALSE(caret.empty()) << "the focused box shows its caret";
        const float end = 20.0f + measure(text).x;
        EXPECT_NEAR((caret.left + caret.right + 1) * 0.5f, end, 2.0f) << "centred on the end of the text";
        EXPECT_LE(caret.right - caret.left + 1, 4);
        EXPECT_NEAR(caret.top, 20, 1);
        EXPECT_NEAR(caret.bottom - caret.top + 1, static_cast<int>(test::CONTROL_FONT_SIZE), 1);
    }
    form->release();
}

TEST_F(ControlPixelsGLTest, TheJoystickKnobRestsAtThePadsCentreAndFollowsTheDisplacement)
{
    // The outer image is the frame (blue centre) stretched to 100 x 100; the white knob is 20 x 20.
    Form* form = load(controlsForm().add(formfiles::control("joystick", "stick", "200, 0", "100, 100")
                                             .set("radius", "50")
                                             .set("outerRegion", "100, 100")
                                             .set("innerRegion", "20, 20")));
    ASSERT_NE(form, nullptr);
    drawOnBlack(form);
    const LitBox knob = lit(grab(200, 0, 100, 100), &Atlas::WHITE);
    expectPixels({
        {"knob at the centre", 250, 50, Atlas::WHITE},
        {"pad's centre beside the knob", 235, 50, Atlas::BLUE},
        {"pad's corner", 203, 3, Atlas::RED},
        {"pad's top-left corner is no knob", 210, 10, Atlas::RED},
    });
    // The knob covers x 240 to 259 and y 40 to 59; its outermost pixels blend with the
    // atlas around the stretched piece.
    ASSERT_FALSE(knob.empty());
    EXPECT_NEAR((knob.left + knob.right) * 0.5f, 249.5f, 1.0f);
    EXPECT_NEAR((knob.top + knob.bottom) * 0.5f, 49.5f, 1.0f);
    EXPECT_NEAR(knob.right - knob.left + 1, 20, 2);
    EXPECT_NEAR(knob.bottom - knob.top + 1, 20, 2);

    // Held 30 right of and 20 above the centre: the knob follows, y up on the stick.
    press(250, 50);
    drag(280, 30);
    drawOnBlack(form);
    expectPixels({
        {"knob moved", 280, 30, Atlas::WHITE},
        {"knob's new left part", 272, 30, Atlas::WHITE},
        {"left of the knob", 267, 30, Atlas::BLUE},
        {"centre uncovered", 250, 50, Atlas::BLUE},
    });
    release(280, 30);
    drawOnBlack(form);
    expectPixels({{"knob back at the centre", 250, 50, Atlas::WHITE}});
    form->release();
}

TEST_F(ControlPixelsGLTest, AnImageControlShowsItsRegionWhereAsked)
{
    test::ui::writeAtlas(folder, "picture.png");
    Form* form = load(controlsForm()
                          .add(formfiles::control("image", "whole", "0, 0", "").set("path", "picture.png"))
                          .add(formfiles::control("image", "piece", "100, 0", "32, 32")
                                   .set("path", "picture.png")
                                   .set("srcRegion", "32, 16, 16, 16"))
                          .add(formfiles::control("image", "placed", "200, 0", "64, 64")
                                   .set("path", "picture.png")
                                   .set("srcRegion", "32, 0, 16, 16")
                                   .set("dstRegion", "8, 16, 16, 16")));
    ASSERT_NE(form, nullptr);
    drawOnBlack(form);
    expectPixels({
        // The whole 64 x 64 atlas at its own size.
        {"frame corner", 2, 2, Atlas::RED},
        {"frame top edge", 16, 3, Atlas::GREEN},
        {"frame centre", 16, 16, Atlas::BLUE},
        {"white square", 40, 8, Atlas::WHITE},
        {"magenta square", 56, 8, Atlas::MAGENTA},
        {"cyan square", 40, 24, Atlas::CYAN},
        {"grey square", 56, 24, Atlas::GREY},
        // The cyan square stretched over the control.
        {"piece's corner", 101, 1, Atlas::CYAN},
        {"piece's far corner", 130, 30, Atlas::CYAN},
        // The white square in the destination rectangle only.
        {"placed inside", 215, 23, Atlas::WHITE},
        {"placed's left", 205, 23, BLACK},
        {"placed's top", 215, 12, BLACK},
        {"placed beyond", 226, 34, BLACK},
    });
    form->release();
}

} // namespace
