/*
 * Checks AnimationClip and AnimationController timing on a fixture node. The default clip slides
 * translation x from 0 to 10 over 1000 ms, so after t ms of play x = t / 100, and frame() advances
 * the clock and runs an update. Listeners record "<clip id> <event>" strings. Begin and end events
 * come out of the controller's update rather than out of play or stop. The tests cover
 * active-duration arithmetic, pause and speed, event order, cross-fades, once-per-frame transform
 * notifications, nodes released during an update, and stopping and finalizing the controller.
 */
#include "AnimationFixture.h"

#include <climits>
#include <cmath>

using namespace tessera;
using tessera::test::AnimationFixture;
using tessera::test::EventRecorder;

namespace
{

class AnimationClipTest : public AnimationFixture
{
protected:
    // Base members are built first, so node already exists here. The clip this gives is called
    // "default_clip".
    Animation* animation = slide(node, "slide", 0, 10, 1000);
    AnimationClip* clip = animation->getClip();
    EventRecorder recorder;
};

struct CountingListener : Transform::Listener
{
    int calls = 0;
    // Counts transform-change notifications.
    void transformChanged(Transform*, intptr_t) override { ++calls; }
};

// Releases a node when a clip ends: the node's animation (and its clips) go mid-update.
struct ReleaseOnEnd : AnimationClip::Listener
{
    // Set by the test and cleared after the release, so a later END does nothing.
    Node* node;
    void animationEvent(AnimationClip*, EventType type) override
    {
        if (type == END && node)
        {
            node->release();
            node = nullptr;
        }
    }
};

} // namespace

TEST_F(AnimationClipTest, ActiveDurationArithmetic)
{
    struct Case
    {
        // Loop blend time is added once at each boundary between loops: 2 repeats give 2 × 1000 +
        // 200 = 2200, and 2.5 repeats give 2500 + 2 × 200 = 2900.
        float loopBlendBefore; // set before the repeat count
        float repeatCount;
        unsigned long activeDuration;
    };
    const Case cases[] = {
        {0, 1, 1000},
        {0, 2, 2000},
        {200, 2, 2200},
        {200, 0.5f, 500},
        {200, 2.5f, 2900},
        {200, 1, 1000},
        {0, 0, 0} /* indefinite reads as 0 */,
        // Hostile counts never convert to an unsigned out of range.
        {0, -1, 0},
        {200, -3.5f, 0},
        {0, NAN, 0},
        {0, INFINITY, ULONG_MAX},
        {200, INFINITY, ULONG_MAX},
        {200, 1e30f, ULONG_MAX},
    };
    for (const Case& c : cases)
    {
        AnimationClip* fresh = animation->createClip("c", 0, 1000);
        fresh->setLoopBlendTime(c.loopBlendBefore);
        fresh->setRepeatCount(c.repeatCount);
        EXPECT_EQ(fresh->getActiveDuration(), c.activeDuration)
            << "loop blend " << c.loopBlendBefore << " repeat " << c.repeatCount;
    }

    // 3000 ms over a 1000 ms clip reads back as 3 repeats.
    clip->setActiveDuration(3000);
    EXPECT_FLOAT_EQ(clip->getRepeatCount(), 3.0f);
    clip->setLoopBlendTime(-5);
    EXPECT_EQ(clip->getLoopBlendTime(), 0.0f);
    // An end before the begin creates no clip.
    EXPECT_EQ(animation->createClip("reversed", 500, 100), nullptr);
}

TEST_F(AnimationClipTest, PlaysToTheEndAndTellsListeners)
{
    clip->addBeginListener(&recorder);
    clip->addEndListener(&recorder);
    // A TIME event at 500 ms into the clip.
    clip->addListener(&recorder, 500);
    clip->play();
    EXPECT_EQ(controller.getState(), AnimationController::RUNNING);

    // 250 ms of 1000 gives x = 2.5.
    frame(250);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 2.5f);
    frame(250);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 5.0f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip BEGIN", "default_clip TIME"}));
    // At 1100 ms the clip has ended: x stays at its final 10, and the controller goes idle with no
    // running clips.
    frame(600);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 10.0f);
    EXPECT_EQ(recorder.events.back(), "default_clip END");
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(controller.getState(), AnimationController::IDLE);
    EXPECT_EQ(controller.getRunningClipCount(), 0u);
}

TEST_F(AnimationClipTest, PauseAndResumeWithTheClock)
{
    clip->play();
    frame(250);
    clip->pause();
    EXPECT_FALSE(clip->isPlaying());
    // Time spent while the clip is paused does not advance it.
    frame(300);
    frame(300);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 2.5f);
    clip->play(); // resumes where it was
    frame(250);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 5.0f);

    // Pausing the controller freezes every clip, and resuming it picks up where the clips left
    // off.
    controller.pause();
    frame(250);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 5.0f);
    controller.resume();
    EXPECT_EQ(controller.getState(), AnimationController::RUNNING);
    frame(250);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 7.5f);
}

TEST_F(AnimationClipTest, PlayingWhilePausedWithNothingRunningRunsTheController)
{
    controller.pause();
    clip->play();
    // play on a paused controller with nothing running sets it back to RUNNING.
    EXPECT_EQ(controller.getState(), AnimationController::RUNNING);
    frame(500);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 5.0f);
}

TEST_F(AnimationClipTest, RestartTellsEndThenBeginInTheSameUpdate)
{
    clip->addBeginListener(&recorder);
    clip->addEndListener(&recorder);
    clip->play();
    frame(400);
    recorder.events.clear();

    // Playing a clip that is already playing restarts it. The END and BEGIN events come in the
    // next update, so 100 ms later x = 1.
    clip->play(); // playing: restart
    frame(100);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip END", "default_clip BEGIN"}));
    EXPECT_FLOAT_EQ(node->getTranslationX(), 1.0f) << "from the start again";

    recorder.events.clear();
    // stop followed by play before an update gives the same END/BEGIN pair and keeps a single
    // running entry.
    clip->stop();
    clip->play(); // before the next update
    frame(100);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip END", "default_clip BEGIN"}));
    EXPECT_EQ(controller.getRunningClipCount(), 1u);
}

TEST_F(AnimationClipTest, StopEndsTheClipInTheNextUpdate)
{
    clip->addEndListener(&recorder);
    clip->play();
    frame(100);
    clip->stop();
    // stop sends nothing at once; END comes in the next update.
    EXPECT_TRUE(recorder.events.empty());
    frame(100);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip END"}));
    EXPECT_EQ(controller.getRunningClipCount(), 0u);
}

TEST_F(AnimationClipTest, NegativeSpeedPlaysBackwardsWithEventsInReverse)
{
    // Negative speed starts at the end and counts down, so after 200 ms the clip is at 800 and x =
    // 8, and the event at 900 fires before the one at 100.
    clip->setSpeed(-1.0f);
    clip->addListener(&recorder, 300);
    clip->addListener(&recorder, 700);
    EventRecorder order;
    clip->addListener(&order, 100);
    clip->addListener(&order, 900);
    clip->addEndListener(&recorder);
    clip->play();

    frame(200); // elapsed 800
    EXPECT_FLOAT_EQ(node->getTranslationX(), 8.0f);
    EXPECT_EQ(order.events.size(), 1u) << "900 passed first";
    // Moving from 800 to 200 passes both 700 and 300.
    frame(600); // elapsed 200
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip TIME", "default_clip TIME"}));
    frame(300); // past the start
    EXPECT_EQ(order.events.size(), 2u) << "the earliest event fires last";
    EXPECT_FLOAT_EQ(node->getTranslationX(), 0.0f);
    EXPECT_EQ(recorder.events.back(), "default_clip END");
}

TEST_F(AnimationClipTest, EventAddedBehindThePlayPositionWaitsForTheNextPlay)
{
    EventRecorder early;
    clip->addListener(&early, 100);
    clip->play();
    frame(700);
    EXPECT_EQ(early.events.size(), 1u);
    // At 700, the event at 500 is behind the play position and the one at 800 is ahead. Reaching
    // 900 fires only the one at 800.
    clip->addListener(&recorder, 500);
    clip->addListener(&recorder, 800);
    frame(200);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip TIME"})) << "only the one ahead";
}

TEST_F(AnimationClipTest, ZeroLengthClipSetsTheEndAndStops)
{
    // Begin equals end: a zero-length clip that applies the end value (x = 10) and ends in its
    // first update.
    AnimationClip* instant = animation->createClip("instant", 1000, 1000);
    instant->addEndListener(&recorder);
    instant->play();
    frame(16);
    EXPECT_FLOAT_EQ(node->getTranslationX(), 10.0f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"instant END"}));
}

TEST_F(AnimationClipTest, CrossFadeWeights)
{
    AnimationClip* a = animation->createClip("a", 0, 1000);
    AnimationClip* b = animation->createClip("b", 0, 1000);
    a->setRepeatCount(AnimationClip::REPEAT_INDEFINITE);
    b->setRepeatCount(AnimationClip::REPEAT_INDEFINITE);
    a->addEndListener(&recorder);
    a->play();
    frame(100);

    // Over 500 ms, b's weight rises from 0 as a's falls, so both are 0.5 halfway. At the end a
    // stops, and both weights are back to 1.
    a->crossFade(b, 500);
    EXPECT_EQ(b->getBlendWeight(), 0.0f);
    frame(250);
    EXPECT_FLOAT_EQ(a->getBlendWeight(), 0.5f);
    EXPECT_FLOAT_EQ(b->getBlendWeight(), 0.5f);
    frame(250);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"a END"}));
    EXPECT_EQ(a->getBlendWeight(), 1.0f) << "restored by the end step";
    EXPECT_EQ(b->getBlendWeight(), 1.0f);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(AnimationClipTest, EachChangedNodeIsNotifiedOncePerFrame)
{
    Node* child = Node::create("child");
    node->addChild(child);
    const float from[3] = {0, 0, 0}, to[3] = {1, 2, 3};
    child->createAnimationFromTo("both", Transform::ANIMATE_TRANSLATE, from, to, Curve::LINEAR, 1000)->play();
    node->createAnimationFromTo("scale", Transform::ANIMATE_SCALE, to, from, Curve::LINEAR, 1000)->play();
    // The parent now has translate and scale channels and the child has one, yet each node gets
    // one notification per frame.
    clip->play(); // a second channel set on the parent

    CountingListener parentListener, childListener;
    node->addListener(&parentListener);
    child->addListener(&childListener);
    for (int i = 1; i <= 3; ++i)
    {
        frame(100);
        EXPECT_EQ(parentListener.calls, i);
        EXPECT_EQ(childListener.calls, i);
    }
    // The update ends the suspension of transform-change notifications it started.
    EXPECT_FALSE(Transform::isTransformChangedSuspended());
    node->removeListener(&parentListener);
    child->removeListener(&childListener);
    child->release();
}

TEST_F(AnimationClipTest, ListenerMayReleaseTheAnimatedNodeDuringTheUpdate)
{
    Node* doomed = Node::create("doomed");
    Node* other = Node::create("other");
    // doomed runs a short clip and a long one, so it still has a running clip when the short one
    // ends.
    AnimationClip* short_ = slide(doomed, "short", 0, 1, 100)->getClip();
    slide(doomed, "long", 0, 1, 5000)->play();
    slide(other, "after", 0, 1, 5000)->play();
    ReleaseOnEnd releaser;
    releaser.node = doomed;
    short_->addEndListener(&releaser);
    short_->play();
    doomed->setTranslation(9, 9, 9); // queue nothing yet; the update suspends and changes

    frame(50);
    frame(100); // short ends, its listener releases the node and every clip on it
    EXPECT_EQ(releaser.node, nullptr);
    EXPECT_EQ(controller.getRunningClipCount(), 1u) << "only the other node's clip remains";
    frame(100);
    EXPECT_GT(other->getTranslationX(), 0.0f);
    other->release();
}

TEST_F(AnimationClipTest, StopAllAndFinalize)
{
    clip->addEndListener(&recorder);
    clip->play();
    animation->createClip("x", 0, 500)->play();
    frame(10);
    // stopAllAnimations sends END in the next update, and the controller is then idle.
    controller.stopAllAnimations();
    frame(10);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"default_clip END"}));
    EXPECT_EQ(controller.getState(), AnimationController::IDLE);

    clip->play();
    // finalize stops the controller and removes even the clip that was just played.
    controller.finalize();
    EXPECT_EQ(controller.getState(), AnimationController::STOPPED);
    EXPECT_EQ(controller.getRunningClipCount(), 0u);
}
