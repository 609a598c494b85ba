#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "foundation/WeakLink.h"
#include "math/Vector3.h"
#include "scene/NodeAttachment.h"
#include "scene/Transform.h"

// OpenAL's name type, as al.h declares it: the users of this header need not see OpenAL.
typedef unsigned int ALuint;

namespace tessera
{

struct LoadError;
class AudioBuffer;
class Node;
class NodeCloneContext;
class Properties;

namespace test
{
struct AudioProbe;
}

/**
 * One playable sound: an OpenAL source over a shared buffer, with looping, gain, pitch and
 * velocity. Held by code or attached to a node, whose world position it then follows. While
 * playing it sits in the audio controller's playing set, so that the game can pause and resume
 * all sound at once; the set holds no reference, and a source leaves it when destroyed.
 */
class AudioSource final : public Ref, public Transform::Listener, public NodeAttachment
{
    friend struct test::AudioProbe;

public:
    enum State
    {
        INITIAL = 0,
        PLAYING = 1,
        PAUSED = 2,
        STOPPED = 3
    };

    /**
     * A source over the sound file at `url` (shared through the buffer cache) or, when the URL
     * contains ".audio", from the audio namespace of that Properties file.
     */
    static AudioSource* create(const char* url);

    /** From an "audio" namespace: "path" (required), "looped", "gain", "pitch", "velocity". */
    static AudioSource* create(Properties* properties);

    /** As the creates, into `*source`; a refusal is false with the report create would make in `error`. */
    static bool parse(const char* url, AudioSource** source, LoadError* error);
    static bool parse(Properties* properties, AudioSource** source, LoadError* error);

    State getState() const;
    void play();
    void pause();
    /** Plays a paused source; nothing otherwise. */
    void resume();
    void stop();
    void rewind();

    bool isLooped() const { return _looped; }
    void setLooped(bool looped);
    float getGain() const { return _gain; }
    void setGain(float gain);
    float getPitch() const { return _pitch; }
    void setPitch(float pitch);
    const Vector3& getVelocity() const { return _velocity; }
    void setVelocity(const Vector3& velocity);

    Node* getNode() const override { return _node; }
    /** Follows the node's world position (or nothing with null); the node holds no reference. */
    void setNode(Node* node) override;

    void transformChanged(Transform* transform, intptr_t cookie) override;

    /**
     * A copy for a cloned node: a new OpenAL source over the same buffer with this source's
     * settings, attached to the context's copy of this source's node when it has one. Returned
     * with one reference for the caller.
     */
    AudioSource* clone(NodeCloneContext& context);

private:
    /** parse, but for the refusals made far below it, which parse's own scope takes. */
    static bool read(Properties* properties, AudioSource** source, LoadError* error);
    AudioSource(AudioBuffer* buffer, ALuint source);
    ~AudioSource() override;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    NodeAttachment* cloneAttachment(NodeCloneContext& context) override;
    Ref* attachmentRef() override { return this; }

    ALuint _alSource;
    AudioBuffer* _buffer;
    bool _looped = false;
    float _gain = 1.0f;
    float _pitch = 1.0f;
    Vector3 _velocity;
    // Set by the node that holds the source, or by a script alone: it may go first.
    WeakLink<Node> _node;
};

/** Script names of the source states. */
template <>
const EnumTable& enumTable<AudioSource::State>();

} // namespace tessera
