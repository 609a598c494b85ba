#include "ui/FormGLFixture.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

// A 100 x 100 list scrolling vertically over ten 80 x 50 items stacked without gaps: 500 high
// in all. The list's images make it lose 6 across (vertical bar) and 4 down (horizontal bar),
// so 96 of it show at once and the scroll position runs from 0 to -404.
class ScrollGLTest : public test::FormGLTest
{
protected:
    Form* form = nullptr;
    Container* list = nullptr;

    void open(bool autoHide = false, int items = 10)
    {
        Space layout("layout");
        layout.set("type", "LAYOUT_VERTICAL");
        Space space = formfiles::control("container", "list", "0, 0", "100, 100");
        space.set("style", "Scroller").set("scroll", "SCROLL_VERTICAL").add(layout);
        if (autoHide)
            space.set("scrollBarsAutoHide", "true");
        for (int i = 0; i < items; ++i)
            space.add(formfiles::control("container", "item" + std::to_string(i), "", "80, 50"));
        form = load(formSpace("f", "300, 200").add(space));
        ASSERT_NE(form, nullptr);
        list = static_cast<Container*>(form->getControl("list"));
    }

    void TearDown() override
    {
        if (form)
            form->release();
        test::FormGLTest::TearDown();
    }

    float velocity() const { return list->getScrollingVelocity().y; }
    float position() const { return list->getScrollPosition().y; }
};

TEST_F(ScrollGLTest, AFlingCoastsWithFrictionAndStops)
{
    open();
    test::RecordingListener listener;
    form->getControl("item1")->addListener(&listener, Control::Listener::PRESS | Control::Listener::RELEASE |
                                                          Control::Listener::CLICK);
    press(50, 80);
    clock.advance(16);
    drag(50, 60);
    EXPECT_EQ(position(), -20.0f) << "a drag moves the content with the pointer at once";
    game.frame();
    clock.advance(16);
    drag(50, 40);
    game.frame();
    clock.advance(8);
    release(50, 40);
    // The direction began with the first move (16 ms after the press, at y 80): 40 pixels up in
    // 24 ms.
    EXPECT_NEAR(velocity(), -40.0f / 0.024f, 0.5f);
    EXPECT_EQ(listener.heard, (std::vector<int>{Control::Listener::PRESS, Control::Listener::RELEASE}))
        << "a release after a drag of more than 10 pixels is no click";

    // The first frame after the release counts the 24 ms since the last scroll step: it keeps
    // 1 - 5 x 0.024 of the velocity. Then friction 1 over 16 ms frames keeps 1 - 5 x 0.016 =
    // 0.92 each frame, until both components fall below 100 pixels a second.
    const float released = velocity();
    float before = position();
    frame(16);
    EXPECT_NEAR(velocity(), released * 0.88f, 0.01f);
    EXPECT_LT(position(), before);
    before = position();
    int frames = 1;
    while (velocity() != 0.0f && frames < 100)
    {
        const float v = velocity();
        frame(16);
        ++frames;
        if (std::fabs(v * 0.92f) >= 100.0f)
        {
            EXPECT_NEAR(velocity(), v * 0.92f, 0.01f) << "frame " << frames;
        }
        EXPECT_LT(position(), before) << "coasting goes on the way the fling went";
        before = position();
    }
    EXPECT_EQ(velocity(), 0.0f);
    // 1666.7 x 0.88 x 0.92^n < 100 after 1 + 33 frames.
    EXPECT_EQ(frames, 34);
    EXPECT_GE(position(), -404.0f);
    const float rest = position();
    frame(16);
    EXPECT_EQ(position(), rest);
}

TEST_F(ScrollGLTest, AReleaseLongAfterTheLastMoveDoesNotCoast)
{
    open();
    press(50, 80);
    clock.advance(16);
    drag(50, 40);
    game.frame();
    clock.advance(150);
    release(50, 40);
    EXPECT_EQ(velocity(), 0.0f);
    const float rest = position();
    frame(16);
    EXPECT_EQ(position(), rest);
}

TEST_F(ScrollGLTest, TheWheelAddsVelocityAndTheContentStaysWithinItsExtent)
{
    open();
    wheel(50, 50, -1);
    EXPECT_EQ(velocity(), -400.0f) << "a notch at speed 400";
    EXPECT_FALSE(list->scrollMouse(Mouse::MOUSE_WHEEL, 10, 10, -1)) << "the wheel is never consumed by scrolling";
    EXPECT_EQ(velocity(), -800.0f);
    EXPECT_TRUE(game.callsStartingWith("mouseEvent").empty()) << "the item under the pointer consumed it";
    for (int i = 0; i < 60; ++i)
        frame(16);
    EXPECT_EQ(velocity(), 0.0f);
    EXPECT_LT(position(), 0.0f);

    wheel(50, 50, -40);
    for (int i = 0; i < 10; ++i)
        frame(16);
    EXPECT_EQ(position(), -404.0f) << "clamped at the end of the content";
    wheel(50, 50, 80);
    for (int i = 0; i < 10; ++i)
        frame(16);
    EXPECT_EQ(position(), 0.0f) << "clamped at the top";
    EXPECT_EQ(velocity(), 0.0f);
}

TEST_F(ScrollGLTest, ShortContentDoesNotScrollAndShowsNoBar)
{
    open(false, 1);
    wheel(50, 20, -5);
    frame(16);
    frame(16);
    EXPECT_EQ(position(), 0.0f);
    EXPECT_EQ(list->getScrollBarBounds().height, 0.0f);
}

TEST_F(ScrollGLTest, PageClicksBesideTheBarAndDraggingTheBar)
{
    open();
    // The bar's column is x 94 to 100; its length 96 / 500 x 96.
    EXPECT_NEAR(list->getScrollBarBounds().height, 96.0f / 500.0f * 96.0f, 0.001f);
    click(97, 60);
    EXPECT_EQ(position(), -100.0f) << "below the bar: a fifth of the content down";
    frame(16);
    EXPECT_NEAR(list->getScrollBarBounds().y, 100.0f / 500.0f * 96.0f, 0.001f);
    click(97, 5);
    frame(16);
    EXPECT_EQ(position(), 0.0f) << "above the bar: a fifth up";
    click(97, 5);
    frame(16);
    EXPECT_EQ(position(), 0.0f) << "clamped at the top";

    // On the bar: the drag moves the content by total / visible height per pixel.
    press(97, 10);
    clock.advance(16);
    drag(97, 20);
    EXPECT_EQ(position(), -50.0f);
    EXPECT_EQ(velocity(), -50.0f);
    clock.advance(150);
    release(97, 20);
    frame(16);
    EXPECT_EQ(position(), -50.0f);
}

// Eight 80-pixel items in a row along the scrolling axis: 640 in all, so a page is 128. The
// bar of either axis lies in the last few pixels across it, its thumb at the start.
TEST_F(ScrollGLTest, PageClicksBesideTheThumbWorkTheSameOnEitherAxis)
{
    struct Case
    {
        const char* scroll;
        bool vertical;
    };
    const Case cases[] = {{"SCROLL_VERTICAL", true}, {"SCROLL_HORIZONTAL", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scroll);
        Space space = formfiles::control("container", "list", "0, 0", "100, 100");
        space.set("style", "Scroller").set("scroll", c.scroll).add(Space("layout").set("type", "LAYOUT_ABSOLUTE"));
        for (int i = 0; i < 8; ++i)
        {
            const std::string at = c.vertical ? "0, " + std::to_string(i * 80) : std::to_string(i * 80) + ", 0";
            space.add(
                formfiles::control("container", "item" + std::to_string(i), at, c.vertical ? "50, 80" : "80, 50"));
        }
        form = load(formSpace("f", "300, 200").add(space));
        ASSERT_NE(form, nullptr);
        list = static_cast<Container*>(form->getControl("list"));
        frame(16);
        // The point on the bar's line `along` pixels from the list's start.
        const auto onBar = [&](int along) {
            return c.vertical ? std::array<int, 2>{97, along} : std::array<int, 2>{along, 98};
        };
        const auto scrolled = [&] { return c.vertical ? list->getScrollPosition().y : list->getScrollPosition().x; };

        const std::array<int, 2> pastThumb = onBar(60), beforeThumb = onBar(2), onThumb = onBar(5);
        click(pastThumb[0], pastThumb[1]);
        EXPECT_EQ(scrolled(), -128.0f) << "past the thumb: a fifth of the content on";
        frame(16);
        click(beforeThumb[0], beforeThumb[1]);
        frame(16);
        EXPECT_EQ(scrolled(), 0.0f) << "before the thumb: a fifth back";
        press(onThumb[0], onThumb[1]);
        EXPECT_EQ(scrolled(), 0.0f) << "on the thumb: a drag begins, nothing pages";
        release(onThumb[0], onThumb[1]);
        form->release();
        form = nullptr;
    }
}

TEST_F(ScrollGLTest, DraggingTheHorizontalBarMovesTheContentAcross)
{
    // Ten 80 x 50 items side by side: 800 across in a 100-wide list, so the bar moves the content
    // 8 pixels for each pixel it is dragged.
    Space space = formfiles::control("container", "list", "0, 0", "100, 100");
    space.set("style", "Scroller")
        .set("scroll", "SCROLL_HORIZONTAL")
        .add(Space("layout").set("type", "LAYOUT_ABSOLUTE"));
    for (int i = 0; i < 10; ++i)
        space.add(
            formfiles::control("container", "item" + std::to_string(i), std::to_string(i * 80) + ", 0", "80, 50"));
    form = load(formSpace("f", "300, 200").add(space));
    ASSERT_NE(form, nullptr);
    list = static_cast<Container*>(form->getControl("list"));
    frame(16);
    ASSERT_GT(list->getScrollBarBounds().width, 0.0f);

    press(5, 98);
    clock.advance(16);
    drag(15, 98);
    EXPECT_EQ(list->getScrollPosition().x, -80.0f);
    EXPECT_EQ(list->getScrollingVelocity().x, -80.0f);
    EXPECT_EQ(list->getScrollPosition().y, 0.0f);
    // A quick release flings the content at the bar's speed over the last stretch (10 pixels in
    // 32 ms from where the drag turned right) times the same ratio.
    clock.advance(16);
    drag(25, 98);
    EXPECT_EQ(list->getScrollPosition().x, -160.0f);
    clock.advance(16);
    release(25, 98);
    EXPECT_FLOAT_EQ(list->getScrollingVelocity().x, -8.0f * (10.0f / 0.032f));
    EXPECT_EQ(list->getScrollingVelocity().y, 0.0f);
}

TEST_F(ScrollGLTest, AStyleChangeAfterTheScrollDirectionChangedLeavesNoBarOfTheOldDirection)
{
    open();
    // A style of its own caches the vertical bar's images from the private copy; the change to
    // horizontal scrolling and back to the shared style deletes that copy.
    list->setOpacity(1.0f);
    frame(16);
    list->setScroll(Container::SCROLL_HORIZONTAL);
    list->setStyle(list->getTheme()->getStyle("Scroller"));
    EXPECT_EQ(list->getStyle(), list->getTheme()->getStyle("Scroller"));

    // Where the vertical bar was, a press pages nothing: the container no longer scrolls that way.
    click(97, 60);
    frame(16);
    EXPECT_EQ(position(), 0.0f);
    list->setScroll(Container::SCROLL_VERTICAL);
    frame(16);
    click(97, 60);
    EXPECT_EQ(position(), -100.0f) << "scrolling vertically again, the shared style's bar pages";
}

TEST_F(ScrollGLTest, ADragOfMoreThanTenPixelsIsScrollingAndSwallowsTheClick)
{
    open();
    test::RecordingListener listener;
    form->getControl("item0")->addListener(&listener, Control::Listener::CLICK);
    const struct
    {
        int distance;
        bool clicked;
    } cases[] = {{10, true}, {11, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        listener.heard.clear();
        press(40, 5);
        drag(40, 5 + c.distance);
        EXPECT_EQ(list->isScrolling(), !c.clicked);
        clock.advance(200);
        release(40, 5 + c.distance);
        EXPECT_EQ(listener.heard.size(), c.clicked ? 1u : 0u);
        list->setScrollPosition(Vector2::zero());
        frame(16);
    }
}

TEST_F(ScrollGLTest, AutoHiddenBarsFadeOutAtRestAndComeBackOnTheWheel)
{
    open(true);
    EXPECT_EQ(list->getScrollBarOpacity(), 0.0f) << "auto-hidden bars start invisible";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        wheel(50, 50, -1);
        EXPECT_EQ(list->getScrollBarOpacity(), 1.0f);
        int frames = 0;
        while (velocity() != 0.0f && frames < 100)
        {
            frame(16);
            ++frames;
            if (velocity() != 0.0f)
            {
                EXPECT_EQ(list->getScrollBarOpacity(), 1.0f) << "no fade while coasting";
            }
        }
        EXPECT_EQ(list->getScrollBarOpacity(), 0.99f) << "the fade starts when the content comes to rest";
        // 1500 ms on a quadratic in-out curve: half way at 750 ms.
        for (int i = 0; i < 25; ++i)
            frame(30);
        EXPECT_NEAR(list->getScrollBarOpacity(), 0.495f, 0.02f);
        for (int i = 0; i < 30; ++i)
            frame(30);
        EXPECT_EQ(list->getScrollBarOpacity(), 0.0f);
    }
}

using Rgba = std::array<unsigned char, 4>;

Rgba screenPixel(int x, int y)
{
    Rgba pixel{};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, test::GLContext::HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

TEST_F(ScrollGLTest, TheBarIsDrawnBesideTheContentWhereTheScrollPositionPutsIt)
{
    open();
    const Rgba white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    // The bar images are white; the bar runs 96 / 500 x 96 = 18.4 pixels down the column x 94
    // to 100, from 0, then from 100 / 500 x 96 = 19.2 once scrolled by a fifth.
    const struct
    {
        const char* name;
        float scroll;
        int y;
        Rgba color;
    } cases[] = {
        {"bar at the top", 0, 5, white},
        {"below the bar", 0, 30, black},
        {"bar moved down", -100, 30, white},
        {"above the moved bar", -100, 10, black},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        list->setScrollPosition(Vector2(0, c.scroll));
        frame(16);
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        form->draw();
        EXPECT_EQ(screenPixel(97, c.y), c.color);
        EXPECT_EQ(screenPixel(90, c.y), black) << "the content column holds no bar";
    }
}

} // namespace
