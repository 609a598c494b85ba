#include "audio/AudioBuffer.h"

#include "audio/ALCheck.h"
#include "audio/AudioDecoder.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "foundation/Logger.h"

#include <AL/alext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tessera
{
namespace
{

// In creation order; not owning. Never freed, so that no static destructor runs at exit.
std::vector<AudioBuffer*>& cache()
{
    static std::vector<AudioBuffer*>* buffers = new std::vector<AudioBuffer*>();
    return *buffers;
}

// OpenAL Soft can fill a buffer piece by piece: Ogg samples then go into OpenAL as they
// decode, and a long song is never held twice on its way in.
PFNALBUFFERSUBDATASOFTPROC bufferSubData()
{
    if (!audio::hasCurrentContext() || !alIsExtensionPresent("AL_SOFT_buffer_sub_data"))
        return nullptr;
    return reinterpret_cast<PFNALBUFFERSUBDATASOFTPROC>(alGetProcAddress("alBufferSubDataSOFT"));
}

class OpenALSink : public AudioSampleSink
{
public:
    OpenALSink(ALuint buffer, PFNALBUFFERSUBDATASOFTPROC subData) : _buffer(buffer), _subData(subData) {}

    void start(const AudioData& data, size_t size) override
    {
        _format = data.format;
        TESSERA_AL_CHECK_AS("tessera::AudioBuffer::loadOgg",
                            alBufferData(_buffer, _format, nullptr, static_cast<ALsizei>(size), data.frequency),
                            "alBufferData(buffer, format, data, data_size, info->rate): %d");
    }

    void write(size_t offset, const unsigned char* bytes, size_t count) override
    {
        TESSERA_AL_CHECK_AS(
            "tessera::AudioBuffer::loadOgg",
            _subData(_buffer, _format, bytes, static_cast<ALsizei>(offset), static_cast<ALsizei>(count)),
            "alBufferSubDataSOFT(buffer, format, data, offset, length): %d");
    }

private:
    ALuint _buffer;
    PFNALBUFFERSUBDATASOFTPROC _subData;
    ALenum _format = 0;
};

// Reported under the loader that decoded the samples, in its own words.
void uploadWhole(ALuint buffer, const AudioData& data)
{
    const ALvoid* samples = data.samples.empty() ? nullptr : data.samples.data();
    const ALsizei size = static_cast<ALsizei>(data.samples.size());
    if (data.vorbis)
        TESSERA_AL_CHECK_AS("tessera::AudioBuffer::loadOgg",
                            alBufferData(buffer, data.format, samples, size, data.frequency),
                            "alBufferData(buffer, format, data, data_size, info->rate): %d");
    else
        TESSERA_AL_CHECK_AS("tessera::AudioBuffer::loadWav",
                            alBufferData(buffer, data.format, samples, size, data.frequency),
                            "alBufferData(buffer, format, data, dataSize, frequency): %d");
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
    if (!path)
        path = "";
    for (AudioBuffer* buffer : cache())
    {
        if (buffer->_filePath == path)
        {
            buffer->addRef();
            return buffer;
        }
    }

    ALuint alBuffer = 0;
    TESSERA_AL_CHECK(alGenBuffers(1, &alBuffer), "alGenBuffers(1, &alBuffer): %d");

    std::unique_ptr<FileStream> stream(FileStream::create(getFullPath(path).c_str(), "rb"));
    if (!stream || !stream->canRead())
        Logger::fatal(__PRETTY_FUNCTION__, "Failed to load audio file %s.", path);

    AudioData data;
    AudioDecodeError error;
    const PFNALBUFFERSUBDATASOFTPROC subData = bufferSubData();
    OpenALSink sink(alBuffer, subData);
    if (!decodeAudio(*stream, path, data, error, subData ? &sink : nullptr))
        Logger::fatal(error.reporter, "%s", error.message.c_str());
    // Streamed Ogg samples are in OpenAL already.
    if (!(data.vorbis && subData))
        uploadWhole(alBuffer, data);

    AudioBuffer* buffer = new AudioBuffer(path, alBuffer);
    cache().push_back(buffer);
    return buffer;
}

} // namespace tessera
