#pragma once

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "scene/Node.h"
#include "support/ControllableClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/** Records clip events as "<clip id> BEGIN|END|TIME". */
struct EventRecorder : AnimationClip::Listener
{
    std::vector<std::string> events;
    void animationEvent(AnimationClip* clip, EventType type) override
    {
        static const char* const names[] = {"BEGIN", "END", "TIME"};
        events.push_back(std::string(clip->getId()) + " " + names[type]);
    }
};

/**
 * A controller of the test's own on a controllable clock: animations made in the test attach
 * to it, and frame() moves game time and the controller together.
 */
class AnimationFixture : public ::testing::Test
{
protected:
    ControllableClock clock;
    AnimationController controller;
    Node* node = Node::create("node");

    AnimationFixture()
    {
        controller.initialize();
        AnimationController::setCurrent(&controller);
    }

    ~AnimationFixture() override
    {
        node->release();
        controller.finalize();
        AnimationController::setCurrent(nullptr);
    }

    void frame(float milliseconds)
    {
        clock.advance(milliseconds);
        controller.update(milliseconds);
    }

    /** translate x from `from` to `to` over `duration` ms, linearly. */
    Animation* slide(Node* target, const char* id, float from, float to, unsigned long duration)
    {
        return target->createAnimationFromTo(id, Transform::ANIMATE_TRANSLATE_X, &from, &to, Curve::LINEAR, duration);
    }
};

} // namespace test
} // namespace tessera
