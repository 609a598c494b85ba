/*
 * Tests how a node builds animations: from key arrays, from from-to and from-by values, and from
 * animation and clip files written into a temporary resource folder. The checks cover durations,
 * curve values and clip ranges. They also cover how bad keys and values are refused, whether by a
 * warning and null, by a fatal exit, or by a LoadError report. The fixture points the resource
 * path at the temporary folder for each test, restores it afterwards, and captures warnings so the
 * tests can search their text.
 */
#include "AnimationFixture.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "math/Curve.h"
#include "support/LogCapture.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using namespace tessera;
using tessera::test::AnimationFixture;

namespace
{

// Files are written to the test's temporary folder, which serves as the resource path.
std::string writeFile(const std::string& name, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any load reads it; the bare name is returned because loads resolve it
    // against the resource path.
    std::ofstream(::testing::TempDir() + name) << text;
    return name;
}

// Evaluates the first channel's curve at position 1, its last key, into a buffer sized by the
// curve's component count, so properties with several components fit; then returns the one
// component asked for.
float evaluateEnd(Animation* animation, unsigned int component)
{
    Curve* curve = animation->getChannels().front()->getCurve();
    std::vector<float> values(curve->getComponentCount());
    curve->evaluate(1.0f, values.data());
    return values[component];
}

class AnimationTest : public AnimationFixture
{
protected:
    test::LogCapture warnings;
    // Members initialize before the constructor body runs, so this saves the path before the body
    // replaces it.
    std::string oldResourcePath = FileSystem::getResourcePath();
    AnimationTest() { FileSystem::setResourcePath(::testing::TempDir().c_str()); }
    ~AnimationTest() override { FileSystem::setResourcePath(oldResourcePath.c_str()); }
};

} // namespace

TEST_F(AnimationTest, ChannelDurationCountsFromTheFirstKey)
{
    // Times 100 and 600 give a duration of 500, because the first key's time counts as the start.
    const unsigned int times[] = {100, 600};
    const float values[] = {0, 1};
    Animation* animation = node->createAnimation("a", Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getDuration(), 500u);
    EXPECT_EQ(animation->getRefCount(), 1u) << "held by its channel alone";
    EXPECT_TRUE(animation->targets(node));

    const unsigned int three[] = {0, 500, 1000};
    const float threeValues[] = {0, 4, 10};
    // Times 0, 500 and 1000 place the middle key at 500/1000 = 0.5 of the curve, where its value
    // is 4.
    Animation* b = node->createAnimation("b", Transform::ANIMATE_TRANSLATE_X, 3, three, threeValues, Curve::LINEAR);
    float halfway = 0;
    b->getChannels().front()->getCurve()->evaluate(0.5f, &halfway);
    EXPECT_FLOAT_EQ(halfway, 4.0f) << "the middle key sits at time 0.5";
}

// Two animations share the id "same", and lookup returns the one made first. Once that one is
// destroyed, the second is found. Destroying an unknown id changes nothing.
TEST_F(AnimationTest, GetAndDestroyFindTheFirstAnimationWithAnId)
{
    Animation* first = slide(node, "same", 0, 1, 100);
    Animation* second = slide(node, "same", 0, 2, 100);
    EXPECT_EQ(node->getAnimation("same"), first);
    EXPECT_EQ(node->getAnimation(), first);
    node->destroyAnimation("same");
    EXPECT_EQ(node->getAnimation("same"), second);
    node->destroyAnimation("missing");
    EXPECT_EQ(node->getAnimation(), second);

    Node* child = Node::create("child");
    node->addChild(child);
    Animation* deep = slide(child, "deep", 0, 1, 100);
    EXPECT_EQ(node->getAnimation("deep"), deep) << "a node searches its subtree";
    child->release();
}

TEST_F(AnimationTest, FromByComputesTheEndValue)
{
    struct Case
    {
        int property;
        std::vector<float> from, by, to;
    };
    // Translation adds the by value (1 + 2 = 3), and scale multiplies it (2 × 3 = 6 on x, 2 × 1 on
    // y and z).
    const Case cases[] = {
        {Transform::ANIMATE_TRANSLATE, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
        {Transform::ANIMATE_SCALE, {2, 2, 2}, {3, 1, 1}, {6, 2, 2}},
        {Transform::ANIMATE_SCALE_X, {2}, {3}, {6}},
        // by on the left: a quarter turn about z after an identity start is that quarter turn.
        {Transform::ANIMATE_ROTATE, {0, 0, 0, 1}, {0, 0, 0.70710678f, 0.70710678f}, {0, 0, 0.70710678f, 0.70710678f}},
        {Transform::ANIMATE_SCALE_TRANSLATE, {1, 1, 1, 5, 5, 5}, {9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        Node* target = Node::create("t");
        Animation* animation =
            target->createAnimationFromBy("by", c.property, c.from.data(), c.by.data(), Curve::LINEAR, 1000);
        ASSERT_NE(animation, nullptr) << c.property;
        for (unsigned int i = 0; i < c.to.size(); ++i)
            EXPECT_NEAR(evaluateEnd(animation, i), c.to[i], 1e-5f) << "property " << c.property << " component " << i;
        target->release();
    }
}

TEST_F(AnimationTest, KeysAreTakenAsTheyComeUnlessTheyDivideByZero)
{
    const float values[] = {0, 1, 2};
    struct Case
    {
        const char* id;
        unsigned int keyCount;
        unsigned int times[3];
        bool accepted;
        unsigned long duration;
    };
    // The duration is the last key's time minus the first key's time, even when times fall: 1000,
    // 500, 400 - 0 = 400, a single key 0, and 300 - 300 = 0. "flat" starts and ends at 200 with a
    // key at 900 between, and no keys at all is also refused.
    const Case cases[] = {
        {"rising", 3, {0, 500, 1000}, true, 1000},
        {"step", 3, {0, 500, 500}, true, 500},
        {"falling", 3, {0, 500, 400}, true, 400},
        {"one", 1, {700}, true, 0},
        {"instant", 2, {300, 300}, true, 0},
        // Inner keys of an animation that spans no time cannot be placed.
        {"flat", 3, {200, 900, 200}, false, 0},
        {"none", 0, {0}, false, 0},
    };
    for (const Case& c : cases)
    {
        Animation* animation =
            node->createAnimation(c.id, Transform::ANIMATE_TRANSLATE_X, c.keyCount, c.times, values, Curve::LINEAR);
        EXPECT_EQ(animation != nullptr, c.accepted) << c.id;
        if (animation)
        {
            EXPECT_EQ(animation->getDuration(), c.duration) << c.id;
        }
    }
    // The warning names how many inner keys could not be placed: one for "flat".
    EXPECT_NE(warnings.text().find("span no time, so its 1 inner keys cannot be placed"), std::string::npos);
    const unsigned int fine[] = {0, 500, 1000};
    EXPECT_EQ(node->createAnimation("p", 5, 3, fine, values, Curve::LINEAR), nullptr) << "no property 5";
    // The refused animation leaves nothing on the node under its id.
    EXPECT_EQ(node->getAnimation("flat"), nullptr);
}

TEST_F(AnimationTest, EqualKeyTimesMakeAStep)
{
    // Times are spread over 0 to 1 as 0, 0.5, 0.5 and 1. At 0.25 the value is halfway from 0 to 1,
    // which is 0.5. At 0.5 the later of the two equal keys wins, giving 2. At 0.75 the value is
    // halfway from 2 to 3, which is 2.5.
    const unsigned int times[] = {0, 500, 500, 1000};
    const float values[] = {0, 1, 2, 3};
    Animation* animation =
        node->createAnimation("step", Transform::ANIMATE_TRANSLATE_X, 4, times, values, Curve::LINEAR);
    ASSERT_NE(animation, nullptr);
    Curve* curve = animation->getChannels().front()->getCurve();
    const struct
    {
        float time;
        float value;
    } samples[] = {{0.25f, 0.5f}, {0.5f, 2.0f}, {0.75f, 2.5f}};
    for (const auto& sample : samples)
    {
        float value = -1;
        curve->evaluate(sample.time, &value);
        EXPECT_FLOAT_EQ(value, sample.value) << "at " << sample.time;
    }
}

TEST_F(AnimationTest, FromToOfNoDurationSetsTheEndValueAtOnce)
{
    Animation* animation = slide(node, "now", 2, 7, 0);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getDuration(), 0u);
    AnimationClip* clip = animation->getClip();
    clip->play();
    // A single 16 ms frame is enough.
    frame(16);
    EXPECT_EQ(node->getTranslationX(), 7.0f) << "a duration of 0 gives position 1";
    EXPECT_FALSE(clip->isPlaying()) << "with repeat count 1 it ends in its first update";
}

// Names match only in exact upper case, and each target type has its own table: a transform name
// is not a scalar name.
TEST_F(AnimationTest, PropertyNamesFromFiles)
{
    EXPECT_EQ(node->getPropertyId(AnimationTarget::TRANSFORM, "ANIMATE_SCALE_ROTATE_TRANSLATE"), 17);
    EXPECT_EQ(node->getPropertyId(AnimationTarget::TRANSFORM, "ANIMATE_SCALE_UNIT"), -1) << "code-only id";
    EXPECT_EQ(node->getPropertyId(AnimationTarget::TRANSFORM, "animate_scale"), -1);
    EXPECT_EQ(node->getPropertyId(AnimationTarget::SCALAR, "ANIMATE_UNIFORM"), 1);
    EXPECT_EQ(node->getPropertyId(AnimationTarget::SCALAR, "ANIMATE_SCALE"), -1);
}

TEST_F(AnimationTest, AnimationFileWithClips)
{
    const std::string path = writeFile("walk.animation", R"(animation walk
{
    property = ANIMATE_TRANSLATE
    keyCount = 3
    keyTimes = 0 0x3e8 2000
    keyValues = 0 0 0  1 1 1  2 2 2
    curve = LINEAR
    repeatCount = INDEFINITE
    frameCount = 60
    clip first
    {
        begin = 0
        end = 30
        repeatCount = 2
        speed = 0.5
        loopBlendTime = 100
    }
    clip backwards
    {
        begin = 40
        end = 10
    }
    clip negative
    {
        begin = -5
        end = 10
    }
    clip last
    {
        begin = 30
        end = 60
    }
    other
    {
    }
    clip unread
    {
        end = 60
    }
}
)");
    // With 60 frames over 2000 ms, clip frames scale to times as frame / 60 × 2000, so "first"
    // covers frames 0 to 30, which is 0 to 1000 ms, and "last" covers 1000 to 2000 ms.
    Animation* animation = node->createAnimation("walk", path.c_str());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getDuration(), 2000u);
    EXPECT_EQ(animation->getClip()->getRepeatCount(), 0.0f) << "INDEFINITE";

    ASSERT_EQ(animation->getClipCount(), 2u)
        << "reversed and negative ranges are skipped, and reading stops at 'other'";
    AnimationClip* first = animation->getClip("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStartTime(), 0u);
    EXPECT_EQ(first->getEndTime(), 1000u);
    EXPECT_EQ(first->getSpeed(), 0.5f);
    EXPECT_EQ(first->getLoopBlendTime(), 100.0f);
    EXPECT_EQ(first->getActiveDuration(), 2000u) << "repeat count set before the loop blend time";
    // "last" is the second clip kept, since "backwards" and "negative" were skipped.
    EXPECT_EQ(animation->getClip(1u), animation->getClip("last"));
    EXPECT_EQ(animation->getClip(2u), nullptr);
    EXPECT_EQ(animation->getClip("unread"), nullptr);
}

TEST_F(AnimationTest, KeyListsStartAgainWhenTheyRunOut)
{
    const auto file = [](const std::string& name, const std::string& keyCount)
    {
        return writeFile(name, "animation\n{\n    property = ANIMATE_TRANSLATE_X\n    keyCount = " + keyCount +
                                   "\n    keyTimes = 0 1000\n    keyValues = 0 10\n    curve = LINEAR\n}\n");
    };
    // 0, 1000, 0, 1000 and 0, 10, 0, 10: the times end at 1000 and the values at 10.
    Animation* four = node->createAnimation("four", file("four.animation", "4").c_str());
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->getDuration(), 1000u);
    // The curve gets the count asked for, not the length of the lists.
    EXPECT_EQ(four->getChannels().front()->getCurve()->getPointCount(), 4u);
    EXPECT_EQ(evaluateEnd(four, 0), 10.0f);

    Animation* many = node->createAnimation("many", file("many.animation", "1000").c_str());
    ASSERT_NE(many, nullptr) << "a small file may ask for many keys";
    EXPECT_EQ(many->getChannels().front()->getCurve()->getPointCount(), 1000u);

    // 0, 1000, 0: no time spanned with a key in between.
    EXPECT_EQ(node->createAnimation("three", file("three.animation", "3").c_str()), nullptr);
    EXPECT_NE(warnings.text().find("span no time"), std::string::npos);

    // An over-large count, a negative count and the third value are each refused with a null
    // result.
    for (const char* count : {"2000000000", "-3", "1048577"})
    {
        EXPECT_EQ(node->createAnimation("huge", file("huge.animation", count).c_str()), nullptr)
            << count << " keys: no allocation sized by the key count alone";
    }
    EXPECT_NE(warnings.text().find("has a key count of 2000000000"), std::string::npos);
}

// With 20 frames over the slide's 2000 ms, each frame is 100 ms, so frames 5 and 10 become 500 and
// 1000 ms; an INDEFINITE repeat reports an active duration of 0.
TEST_F(AnimationTest, ClipFile)
{
    slide(node, "slide", 0, 1, 2000);
    const std::string path = writeFile("slide.clips", R"(animation
{
    frameCount = 20
    clip a
    {
        begin = 5
        end = 10
        repeatCount = INDEFINITE
    }
}
)");
    Animation* animation = node->getAnimation("slide");
    animation->createClips(path.c_str());
    AnimationClip* a = animation->getClip("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getStartTime(), 500u);
    EXPECT_EQ(a->getEndTime(), 1000u);
    EXPECT_EQ(a->getActiveDuration(), 0u);

    animation->createClips("missing.clips"); // warns, makes nothing
    EXPECT_EQ(animation->getClipCount(), 1u);
}

using AnimationDeathTest = AnimationTest;

// Each body leaves out one required attribute, or gives a value that cannot be used. Each load
// ends the process with exit code 255 and the given message. A clip with no frameCount is fatal
// too.
TEST_F(AnimationDeathTest, MissingRequiredKeysAreFatal)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"keyCount = 2\nkeyTimes = 0 1\nkeyValues = 0 1\ncurve = LINEAR", "Attribute 'property' must be specified"},
        {"property = NOPE\nkeyCount = 2", "Property ID is invalid"},
        {"property = ANIMATE_TRANSLATE_X\nkeyTimes = 0 1", "Attribute 'keyCount' must be specified"},
        {"property = ANIMATE_TRANSLATE_X\nkeyCount = 2\nkeyTimes = 0 1\nkeyValues = 0 1",
         "Attribute 'curve' must be specified"},
        {"property = ANIMATE_TRANSLATE_X\nkeyCount = 2\nkeyTimes = 0 1\nkeyValues = 0 1\ncurve = LINEAR\n"
         "clip c\n{\nend = 1\n}",
         "Frame count must be greater than zero for a clip"},
    };
    // The counter gives each case its own file name.
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string path = writeFile("fatal" + std::to_string(index++) + ".animation",
                                           std::string("animation\n{\n") + c.body + "\n}\n");
        // EXPECT_EXIT runs the load in a child process, so this process goes on to the next case.
        EXPECT_EXIT(node->createAnimation("x", path.c_str()), ::testing::ExitedWithCode(255), c.message);
    }
}

// Values that are no numbers, read below the animation reader, are its refusal: the parse form
// answers false with the report and no animation; the creates still end with the report.
TEST_F(AnimationDeathTest, ValuesRefusedBelowTheReaderAreItsRefusal)
{
    const std::string keys = "property = ANIMATE_TRANSLATE_X\nkeyTimes = 0 1000\nkeyValues = 0 10\ncurve = LINEAR\n";
    const struct
    {
        const char* name;
        std::string body;
        const char* report;
    } cases[] = {
        {"key count", keys + "keyCount = two",
         "tessera::Properties::getInt -- Error attempting to parse property 'keyCount' as an integer."},
        {"frame count", keys + "keyCount = 2\nframeCount = ten\nclip c\n{\nend = 1\n}",
         "tessera::Properties::getInt -- Error attempting to parse property 'frameCount' as an integer."},
        {"clip frame", keys + "keyCount = 2\nframeCount = 10\nclip c\n{\nbegin = start\nend = 1\n}",
         "tessera::Properties::getInt -- Error attempting to parse property 'begin' as an integer."},
        {"clip blend time", keys + "keyCount = 2\nframeCount = 10\nclip c\n{\nend = 1\nloopBlendTime = slow\n}",
         "tessera::Properties::getFloat -- Error attempting to parse property 'loopBlendTime' as a float."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile("refused.animation", "animation\n{\n" + c.body + "\n}\n");
        // The file's single namespace is "animation", and getNextNamespace hands it to
        // parseAnimation.
        std::unique_ptr<Properties> properties(Properties::create(path.c_str()));
        Animation* animation = nullptr;
        LoadError error;
        EXPECT_FALSE(node->parseAnimation("x", properties->getNextNamespace(), &animation, &error));
        EXPECT_EQ(animation, nullptr);
        // The reporter and the message are joined in the form the expected reports are written in.
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);
    }
    // The message is matched as a regular expression, so the final period is escaped to match only
    // a literal dot.
    EXPECT_EXIT(
        node->createAnimation("x", writeFile("refused.animation", "animation\n{\n" + cases[0].body + "\n}\n").c_str()),
        ::testing::ExitedWithCode(255), "parse property 'keyCount' as an integer\\.");

    // A clip file's frame count below 1: the refusal of a load under way, and no clip is made.
    slide(node, "slide", 0, 1, 2000);
    Animation* slid = node->getAnimation("slide");
    const std::string clips = writeFile("none.clips", "animation\n{\nframeCount = 0\nclip a\n{\nend = 1\n}\n}\n");
    LoadError error;
    EXPECT_FALSE(parseRefusing(&error,
                               [&](LoadError*)
                               {
                                   slid->createClips(clips.c_str());
                                   return true;
                               }));
    EXPECT_EQ(error.reporter + " -- " + error.message,
              "tessera::Animation::createClips -- The animation's frame count must be greater than 0.");
    // The refused load added no clip to the animation.
    EXPECT_EQ(slid->getClipCount(), 0u);
    // Run outside a refusing parse, the same clip file ends the process with the same report.
    EXPECT_EXIT(slid->createClips(clips.c_str()), ::testing::ExitedWithCode(255),
                "tessera::Animation::createClips -- The animation's frame count must be greater than 0\\.");
}
