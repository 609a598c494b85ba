// Sources: states, the controller's playing set through game pauses, audio definitions, nodes
// and clones.
#include "audio/AudioFixture.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "scene/Transform.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Each source comes from a wave file of its own name. Sources made from the same name share one
// buffer, so the default name serves a single source and a second source gets a name of its own.
class AudioSourceTest : public AudioGameTest
{
protected:
    /** A looping source over a second of samples, so it keeps playing while the test looks. */
    AudioSource* loopingSource(const char* name = "loop.wav")
    {
        writeWav(name, 8000);
        AudioSource* source = AudioSource::create(name);
        source->setLooped(true);
        return source;
    }

    bool inPlayingSet(AudioSource* source) { return AudioProbe::isInPlayingSet(controller(), source); }

    // Reads the position from the OpenAL source itself, so the tests see what was sent and not a
    // value cached in AudioSource.
    static Vector3 alPosition(AudioSource* source)
    {
        Vector3 p;
        alGetSource3f(AudioProbe::source(source), AL_POSITION, &p.x, &p.y, &p.z);
        return p;
    }
};

// Walks one source through a fixed order of calls. Rewind from PLAYING gives INITIAL but leaves
// the source in the playing set. Resume on a stopped source does nothing. Rewind from STOPPED
// keeps it out of the set.
TEST_F(AudioSourceTest, StatesFollowTheCallsAndThePlayingSetFollowsPlayPauseAndStop)
{
    AudioSource* source = loopingSource();
    struct Step
    {
        const char* call;
        // A pointer to a member function; each step's call takes no arguments.
        void (AudioSource::*action)();
        AudioSource::State state;
        bool inSet;
    };
    const Step steps[] = {
        {"play", &AudioSource::play, AudioSource::PLAYING, true},
        {"pause", &AudioSource::pause, AudioSource::PAUSED, false},
        {"resume", &AudioSource::resume, AudioSource::PLAYING, true},
        {"rewind", &AudioSource::rewind, AudioSource::INITIAL, true},
        {"play", &AudioSource::play, AudioSource::PLAYING, true},
        {"stop", &AudioSource::stop, AudioSource::STOPPED, false},
        {"resume", &AudioSource::resume, AudioSource::STOPPED, false},
        {"rewind", &AudioSource::rewind, AudioSource::INITIAL, false},
    };
    EXPECT_EQ(source->getState(), AudioSource::INITIAL);
    for (const Step& step : steps)
    {
        (source->*step.action)();
        EXPECT_EQ(source->getState(), step.state) << step.call;
        EXPECT_EQ(inPlayingSet(source), step.inSet) << step.call;
    }
    source->release();
}

// Each case plays the source and a second source, other. Other is left alone throughout: the
// game's pause must pause it and the resume must play it again.
TEST_F(AudioSourceTest, GamePauseAndResumeTable)
{
    enum Action
    {
        NOTHING,
        PAUSE,
        STOP,
        RESUME
    };
    struct Case
    {
        const char* name;
        Action beforeGamePause;
        Action whileGamePaused;
        AudioSource::State whilePaused;
        AudioSource::State afterResume;
    };
    // Only sources that the game's pause itself paused come back: a source paused by its owner
    // stays paused, one stopped during the pause stays stopped, and one resumed during the pause
    // plays at once and keeps playing.
    const Case cases[] = {
        {"playing source pauses and plays again", NOTHING, NOTHING, AudioSource::PAUSED, AudioSource::PLAYING},
        {"source paused by its owner stays paused", PAUSE, NOTHING, AudioSource::PAUSED, AudioSource::PAUSED},
        {"source stopped meanwhile is not restarted", NOTHING, STOP, AudioSource::STOPPED, AudioSource::STOPPED},
        {"source resumed meanwhile plays", NOTHING, RESUME, AudioSource::PLAYING, AudioSource::PLAYING},
    };
    // NOTHING matches no branch, so that step leaves the source as it is.
    auto act = [](AudioSource* source, Action action)
    {
        if (action == PAUSE)
            source->pause();
        else if (action == STOP)
            source->stop();
        else if (action == RESUME)
            source->resume();
    };
    for (const Case& c : cases)
    {
        AudioSource* source = loopingSource();
        AudioSource* other = loopingSource("other.wav");
        source->play();
        other->play();
        act(source, c.beforeGamePause);
        game.pause();
        EXPECT_EQ(other->getState(), AudioSource::PAUSED) << c.name;
        act(source, c.whileGamePaused);
        EXPECT_EQ(source->getState(), c.whilePaused) << c.name;
        game.resume();
        EXPECT_EQ(source->getState(), c.afterResume) << c.name;
        EXPECT_EQ(other->getState(), AudioSource::PLAYING) << c.name;
        // Both sources are stopped before release, so neither is in the playing set when the next
        // case starts.
        source->stop();
        other->stop();
        source->release();
        other->release();
    }
}

TEST_F(AudioSourceTest, ASourceReleasedWhilePlayingLeavesThePlayingSet)
{
    AudioSource* kept = loopingSource();
    AudioSource* dropped = loopingSource("dropped.wav");
    kept->play();
    dropped->play();
    // An assertion, because both counts below only mean something if both sources joined the set.
    ASSERT_EQ(AudioProbe::playingSetSize(controller()), 2u);
    dropped->release();
    EXPECT_EQ(AudioProbe::playingSetSize(controller()), 1u);
    // Neither call may reach the released source.
    game.pause();
    game.resume();
    EXPECT_EQ(kept->getState(), AudioSource::PLAYING);
    kept->stop();
    kept->release();
}

// Unlike the listener, these setters reach OpenAL at once: the reads below run with no frame in
// between.
TEST_F(AudioSourceTest, SettingsReachOpenAL)
{
    AudioSource* source = loopingSource();
    source->setGain(0.25f);
    source->setPitch(1.5f);
    source->setVelocity(Vector3(1.0f, 2.0f, 3.0f));
    const ALuint name = AudioProbe::source(source);
    ALint looping = 0;
    ALfloat gain = 0, pitch = 0;
    Vector3 velocity;
    alGetSourcei(name, AL_LOOPING, &looping);
    alGetSourcef(name, AL_GAIN, &gain);
    alGetSourcef(name, AL_PITCH, &pitch);
    alGetSource3f(name, AL_VELOCITY, &velocity.x, &velocity.y, &velocity.z);
    EXPECT_EQ(looping, AL_TRUE);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    EXPECT_EQ(velocity, Vector3(1.0f, 2.0f, 3.0f));
    source->setLooped(false);
    alGetSourcei(name, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_FALSE);
    EXPECT_FALSE(source->isLooped());
    source->release();
}

// The path inside a definition is resolved against the definition's own folder: "beep.wav" in
// sfx/beep.audio finds the file written as sfx/beep.wav.
TEST_F(AudioSourceTest, AudioDefinitionsGiveTheirSettings)
{
    writeWav("sfx/beep.wav");
    files.write("sfx/beep.audio", "audio beep\n{\n    path = beep.wav\n    looped = true\n    gain = 0.5\n"
                                  "    pitch = 2\n    velocity = 1, 2, 3\n}\n");
    // This definition has no id after "audio", unlike "audio beep", and it still loads.
    files.write("sfx/plain.audio", "audio\n{\n    path = beep.wav\n    looped = yes\n    velocity = 1, 2\n}\n");
    AudioSource* beep = AudioSource::create("sfx/beep.audio");
    ASSERT_NE(beep, nullptr);
    EXPECT_TRUE(beep->isLooped());
    EXPECT_FLOAT_EQ(beep->getGain(), 0.5f);
    EXPECT_FLOAT_EQ(beep->getPitch(), 2.0f);
    EXPECT_EQ(beep->getVelocity(), Vector3(1.0f, 2.0f, 3.0f));

    // Only "true" loops, and a velocity that is not three numbers is left alone.
    AudioSource* plain = AudioSource::create("sfx/plain.audio");
    EXPECT_FALSE(plain->isLooped());
    EXPECT_EQ(plain->getVelocity(), Vector3());
    // Both name the same file: one buffer.
    EXPECT_EQ(AudioProbe::bufferOf(beep), AudioProbe::bufferOf(plain));
    beep->release();
    plain->release();
}

// Each EXPECT_EXIT runs create in a child process, expects exit code 255, and matches its output
// against the given regular expression.
TEST_F(AudioSourceTest, BrokenAudioDefinitionsAreFatalReports)
{
    files.write("nopath.audio", "audio\n{\n    gain = 1\n}\n");
    EXPECT_EXIT(AudioSource::create("nopath.audio"), ::testing::ExitedWithCode(255),
                "tessera::AudioSource::create -- Audio file failed to load; the file path was not specified.");

    files.write("wrong.audio", "sound\n{\n    path = x.wav\n}\n");
    EXPECT_EXIT(AudioSource::create("wrong.audio"), ::testing::ExitedWithCode(255),
                "must be non-null object and have namespace equal to 'audio'.");

    EXPECT_EXIT(AudioSource::create("absent.audio"), ::testing::ExitedWithCode(255),
                "tessera::AudioSource::create -- Failed to create audio source from .audio file.");

    files.write("gone.audio", "audio\n{\n    path = gone.wav\n}\n");
    EXPECT_EXIT(AudioSource::create("gone.audio"), ::testing::ExitedWithCode(255),
                "tessera::AudioBuffer::create -- Failed to load audio file gone.wav.");

    // A definition naming itself ends in a report, not in a stack overflow.
    files.write("self.audio", "audio\n{\n    path = self.audio\n}\n");
    EXPECT_EXIT(AudioSource::create("self.audio"), ::testing::ExitedWithCode(255), "refer to each other too deeply");
}

// Values that are no numbers, and a definition file that does not parse, are the definition's
// refusal: the parse forms answer false with the report and no source; create still ends with it.
TEST_F(AudioSourceTest, ValuesRefusedInADefinitionAreItsRefusal)
{
    writeWav("beep.wav");
    const struct
    {
        const char* name;
        const char* text;
        const char* report;
    } cases[] = {
        {"gain", "audio\n{\n    path = beep.wav\n    gain = loud\n}\n",
         "tessera::Properties::getFloat -- Error attempting to parse property 'gain' as a float."},
        {"pitch", "audio\n{\n    path = beep.wav\n    pitch = high\n    gain = loud\n}\n",
         "tessera::Properties::getFloat -- Error attempting to parse property 'gain' as a float."},
        {"malformed", "audio\n{\n    = 1\n}\n",
         "tessera::Properties::readProperties -- Error parsing properties file: attribute with name ('1') but no "
         "value."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        files.write("refused.audio", c.text);
        AudioSource* source = nullptr;
        LoadError error;
        EXPECT_FALSE(AudioSource::parse("refused.audio", &source, &error));
        EXPECT_EQ(source, nullptr);
        // Reporter and message joined with " -- " give the same text that create prints before it
        // exits.
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);
    }
    files.write("refused.audio", cases[0].text);
    // The dot is escaped because the death-test pattern is a regular expression; unescaped dots in
    // the other patterns match any character.
    EXPECT_EXIT(AudioSource::create("refused.audio"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getFloat -- Error attempting to parse property 'gain' as a float\\.");
}

// The world position adds the parent's translation to the child's: (10, 0, 0) plus (0, 1, 0) gives
// (10, 1, 0). The count of 2 is the test's reference plus the node's.
TEST_F(AudioSourceTest, AnAttachedSourceFollowsItsNodesWorldPosition)
{
    AudioSource* source = loopingSource();
    Node* parent = Node::create("parent");
    Node* child = Node::create("child");
    parent->addChild(child);
    parent->setTranslation(10.0f, 0.0f, 0.0f);
    child->setTranslation(0.0f, 1.0f, 0.0f);

    child->setAudioSource(source);
    EXPECT_EQ(child->getAudioSource(), source);
    EXPECT_EQ(source->getNode(), child);
    EXPECT_EQ(source->getRefCount(), 2u);
    EXPECT_EQ(alPosition(source), Vector3(10.0f, 1.0f, 0.0f));

    parent->translate(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(alPosition(source), Vector3(10.0f, 1.0f, 5.0f));

    // Held back while notifications are suspended, sent at the resume.
    Transform::suspendTransformChanged();
    // The child's +1 on x is held back, so OpenAL keeps (10, 1, 5) until the resume sends (11, 1,
    // 5).
    child->translate(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(alPosition(source), Vector3(10.0f, 1.0f, 5.0f));
    Transform::resumeTransformChanged();
    EXPECT_EQ(alPosition(source), Vector3(11.0f, 1.0f, 5.0f));

    // Detaching drops the node's reference and its notifications, so moving the parent afterwards
    // leaves the source at (11, 1, 5).
    child->setAudioSource(nullptr);
    EXPECT_EQ(source->getNode(), nullptr);
    EXPECT_EQ(source->getRefCount(), 1u);
    parent->translate(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(alPosition(source), Vector3(11.0f, 1.0f, 5.0f));

    child->setAudioSource(source);
    // After the child's release the parent still holds the child, so the source stays attached
    // until the parent goes.
    child->release();
    parent->release(); // the last reference on the tree: the node lets go of the source
    EXPECT_EQ(source->getRefCount(), 1u);
    EXPECT_EQ(source->getNode(), nullptr);
    source->release();
}

// setNode alone takes no reference on the source, so the node can outlive it. Releasing the source
// must remove it from the node's listeners, or the translate below would notify a freed source.
TEST_F(AudioSourceTest, ASourceFollowingANodeByItselfLetsGoOfItWhenReleased)
{
    AudioSource* source = loopingSource();
    Node* node = Node::create("n");
    source->setNode(node);
    node->setTranslation(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(alPosition(source), Vector3(1.0f, 2.0f, 3.0f));
    source->release();
    // The node no longer tells a source that is gone.
    node->translate(1.0f, 0.0f, 0.0f);
    node->release();
}

TEST_F(AudioSourceTest, AClonePlaysOnItsOwnOverTheSameBuffer)
{
    AudioSource* source = loopingSource();
    source->setGain(0.75f);
    source->setPitch(0.5f);
    source->setVelocity(Vector3(0.0f, 0.0f, -2.0f));
    Node* node = Node::create("car");
    Node* nodeCopy = Node::create("car");
    node->setAudioSource(source);
    nodeCopy->setTranslation(4.0f, 0.0f, 0.0f);

    NodeCloneContext context;
    // The mapping makes the clone attach to nodeCopy rather than to the original's node.
    context.registerClonedNode(node, nodeCopy);
    AudioSource* copy = source->clone(context);
    nodeCopy->setAudioSource(copy);
    // Releasing the clone right after attaching it leaves nodeCopy as its only owner.
    copy->release();
    EXPECT_NE(AudioProbe::source(copy), AudioProbe::source(source));
    EXPECT_EQ(AudioProbe::bufferOf(copy), AudioProbe::bufferOf(source));
    // Two sources over the one buffer give it a count of 2.
    EXPECT_EQ(AudioProbe::bufferOf(source)->getRefCount(), 2u);
    EXPECT_TRUE(copy->isLooped());
    EXPECT_FLOAT_EQ(copy->getGain(), 0.75f);
    EXPECT_FLOAT_EQ(copy->getPitch(), 0.5f);
    EXPECT_EQ(copy->getVelocity(), Vector3(0.0f, 0.0f, -2.0f));
    EXPECT_EQ(copy->getNode(), nodeCopy);
    EXPECT_EQ(alPosition(copy), Vector3(4.0f, 0.0f, 0.0f));

    // Playing the clone must not start the original: the two share a buffer but not an OpenAL
    // source.
    copy->play();
    EXPECT_EQ(copy->getState(), AudioSource::PLAYING);
    EXPECT_EQ(source->getState(), AudioSource::INITIAL);
    copy->stop();
    nodeCopy->release();
    node->release();
    source->release();
}

} // namespace
