/*
 * Decodes a whole wave or Ogg Vorbis sound from a Stream into AudioData for alBufferData.
 * decodeAudio reads the 12-byte header and chooses by its first four bytes. The wave path reads
 * the fmt chunk where the stream stands, then walks chunks to "data". The Ogg path rewinds and
 * lets vorbisfile read through the stream callbacks. Each size a file claims is checked against
 * the bytes left or a codec bound before anything is allocated, and each refusal goes through
 * LoadError::fail under its load's reporter name.
 */
#include "audio/AudioDecoder.h"

#include "core/Stream.h"
#include "foundation/LoadError.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tessera
{
namespace
{

const char* const CREATE_REPORTER = "tessera::AudioBuffer::create";
const char* const WAV_REPORTER = "tessera::AudioBuffer::loadWav";
const char* const OGG_REPORTER = "tessera::AudioBuffer::loadOgg";

// Bytes from the current position to the end: with length 100 and position 40, 60. A negative
// position (a failed tell) or one at or past the end gives 0, so any claimed size above zero fails
// against it.
size_t bytesLeft(Stream& stream)
{
    const long position = stream.position();
    const size_t length = stream.length();
    if (position < 0 || static_cast<size_t>(position) >= length)
        return 0;
    return length - static_cast<size_t>(position);
}

// Reads `count` one-byte items, so the return is a byte count; a short read is false whatever was
// read.
bool readBytes(Stream& stream, void* bytes, size_t count)
{
    return stream.read(bytes, 1, count) == count;
}

// Wave fields are little-endian: bytes 0x44, 0xAC give 0xAC44, which is 44100.
uint16_t littleEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// A chunk id as text for reports: four bytes of the file, terminated.
struct ChunkId
{
    char text[5];
    explicit ChunkId(const unsigned char* bytes)
    {
        std::memcpy(text, bytes, 4);
        text[4] = '\0';
    }
};

// Only 1 or 2 channels get a format; any other count gives 0, which AudioData documents as no
// format. The caller has already limited bits to 8 or 16, so anything not 8 here is 16.
int wavFormat(int channels, int bits)
{
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    if (channels == 2)
        return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return 0;
}

// The fmt chunk's fields up to the bit depth; the stream stands after the chunk's size.
bool readWavFormat(Stream& stream, uint32_t formatSize, AudioData& data, LoadError* error)
{
    unsigned char bytes[6];
    // The first field is the audio format code, and only 1 (PCM) is accepted.
    if (!readBytes(stream, bytes, 2) || littleEndian16(bytes) != 1)
        return LoadError::fail(error, WAV_REPORTER, "Unsupported audio file format (must be a valid PCM format).");
    if (!readBytes(stream, bytes, 2))
        return LoadError::fail(error, WAV_REPORTER, "Failed to read the wave file's channel count.");
    const int channels = littleEndian16(bytes);
    if (!readBytes(stream, bytes, 4))
        return LoadError::fail(error, WAV_REPORTER, "Failed to read the wave file's sample frequency.");
    const uint32_t frequency = littleEndian32(bytes);
    // Six bytes are skipped: the bytes-per-second and block size, which are not kept. With the
    // reads around it this consumes the 16-byte base of the chunk (2+2+4+6+2).
    if (!readBytes(stream, bytes, 6))
        return LoadError::fail(error, WAV_REPORTER,
                               "Failed to read past the wave file's block size and bytes-per-second.");
    if (!readBytes(stream, bytes, 2))
        return LoadError::fail(error, WAV_REPORTER, "Failed to read the wave file's bit depth.");
    const int bits = littleEndian16(bytes);
    if (bits != 8 && bits != 16)
        return LoadError::fail(error, WAV_REPORTER, "Incompatible wave file format: (%d, %d)", channels, bits);

    // A longer fmt chunk (18 or 40 bytes) carries an extension that PCM does not need.
    if (formatSize >= 17)
    {
        // The first 16 bytes were read above; the rest is skipped after a check against the
        // stream, so an 18-byte chunk skips 2 bytes.
        const uint32_t extension = formatSize - 16;
        if (extension > bytesLeft(stream) || !stream.seek(static_cast<long>(extension), SEEK_CUR))
            return LoadError::fail(error, WAV_REPORTER, "Failed to read extension size from wave file.");
    }
    data.format = wavFormat(channels, bits);
    // OpenAL takes the frequency as a signed int; a larger one is refused there as invalid.
    data.frequency = frequency > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(frequency);
    return true;
}

// Skips chunks up to "data" and reads its samples.
bool readWavSamples(Stream& stream, AudioData& data, LoadError* error)
{
    unsigned char bytes[4];
    for (;;)
    {
        if (stream.eof())
            return LoadError::fail(error, WAV_REPORTER, "Failed to load wave file; file appears to have no data.");
        if (!readBytes(stream, bytes, 4))
            return LoadError::fail(error, WAV_REPORTER, "Failed to read next section type from wave file.");
        if (std::memcmp(bytes, "data", 4) == 0)
            break;
        // The id is copied out before the next read overwrites `bytes`, so the reports name this
        // chunk.
        const ChunkId id(bytes);
        if (!readBytes(stream, bytes, 4))
            return LoadError::fail(error, WAV_REPORTER, "Failed to read size of '%s' chunk from wave file.", id.text);
        // Unsigned and 64-bit: a size can only move the stream forward, so the walk ends.
        const uint32_t chunkSize = littleEndian32(bytes);
        if (!stream.seek(static_cast<long>(chunkSize), SEEK_CUR))
            return LoadError::fail(error, WAV_REPORTER, "Failed to seek past '%s' chunk in wave file.", id.text);
    }
    if (!readBytes(stream, bytes, 4))
        return LoadError::fail(error, WAV_REPORTER, "Failed to read size of data section from wave file.");
    const uint32_t dataSize = littleEndian32(bytes);
    // Checked before resize, so a claimed size larger than the file allocates nothing.
    if (dataSize > bytesLeft(stream))
        return LoadError::fail(error, WAV_REPORTER, "Failed to load wave file; file is missing data.");
    data.samples.resize(dataSize);
    if (dataSize > 0 && !readBytes(stream, data.samples.data(), dataSize))
    {
        data.samples.clear();
        return LoadError::fail(error, WAV_REPORTER, "Failed to load wave file; file is missing data.");
    }
    return true;
}

// vorbisfile reads through the engine's stream.
size_t readOgg(void* ptr, size_t size, size_t count, void* source)
{
    return static_cast<Stream*>(source)->read(ptr, size, count);
}

// Stream::seek takes a long, so an offset outside its range fails instead of being truncated;
// vorbisfile expects 0 for success and -1 for failure.
int seekOgg(void* source, ogg_int64_t offset, int whence)
{
    if (offset < LONG_MIN || offset > LONG_MAX)
        return -1;
    return static_cast<Stream*>(source)->seek(static_cast<long>(offset), whence) ? 0 : -1;
}

int closeOgg(void* source)
{
    // ov_clear calls this, so decodeOgg leaves the stream closed after decoding.
    static_cast<Stream*>(source)->close();
    return 0;
}

long tellOgg(void* source)
{
    return static_cast<Stream*>(source)->position();
}

// The most samples per channel a stream of `bytes` bytes can hold: every audio packet takes at
// least a byte and yields at most half a long block.
long long maxOggSamples(vorbis_info* info, size_t bytes)
{
    // Half the long block bounds what one packet yields: a 2048 long block gives 1024, so a
    // 10000-byte stream allows at most 10,240,000 samples. A non-positive block size gives 0,
    // refusing any length, and a product that would overflow is capped at LLONG_MAX.
    const long long perPacket = vorbis_info_blocksize(info, 1) / 2;
    if (perPacket <= 0)
        return 0;
    if (bytes > static_cast<size_t>(LLONG_MAX / perPacket))
        return LLONG_MAX;
    return static_cast<long long>(bytes) * perPacket;
}

bool decodeOpenOgg(OggVorbis_File& file, size_t streamBytes, AudioData& data, LoadError* error)
{
    vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1)
        return LoadError::fail(error, OGG_REPORTER, "Failed to open ogg file.");
    data.vorbis = true;
    // Always 16-bit formats, matching the word size ov_read is asked for below; one channel is
    // mono and any larger count takes the stereo format.
    data.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    data.frequency = info->rate > INT_MAX ? -1 : static_cast<int>(info->rate);

    const long long total = ov_pcm_total(&file, -1);
    if (total < 1)
        return LoadError::fail(error, OGG_REPORTER, "Filed to read ogg file; unable to read any data.");
    // A hostile last page can claim any length: the claim is held to what the file could
    // carry and to what OpenAL can take in one buffer before anything is allocated.
    const long long frameBytes = static_cast<long long>(info->channels) * 2;
    if (total > maxOggSamples(info, streamBytes) || total > INT_MAX / frameBytes)
        return LoadError::fail(error, OGG_REPORTER,
                               "Failed to read ogg file; it claims %lld samples, more than it can hold.", total);
    const size_t size = static_cast<size_t>(total * frameBytes);

    // Zero-filled, so a stream that ends early leaves silence and nothing uninitialised.
    data.samples.assign(size, 0);
    size_t filled = 0;
    int section = 0;
    while (filled < size)
    {
        const size_t left = size - filled;
        // ov_read takes an int length, so each request is capped at INT_MAX.
        const int want = left > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
        // Arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples; a call may return fewer
        // bytes than wanted.
        const long result =
            ov_read(&file, reinterpret_cast<char*>(data.samples.data() + filled), want, 0, 2, 1, &section);
        if (result < 0)
        {
            data.samples.clear();
            return LoadError::fail(error, OGG_REPORTER, "Failed to read ogg file; file is missing data.");
        }
        // 0 is end of stream: the loop stops with the rest still zero-filled.
        if (result == 0)
            break;
        filled += static_cast<size_t>(result);
    }
    if (filled == 0)
    {
        data.samples.clear();
        return LoadError::fail(error, OGG_REPORTER, "Filed to read ogg file; unable to read any data.");
    }
    return true;
}

} // namespace

bool decodeWav(Stream& stream, AudioData* out, LoadError* error)
{
    AudioData& data = *out;
    unsigned char bytes[8];
    // The stream stands after the RIFF header, so these 8 bytes are the first chunk's id, which
    // must be "fmt ", and its size.
    if (!readBytes(stream, bytes, 8) || std::memcmp(bytes, "fmt ", 4) != 0)
        return LoadError::fail(error, WAV_REPORTER, "Failed to verify the magic value for the wave file format.");
    return readWavFormat(stream, littleEndian32(bytes + 4), data, error) && readWavSamples(stream, data, error);
}

bool decodeOgg(Stream& stream, AudioData* out, LoadError* error)
{
    AudioData& data = *out;
    // decodeAudio has already read 12 bytes, and vorbisfile needs the stream from its start.
    stream.rewind();
    const size_t streamBytes = stream.length();
    const ov_callbacks callbacks = {readOgg, seekOgg, closeOgg, tellOgg};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) < 0)
        return LoadError::fail(error, OGG_REPORTER, "Failed to open ogg file.");
    const bool decoded = decodeOpenOgg(file, streamBytes, data, error);
    ov_clear(&file);
    return decoded;
}

bool decodeAudio(Stream& stream, const char* path, AudioData* data, LoadError* error)
{
    if (!stream.canRead())
        return LoadError::fail(error, CREATE_REPORTER, "Failed to load audio file %s.", path);
    unsigned char header[12];
    // A file shorter than 12 bytes is refused here, before either format is tried.
    if (!readBytes(stream, header, sizeof(header)))
        return LoadError::fail(error, CREATE_REPORTER, "Invalid header for audio file %s.", path);
    if (std::memcmp(header, "RIFF", 4) == 0)
        return decodeWav(stream, data, error);
    if (std::memcmp(header, "OggS", 4) == 0)
        return decodeOgg(stream, data, error);
    return LoadError::fail(error, CREATE_REPORTER, "Unsupported audio file: %s", path);
}

} // namespace tessera
