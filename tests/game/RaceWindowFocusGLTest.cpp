// Race 1 in the game's window while the keyboard focus goes to another program's window and
// comes back: the player's keys and the camera's mouse.

#include "GameFixture.h"

#include "platform/PlatformInternal.h"
#include "scene/Node.h"
#include "support/Desktop.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

using namespace tessera;

namespace
{

class RaceWindowFocusGLTest : public test::RunningGameTest
{
protected:
    std::unique_ptr<test::OtherWindow> other;
    Bot* player = nullptr;

    void SetUp() override
    {
        test::RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        other = std::make_unique<test::OtherWindow>();
        test::resetKeyTranslation();
        // As a window manager gives a new window the focus.
        test::OtherWindow::focus(window());
        game.switchToState(MainGame::RACE);
        LevelBase* race = LevelBase::current(&game);
        ASSERT_NE(race, nullptr);
        player = race->getPlayer();
        ASSERT_NE(player, nullptr);
        test::pumpMessages();
    }

    void TearDown() override
    {
        if (other)
        {
            test::OtherWindow::focus(window());
            test::pumpMessages();
        }
        test::RunningGameTest::TearDown();
        other.reset();
    }

    static native::Window* window() { return test::GLContext::window(); }
    static test::Point centre() { return {test::GLContext::WIDTH / 2, test::GLContext::HEIGHT / 2}; }

    float throttle()
    {
        player->readInput(16);
        return player->getThrottle();
    }

    // How far the camera looks up or down.
    float cameraTilt() const { return player->getCameraPitchNode()->getForwardVectorWorld().z; }
};

TEST_F(RaceWindowFocusGLTest, UpHeldWhenTheFocusGoesNoLongerDrivesTheCar)
{
    test::sendKey(window(), true, XK_Up);
    test::pumpMessages();
    EXPECT_EQ(throttle(), 0.9f);

    other->takeFocus();
    other->releaseKey(XK_Up);
    test::pumpMessages();
    EXPECT_FALSE(game.isKeyDown(Keyboard::KEY_UP_ARROW));
    EXPECT_EQ(throttle(), 0.0f);

    // Back in the race, Up pressed again drives again until it is let go of.
    test::OtherWindow::focus(window());
    test::pumpMessages();
    EXPECT_EQ(throttle(), 0.0f);
    test::sendKey(window(), true, XK_Up);
    test::pumpMessages();
    EXPECT_EQ(throttle(), 0.9f);
    test::sendKey(window(), false, XK_Up);
    test::pumpMessages();
    EXPECT_EQ(throttle(), 0.0f);
}

TEST_F(RaceWindowFocusGLTest, CameraStaysStillWhileThePointerCrossesTheWindowForAnother)
{
    ASSERT_TRUE(Platform::isMouseCaptured()) << "the race captures the mouse";
    const float level = cameraTilt();
    other->takeFocus();
    test::pumpMessages();
    // Over the game's window toward the other one, in the screen's top-left corner.
    for (test::Point step : {test::Point{250, 200}, test::Point{160, 120}, test::Point{70, 50}, test::Point{5, 5}})
    {
        test::movePointer(window(), step);
        EXPECT_EQ(test::pointerIn(window()), step);
    }
    EXPECT_EQ(cameraTilt(), level);
    EXPECT_TRUE(game.isMouseCaptured());

    test::OtherWindow::focus(window());
    test::pumpMessages();
    EXPECT_EQ(test::pointerIn(window()), centre());
    // Moving the mouse down tilts the view down again.
    test::movePointer(window(), {centre().first, centre().second + 40});
    EXPECT_LT(cameraTilt(), level);
    EXPECT_EQ(test::pointerIn(window()), centre());
}

} // namespace
