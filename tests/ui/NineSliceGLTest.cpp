/*
 * Checks nine-slice skin drawing by reading pixels back from the window. Each test sets a
 * TestControl's bounds, border, skin colour, opacity or visibility, then calls drawFrame, which
 * updates the form, clears the screen to black, draws without batching and returns the sprite
 * count. The skin "frame" gives each slice kind its own colour, so each probed pixel shows which
 * slice covers it, or black where nothing is drawn.
 */
#include "TestControl.h"
#include "UiGLFixture.h"
#include "ui/Form.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace tessera;
using test::TestControl;
using test::ui::Atlas;
using Rgba = test::ui::Rgba;

namespace
{

/** The colour at a point of the window, y counted downwards as the UI counts it. */
Rgba screenPixel(int x, int y)
{
    Rgba pixel{};
    // glFinish waits for the drawing to finish, and pack alignment 1 lets one RGBA pixel be read
    // into the 4-byte array.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so the UI's y is flipped against the context height.
    glReadPixels(x, test::GLContext::HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

constexpr Rgba BLACK{0, 0, 0, 255};

std::string describe(const Rgba& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

// A control with the skin "frame" (border 8: red corners, green top and bottom, yellow sides,
// blue centre) drawn by a screen form.
class NineSliceGLTest : public test::UiGLTest
{
protected:
    void SetUp() override
    {
        test::UiGLTest::SetUp();
        theme = loadTheme("style Framed\n{\nstateNormal\n{\nskin = frame\n}\n}\n");
        ASSERT_NE(theme, nullptr);
        form = Form::create("form", theme->getEmptyStyle(), Layout::LAYOUT_ABSOLUTE);
        form->setSize(test::GLContext::WIDTH, test::GLContext::HEIGHT);
        control = TestControl::create("framed", theme->getStyle("Framed"));
        form->addControl(control);
    }

    void TearDown() override
    {
        control->release();
        form->release();
        theme->release();
        test::UiGLTest::TearDown();
    }

    /** Lays the form out and draws it over a black screen; the number of sprites drawn. */
    unsigned int drawFrame()
    {
        for (int frame = 0; frame < 3; ++frame)
            Form::updateInternal(0.0f);
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Drawing runs with batching off, and the count form->draw returns is what the tests
        // compare with the number of slices.
        form->setBatchingEnabled(false);
        return form->draw();
    }

    struct Probe
    {
        int x, y;
        Rgba color;
    };

    void expectPixels(const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
            EXPECT_EQ(describe(screenPixel(p.x, p.y)), describe(p.color)) << "at " << p.x << ", " << p.y;
    }

    Theme* theme = nullptr;
    Form* form = nullptr;
    TestControl* control = nullptr;
};

TEST_F(NineSliceGLTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    // With border 8, the corners span x 100 to 107 and 212 to 219, and y 100 to 107 and 172 to
    // 179. The probes at x 99 and 220 and at y 99 and 180 fall just outside the control.
    control->setBounds(Rectangle(100, 100, 120, 80));
    EXPECT_EQ(drawFrame(), 9u);
    expectPixels({
        {100, 100, Atlas::RED},
        {107, 107, Atlas::RED},
        {160, 103, Atlas::GREEN},
        {212, 103, Atlas::RED},
        {219, 107, Atlas::RED},
        {103, 140, Atlas::YELLOW},
        {160, 140, Atlas::BLUE},
        {216, 140, Atlas::YELLOW},
        {103, 176, Atlas::RED},
        {160, 176, Atlas::GREEN},
        {216, 179, Atlas::RED},
        {99, 140, BLACK},
        {220, 140, BLACK},
        {160, 99, BLACK},
        {160, 180, BLACK},
    });
}

TEST_F(NineSliceGLTest, WithoutABorderTheCentreSliceCoversTheControl)
{
    control->setBounds(Rectangle(40, 30, 50, 40));
    control->setBorder(0, 0, 0, 0);
    // With every border 0, only the centre slice is drawn, so the count is 1.
    EXPECT_EQ(drawFrame(), 1u);
    expectPixels({{42, 32, Atlas::BLUE}, {65, 50, Atlas::BLUE}, {87, 67, Atlas::BLUE}, {91, 50, BLACK}});
}

TEST_F(NineSliceGLTest, OneSidedBordersDrawOnlyTheirSlices)
{
    const struct
    {
        const char* name;
        // SideRegions takes top, bottom, left, right, the order setBorder receives. Top and left
        // make the top-left corner, the top edge, the left edge and the centre (4); a single side
        // makes its edge plus the centre (2).
        Theme::SideRegions border;
        unsigned int sprites;
    } cases[] = {
        {"all", Theme::SideRegions(8, 8, 8, 8), 9},
        {"top and left", Theme::SideRegions(8, 0, 8, 0), 4},
        {"bottom", Theme::SideRegions(0, 8, 0, 0), 2},
        {"right", Theme::SideRegions(0, 0, 0, 8), 2},
    };
    control->setBounds(Rectangle(10, 10, 60, 60));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        control->setBorder(c.border.top, c.border.bottom, c.border.left, c.border.right);
        EXPECT_EQ(drawFrame(), c.sprites);
    }
}

TEST_F(NineSliceGLTest, TheSkinColourAndTheOpacityTintTheSlices)
{
    control->setBounds(Rectangle(100, 100, 120, 80));
    // The tint multiplies each channel: the green edge drops to about 128, and its red stays 0.
    control->setSkinColor(Vector4(1, 0.5f, 1, 1));
    drawFrame();
    Rgba edge = screenPixel(160, 103);
    EXPECT_NEAR(edge[1], 128, 2) << describe(edge);
    EXPECT_EQ(edge[0], 0);

    control->setSkinColor(Vector4(1, 1, 1, 1));
    // At half opacity, red blended over black comes out at about 128.
    control->setOpacity(0.5f);
    drawFrame();
    Rgba corner = screenPixel(103, 103);
    EXPECT_NEAR(corner[0], 128, 2) << "half-transparent red over black: " << describe(corner);
    EXPECT_EQ(corner[1], 0);
}

TEST_F(NineSliceGLTest, NothingIsDrawnForAnEmptyOrInvisibleControlAndTheFormClipsTheRest)
{
    // A zero width draws nothing, and neither does an invisible control.
    control->setBounds(Rectangle(100, 100, 0, 80));
    EXPECT_EQ(drawFrame(), 0u);
    control->setBounds(Rectangle(100, 100, 120, 80));
    control->setVisible(false);
    EXPECT_EQ(drawFrame(), 0u);
    control->setVisible(true);

    // The form ends at x = 200, y = 150: the control's right and bottom parts are cut away.
    form->setSize(200, 150);
    // All nine slices are still drawn, but the pixels past x 200 or y 150 stay black.
    EXPECT_EQ(drawFrame(), 9u);
    expectPixels({{103, 103, Atlas::RED},
                  {150, 140, Atlas::BLUE},
                  {199, 140, Atlas::BLUE},
                  {205, 140, BLACK},
                  {150, 152, BLACK},
                  {216, 103, BLACK}});
}

} // namespace
