/*
 * Wraps one OpenAL source over a shared AudioBuffer. A URL naming a sound file builds the source
 * directly; a URL containing ".audio" is read as Properties whose "path" is parsed again, possibly
 * another definition, nested at most 16 deep, before the definition's own settings are applied.
 * Each setter pushes its value to OpenAL and caches it, which is what the getters and clone read.
 * play, pause and stop keep the controller's playing set in step, and a node attachment sends the
 * node's world translation as the source position on every transform change.
 */
#include "audio/AudioSource.h"

#include "audio/ALCheck.h"
#include "audio/AudioBuffer.h"
#include "audio/AudioController.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <cstring>
#include <memory>
#include <string>

namespace tessera
{
namespace
{

// An .audio file whose path names an .audio file (itself, say) would recurse without end.
int definitionDepth = 0;
// With 16 reads already nested, the 17th finds definitionDepth at 16 and refuses before parsing
// its path.
constexpr int MAX_DEFINITION_DEPTH = 16;

// The reports keep the name of the load they are known by.
const char* const AUDIO_SOURCE_CREATE_REPORTER = "tessera::AudioSource::create";

// Raises the count for the nested parse and lowers it on every way out, failures included, so a
// refusal does not leave the count high for later loads.
struct DefinitionDepth
{
    DefinitionDepth() { ++definitionDepth; }
    ~DefinitionDepth() { --definitionDepth; }
};

const EnumName stateNames[] = {
    {"INITIAL", AudioSource::INITIAL},
    {"PLAYING", AudioSource::PLAYING},
    {"PAUSED", AudioSource::PAUSED},
    {"STOPPED", AudioSource::STOPPED},
};

} // namespace

template <>
const EnumTable& enumTable<AudioSource::State>()
{
    // Built once, on the first call.
    static const EnumTable table = makeEnumTable("AudioSource::State", stateNames);
    return table;
}

// Takes over one reference on `buffer`, released by the destructor; clone adds one before calling.
// The initial settings come from the member defaults, so the OpenAL source and the cached fields
// agree from the start.
AudioSource::AudioSource(AudioBuffer* buffer, ALuint source) : _alSource(source), _buffer(buffer)
{
    TESSERA_AL_CHECK(alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(buffer->_alBuffer)),
                     "alSourcei(_alSource, AL_BUFFER, buffer->_alBuffer): %d");
    TESSERA_AL_CHECK(alSourcei(_alSource, AL_LOOPING, _looped), "alSourcei(_alSource, AL_LOOPING, _looped): %d");
    TESSERA_AL_CHECK(alSourcef(_alSource, AL_PITCH, _pitch), "alSourcef(_alSource, AL_PITCH, _pitch): %d");
    TESSERA_AL_CHECK(alSourcef(_alSource, AL_GAIN, _gain), "alSourcef(_alSource, AL_GAIN, _gain): %d");
    const ALfloat velocity[3] = {_velocity.x, _velocity.y, _velocity.z};
    TESSERA_AL_CHECK(alSourcefv(_alSource, AL_VELOCITY, velocity),
                     "alSourcefv(_alSource, AL_VELOCITY, (const ALfloat*)&_velocity): %d");
}

AudioSource::~AudioSource()
{
    // The playing set holds no reference: a source released while playing must not stay
    // behind in it for the next pause or resume to call.
    if (AudioController* audio = gameServices::audioController())
        audio->forgetSource(this);
    // Attached by setNode alone, the node holds no reference and would go on telling a
    // source that is gone.
    if (_node)
        _node->removeListener(this);
    if (_alSource)
        TESSERA_AL_CHECK(alDeleteSources(1, &_alSource), "alDeleteSources(1, &_alSource): %d");
    safeRelease(_buffer);
}

AudioSource* AudioSource::create(const char* url)
{
    return loadOrReport<AudioSource>([&](AudioSource** source, LoadError* error) { return parse(url, source, error); });
}

bool AudioSource::parse(const char* url, AudioSource** result, LoadError* error)
{
    *result = nullptr;
    // A substring test: any URL containing ".audio" anywhere is read as a definition.
    if (url && std::strstr(url, ".audio"))
    {
        Properties* text = nullptr;
        if (!Properties::parse(url, &text, error))
            return false;
        std::unique_ptr<Properties> properties(text);
        if (!properties)
            return LoadError::fail(error, AUDIO_SOURCE_CREATE_REPORTER,
                                   "Failed to create audio source from .audio file.");
        Properties* audio = properties.get();
        // A file whose outer level has no name takes its first nested namespace; when there is
        // none, read gets null and reports the namespace refusal.
        if (audio->getNamespace()[0] == '\0')
        {
            audio->rewind();
            audio = audio->getNextNamespace();
        }
        return parse(audio, result, error);
    }

    AudioBuffer* buffer = nullptr;
    // The buffer's reference passes to the new source.
    if (!AudioBuffer::parse(url, &buffer, error))
        return false;
    ALuint alSource = 0;
    TESSERA_AL_CHECK(alGenSources(1, &alSource), "alGenSources(1, &alSource): %d");
    *result = new AudioSource(buffer, alSource);
    return true;
}

AudioSource* AudioSource::create(Properties* properties)
{
    return loadOrReport<AudioSource>([&](AudioSource** source, LoadError* error)
                                     { return parse(properties, source, error); });
}

bool AudioSource::parse(Properties* properties, AudioSource** result, LoadError* error)
{
    return parseRefusingInto(result, error,
                             [&](AudioSource** made, LoadError* e) { return read(properties, made, e); });
}

bool AudioSource::read(Properties* properties, AudioSource** result, LoadError* error)
{
    *result = nullptr;
    if (!properties || std::strcmp(properties->getNamespace(), "audio") != 0)
        return LoadError::fail(error, AUDIO_SOURCE_CREATE_REPORTER,
                               "Failed to load audio source from properties object: must be non-null object and have "
                               "namespace equal to 'audio'.");

    std::string path;
    if (!properties->getPath("path", &path))
    {
        const char* given = properties->getString("path");
        if (!given)
            return LoadError::fail(error, AUDIO_SOURCE_CREATE_REPORTER,
                                   "Audio file failed to load; the file path was not specified.");
        // A path that names no file is reported by the buffer, with the path as written.
        path = given;
    }

    // Checked before the guard raises the count; the guard covers only the nested parse, not the
    // settings applied afterwards.
    if (definitionDepth >= MAX_DEFINITION_DEPTH)
        return LoadError::fail(error, AUDIO_SOURCE_CREATE_REPORTER,
                               "Audio file '%s' failed to load properly; audio definitions refer to each other too "
                               "deeply.",
                               path.c_str());
    AudioSource* source = nullptr;
    {
        DefinitionDepth depth;
        if (!parse(path.c_str(), &source, error))
            return false;
    }
    if (!source)
        return LoadError::fail(error, AUDIO_SOURCE_CREATE_REPORTER, "Audio file '%s' failed to load properly.",
                               path.c_str());

    // Only keys written here override, so an outer definition changes just what it names over the
    // values an inner .audio file already set.
    if (properties->exists("looped"))
        source->setLooped(properties->getBool("looped"));
    if (properties->exists("gain"))
        source->setGain(properties->getFloat("gain"));
    if (properties->exists("pitch"))
        source->setPitch(properties->getFloat("pitch"));
    Vector3 velocity;
    // A velocity that fails to parse is ignored, keeping the current one.
    if (properties->exists("velocity") && properties->getVector3("velocity", &velocity))
        source->setVelocity(velocity);
    *result = source;
    return true;
}

AudioSource::State AudioSource::getState() const
{
    // Starts at AL_INITIAL, so an unknown or unread state maps to INITIAL.
    ALint state = AL_INITIAL;
    TESSERA_AL_CHECK(alGetSourcei(_alSource, AL_SOURCE_STATE, &state),
                     "alGetSourcei(_alSource, AL_SOURCE_STATE, &state): %d");
    switch (state)
    {
    case AL_PLAYING:
        return PLAYING;
    case AL_PAUSED:
        return PAUSED;
    case AL_STOPPED:
        return STOPPED;
    default:
        return INITIAL;
    }
}

void AudioSource::play()
{
    TESSERA_AL_CHECK(alSourcePlay(_alSource), "alSourcePlay(_alSource): %d");
    // Without a controller the source plays but is not tracked for game-wide pause and resume.
    if (AudioController* audio = gameServices::audioController())
        audio->addPlayingSource(this);
}

void AudioSource::pause()
{
    TESSERA_AL_CHECK(alSourcePause(_alSource), "alSourcePause(_alSource): %d");
    if (AudioController* audio = gameServices::audioController())
        audio->removePlayingSource(this);
}

void AudioSource::resume()
{
    // Only PAUSED plays again; INITIAL or STOPPED sources stay as they are, unlike play.
    if (getState() == PAUSED)
        play();
}

void AudioSource::stop()
{
    TESSERA_AL_CHECK(alSourceStop(_alSource), "alSourceStop(_alSource): %d");
    // Leaves the playing set from any state, like the destructor.
    if (AudioController* audio = gameServices::audioController())
        audio->forgetSource(this);
}

void AudioSource::rewind()
{
    // Does not touch the playing set.
    TESSERA_AL_CHECK(alSourceRewind(_alSource), "alSourceRewind(_alSource): %d");
}

void AudioSource::setLooped(bool looped)
{
    TESSERA_AL_CHECK(alSourcei(_alSource, AL_LOOPING, (looped) ? AL_TRUE : AL_FALSE),
                     "alSourcei(_alSource, AL_LOOPING, (looped) ? AL_TRUE : AL_FALSE): %d");
    // Cached only after the OpenAL call, for the getters and for clone.
    _looped = looped;
}

void AudioSource::setGain(float gain)
{
    TESSERA_AL_CHECK(alSourcef(_alSource, AL_GAIN, gain), "alSourcef(_alSource, AL_GAIN, gain): %d");
    _gain = gain;
}

void AudioSource::setPitch(float pitch)
{
    TESSERA_AL_CHECK(alSourcef(_alSource, AL_PITCH, pitch), "alSourcef(_alSource, AL_PITCH, pitch): %d");
    _pitch = pitch;
}

void AudioSource::setVelocity(const Vector3& velocity)
{
    const ALfloat values[3] = {velocity.x, velocity.y, velocity.z};
    TESSERA_AL_CHECK(alSourcefv(_alSource, AL_VELOCITY, values),
                     "alSourcefv(_alSource, AL_VELOCITY, (ALfloat*)&velocity): %d");
    _velocity = velocity;
}

void AudioSource::setNode(Node* node)
{
    if (_node == node)
        return;
    moveTransformListener(this, _node, node);
    _node = node;
    // The position is current at once, not at the node's next move.
    if (_node)
        transformChanged(_node, 0);
}

void AudioSource::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    if (!_node)
        return;
    // Only the world translation is sent; the node's rotation and motion do not reach OpenAL.
    const Vector3 translation = _node->getTranslationWorld();
    const ALfloat values[3] = {translation.x, translation.y, translation.z};
    TESSERA_AL_CHECK(alSourcefv(_alSource, AL_POSITION, values),
                     "alSourcefv(_alSource, AL_POSITION, (const ALfloat*)&translation.x): %d");
}

AudioSource* AudioSource::clone(NodeCloneContext& context)
{
    ALuint alSource = 0;
    TESSERA_AL_CHECK(alGenSources(1, &alSource), "alGenSources(1, &alSource): %d");
    // The constructor takes over a reference, and this source keeps its own.
    _buffer->addRef();
    AudioSource* copy = new AudioSource(_buffer, alSource);
    // Through the setters, so each value reaches the new OpenAL source as well as its cached
    // field.
    copy->setLooped(_looped);
    copy->setGain(_gain);
    copy->setPitch(_pitch);
    copy->setVelocity(_velocity);
    // When the context has no copy of the node, the copy stays unattached.
    Node* nodeCopy = _node ? context.findClonedNode(_node) : nullptr;
    if (nodeCopy)
        copy->setNode(nodeCopy);
    return copy;
}

NodeAttachment* AudioSource::cloneAttachment(NodeCloneContext& context)
{
    return clone(context);
}

AudioSource* Node::getAudioSource() const
{
    // setAudioSource below stores into the same AUDIO_SOURCE slot this reads.
    return static_cast<AudioSource*>(attachment(NodeAttachment::AUDIO_SOURCE));
}

void Node::setAudioSource(AudioSource* audio)
{
    attach(NodeAttachment::AUDIO_SOURCE, audio);
}

} // namespace tessera
