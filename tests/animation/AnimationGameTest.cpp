/*
 * Checks that a running game owns the animation controller. Starting the game makes its controller
 * current and idle. Frames driven by the clock move a slide forward, and pausing the game pauses
 * the controller so that paused time is not counted. Shutting the game down takes the controller
 * away.
 */
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "scene/Node.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

using namespace tessera;

TEST(AnimationGameTest, TheFrameLoopDrivesThePausesAndEndsTheController)
{
    test::ControllableClock clock;
    test::RecordingGame game;
    ASSERT_EQ(game.run(), 0);
    AnimationController* controller = game.getAnimationController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getState(), AnimationController::IDLE);
    EXPECT_EQ(AnimationController::getCurrent(), controller);

    Node* node = Node::create("n");
    const float from = 0, to = 10;
    node->createAnimationFromTo("a", Transform::ANIMATE_TRANSLATE_X, &from, &to, Curve::LINEAR, 1000)->play();
    game.frame(); // the first frame: elapsed 0
    // The 250 ms before the second frame puts the 1000 ms slide from 0 to 10 at position 0.25,
    // which is x = 2.5.
    clock.advance(250);
    game.frame();
    EXPECT_FLOAT_EQ(node->getTranslationX(), 2.5f);

    game.pause();
    EXPECT_EQ(controller->getState(), AnimationController::PAUSED);
    clock.advance(500);
    // This frame passes 500 ms while paused; after resume, the next 250 ms brings counted time to
    // 500 ms, so x reads 5.
    game.frame();
    game.resume();
    EXPECT_EQ(controller->getState(), AnimationController::RUNNING);
    clock.advance(250);
    game.frame();
    EXPECT_FLOAT_EQ(node->getTranslationX(), 5.0f) << "time spent paused does not count";

    node->release();
    game.shutdown();
    EXPECT_EQ(game.getAnimationController(), nullptr);
}
