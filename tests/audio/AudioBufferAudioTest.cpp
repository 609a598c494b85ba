// Buffers through OpenAL: the cache, what OpenAL holds for each file, and the fatal reports.
#include "audio/AudioFixture.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using namespace tessera::test;

namespace
{

class AudioBufferTest : public AudioGameTest
{
protected:
    // Zero-initialised, so a query that fails leaves 0.
    struct Held
    {
        ALint frequency = 0, bits = 0, channels = 0, size = 0;
    };

    // Asks OpenAL for the buffer behind the AudioBuffer. alGetError is checked once after all four
    // queries and reports the first error that any of them raised.
    static Held held(AudioBuffer* buffer)
    {
        Held h;
        const ALuint name = AudioProbe::buffer(buffer);
        alGetBufferi(name, AL_FREQUENCY, &h.frequency);
        alGetBufferi(name, AL_BITS, &h.bits);
        alGetBufferi(name, AL_CHANNELS, &h.channels);
        alGetBufferi(name, AL_SIZE, &h.size);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        return h;
    }
};

TEST_F(AudioBufferTest, OnePathIsOneBufferWhileItIsHeld)
{
    writeWav("a.wav");
    writeWav("A.wav");
    AudioBuffer* first = AudioBuffer::create("a.wav");
    AudioBuffer* again = AudioBuffer::create("a.wav");
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->getRefCount(), 2u);

    // The path is compared as written: another spelling is another buffer.
    AudioBuffer* otherCase = AudioBuffer::create("A.wav");
    // Names the same file as "a.wav", but the cache key is the text as written.
    AudioBuffer* otherSpelling = AudioBuffer::create("./a.wav");
    EXPECT_NE(otherCase, first);
    EXPECT_NE(otherSpelling, first);
    EXPECT_EQ(AudioProbe::path(otherSpelling), "./a.wav");
    otherCase->release();
    otherSpelling->release();

    first->release();
    again->release();
    // The cache held no reference: the next request decodes the file again.
    AudioBuffer* fresh = AudioBuffer::create("a.wav");
    EXPECT_EQ(fresh->getRefCount(), 1u);
    EXPECT_TRUE(alIsBuffer(AudioProbe::buffer(fresh)));
    fresh->release();
}

// fmtSize is the length of the fmt chunk, and list puts a LIST chunk before the data.
struct HeldCase
{
    const char* name;
    unsigned channels, bits;
    uint32_t fmtSize;
    bool list;
};

class AudioBufferWavTable : public AudioBufferTest, public ::testing::WithParamInterface<HeldCase>
{
};

TEST_P(AudioBufferWavTable, OpenALHoldsTheSamplesInTheirFormat)
{
    const HeldCase& c = GetParam();
    WavParts parts;
    parts.channels = c.channels;
    parts.bits = c.bits;
    parts.fmtSize = c.fmtSize;
    parts.frequency = 11025;
    if (c.list)
        parts.middle = listChunk();
    // 50 frames: channels × bits / 8 × 50 bytes, for example 200 for 16-bit stereo. AL_SIZE must
    // equal this.
    parts.samples = sampleBytes(c.channels * c.bits / 8 * 50);
    files.writeBytes("t.wav", wavBytes(parts));
    AudioBuffer* buffer = AudioBuffer::create("t.wav");
    const Held h = held(buffer);
    EXPECT_EQ(h.frequency, 11025);
    EXPECT_EQ(h.bits, static_cast<ALint>(c.bits));
    EXPECT_EQ(h.channels, static_cast<ALint>(c.channels));
    EXPECT_EQ(h.size, static_cast<ALint>(parts.samples.size()));
    buffer->release();
}

// Fmt18 and Fmt40 have longer fmt chunks whose extra bytes are skipped, and ListChunk has a chunk
// to skip before the data.
INSTANTIATE_TEST_SUITE_P(Table, AudioBufferWavTable,
                         ::testing::Values(HeldCase{"Mono8", 1, 8, 16, false}, HeldCase{"Stereo8", 2, 8, 16, false},
                                           HeldCase{"Mono16", 1, 16, 16, false}, HeldCase{"Stereo16", 2, 16, 16, false},
                                           HeldCase{"Fmt18", 1, 16, 18, false}, HeldCase{"Fmt40", 2, 8, 40, false},
                                           HeldCase{"ListChunk", 2, 16, 16, true}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

TEST_F(AudioBufferTest, OggFilesBecomeSixteenBitBuffersOfEveryFrame)
{
    files.writeBytes("mono.ogg", encodeOgg(1, 22050, 5000, [](long i, int) { return sine(i, 22050, 330.0f); }));
    files.writeBytes("stereo.ogg", encodeOgg(2, 44100, 7000, [](long i, int) { return sine(i, 44100, 330.0f); }));
    AudioBuffer* mono = AudioBuffer::create("mono.ogg");
    AudioBuffer* stereo = AudioBuffer::create("stereo.ogg");
    const Held m = held(mono);
    EXPECT_EQ(m.frequency, 22050);
    EXPECT_EQ(m.bits, 16);
    EXPECT_EQ(m.channels, 1);
    // Ogg decodes to 16 bits, so the size is frames × 2 × channels: 5000 × 2 here and 7000 × 4
    // below.
    EXPECT_EQ(m.size, 5000 * 2);
    const Held s = held(stereo);
    EXPECT_EQ(s.frequency, 44100);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.size, 7000 * 4);
    mono->release();
    stereo->release();
}

TEST_F(AudioBufferTest, FilesThatCannotBePlayedAreFatalReports)
{
    WavParts deep;
    deep.channels = 2;
    deep.bits = 24;
    deep.samples = sampleBytes(60);
    files.writeBytes("deep.wav", wavBytes(deep));
    // 24-bit stereo is refused with the pair (channels, bits) in the report.
    EXPECT_EXIT(AudioBuffer::create("deep.wav"), ::testing::ExitedWithCode(255),
                "tessera::AudioBuffer::loadWav -- Incompatible wave file format: \\(2, 24\\)");

    // Three channels reach OpenAL with format 0, which it refuses.
    WavParts three;
    three.channels = 3;
    three.samples = sampleBytes(60);
    files.writeBytes("three.wav", wavBytes(three));
    // The pattern matches any code from 40961 to 40964.
    EXPECT_EXIT(AudioBuffer::create("three.wav"), ::testing::ExitedWithCode(255),
                "tessera::AudioBuffer::loadWav -- alBufferData\\(buffer, format, data, dataSize, frequency\\): "
                "4096[1-4]");

    // Starts with "ID3" and has 100 bytes in all; it is refused as an unsupported audio file.
    Bytes mp3;
    putText(mp3, "ID3");
    mp3.resize(100, 1);
    files.writeBytes("song.mp3", mp3);
    EXPECT_EXIT(AudioBuffer::create("song.mp3"), ::testing::ExitedWithCode(255),
                "tessera::AudioBuffer::create -- Unsupported audio file: song.mp3");

    EXPECT_EXIT(AudioBuffer::create("missing.wav"), ::testing::ExitedWithCode(255),
                "tessera::AudioBuffer::create -- Failed to load audio file missing.wav.");

    files.writeBytes("lying.wav",
                     []
                     {
                         WavParts p;
                         p.samples = sampleBytes(10);
                         // The data chunk claims 0xFFFFFFFF bytes but holds 10.
                         p.dataSize = 0xFFFFFFFFu;
                         return wavBytes(p);
                     }());
    EXPECT_EXIT(AudioBuffer::create("lying.wav"), ::testing::ExitedWithCode(255),
                "tessera::AudioBuffer::loadWav -- Failed to load wave file; file is missing data.");
}

} // namespace
