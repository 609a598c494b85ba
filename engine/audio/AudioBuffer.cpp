#include "audio/AudioBuffer.h"

#include "audio/ALCheck.h"
#include "audio/AudioDecoder.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tessera
{
namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const AUDIO_BUFFER_CREATE_REPORTER = "tessera::AudioBuffer::create";
const char* const AUDIO_BUFFER_LOAD_OGG_REPORTER = "tessera::AudioBuffer::loadOgg";
const char* const AUDIO_BUFFER_LOAD_WAV_REPORTER = "tessera::AudioBuffer::loadWav";

// In creation order; not owning. Never freed, so that no static destructor runs at exit.
std::vector<AudioBuffer*>& cache()
{
    static std::vector<AudioBuffer*>* buffers = new std::vector<AudioBuffer*>();
    return *buffers;
}

} // namespace

AudioBuffer::AudioBuffer(const char* path, ALuint buffer) : _filePath(path), _alBuffer(buffer)
{
}

AudioBuffer::~AudioBuffer()
{
    std::vector<AudioBuffer*>& buffers = cache();
    buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
    if (_alBuffer)
        TESSERA_AL_CHECK(alDeleteBuffers(1, &_alBuffer), "alDeleteBuffers(1, &_alBuffer): %d");
}

AudioBuffer* AudioBuffer::create(const char* path)
{
    return loadOrReport<AudioBuffer>([&](AudioBuffer** buffer, LoadError* error)
                                     { return parse(path, buffer, error); });
}

bool AudioBuffer::parse(const char* path, AudioBuffer** result, LoadError* error)
{
    *result = nullptr;
    if (!path)
        path = "";
    for (AudioBuffer* buffer : cache())
    {
        if (buffer->_filePath == path)
        {
            buffer->addRef();
            *result = buffer;
            return true;
        }
    }

    ALuint alBuffer = 0;
    TESSERA_AL_CHECK(alGenBuffers(1, &alBuffer), "alGenBuffers(1, &alBuffer): %d");
    // The name goes back with a refusal: no buffer will own it.
    const auto refuse = [&alBuffer]()
    {
        if (alBuffer)
            alDeleteBuffers(1, &alBuffer);
        return false;
    };

    std::unique_ptr<FileStream> stream(FileStream::create(getFullPath(path).c_str(), "rb"));
    if (!stream || !stream->canRead())
    {
        LoadError::fail(error, AUDIO_BUFFER_CREATE_REPORTER, "Failed to load audio file %s.", path);
        return refuse();
    }

    AudioData data;
    if (!decodeAudio(*stream, path, &data, error))
        return refuse();

    // Reported under the loader that decoded the samples, in its own words.
    const ALvoid* samples = data.samples.empty() ? nullptr : data.samples.data();
    const ALsizei size = static_cast<ALsizei>(data.samples.size());
    if (audio::beginALCall())
    {
        alBufferData(alBuffer, data.format, samples, size, data.frequency);
        if (data.vorbis)
            audio::endALCall(AUDIO_BUFFER_LOAD_OGG_REPORTER,
                             "alBufferData(buffer, format, data, data_size, info->rate): %d");
        else
            audio::endALCall(AUDIO_BUFFER_LOAD_WAV_REPORTER,
                             "alBufferData(buffer, format, data, dataSize, frequency): %d");
    }

    AudioBuffer* buffer = new AudioBuffer(path, alBuffer);
    cache().push_back(buffer);
    *result = buffer;
    return true;
}

} // namespace tessera
