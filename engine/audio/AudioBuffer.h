#pragma once

#include "foundation/Ref.h"

#include <string>

// OpenAL's name type, as al.h declares it: the users of this header need not see OpenAL.
typedef unsigned int ALuint;

namespace tessera
{

struct LoadError;

namespace test
{
struct AudioProbe;
}

/**
 * A decoded sound held in an OpenAL buffer. Buffers are shared by path: every request for a
 * path already loaded returns that buffer with a further reference. The cache holds no
 * reference, so the last holder's release deletes the buffer and a later request decodes the
 * file again.
 */
class AudioBuffer : public Ref
{
    friend class AudioSource;
    friend struct test::AudioProbe;

public:
    /**
     * The buffer for a RIFF wave (PCM) or Ogg Vorbis file, with one reference for the caller.
     * A file that cannot be opened, recognised or decoded is fatal.
     */
    static AudioBuffer* create(const char* path);

    /** As create, into `*buffer`; a refusal is false with the report create would make in `error`. */
    static bool parse(const char* path, AudioBuffer** buffer, LoadError* error);

private:
    AudioBuffer(const char* path, ALuint buffer);
    ~AudioBuffer() override;
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    std::string _filePath;
    ALuint _alBuffer;
};

} // namespace tessera
