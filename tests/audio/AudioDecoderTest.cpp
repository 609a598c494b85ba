// The decode stage of audio buffers, on its own: wave and Ogg files become samples, or a
// report under the loader's name, without OpenAL.
#include "audio/AudioDecoder.h"
#include "audio/AudioFixture.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "foundation/LoadError.h"
#include "support/TempFolder.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::test;

namespace
{

// ok is decodeAudio's result, and data and error are filled by it. report joins the reporter and
// the message in the "reporter -- message" form the expected strings use.
struct Decoded
{
    bool ok = false;
    AudioData data;
    LoadError error;
    std::string report() const { return error.reporter + " -- " + error.message; }
};

// Writes the bytes into a new temporary folder and decodes them from a file stream. The stream is
// declared after the folder, so it is destroyed first. The default name t.wav is the one that the
// create-level reports quote.
Decoded decodeBytes(const Bytes& bytes, const std::string& name = "t.wav")
{
    TempFolder folder;
    folder.writeBytes(name, bytes);
    std::unique_ptr<FileStream> stream(FileStream::create(getFullPath(name.c_str()).c_str(), "rb"));
    Decoded result;
    if (!stream)
    {
        // A file that cannot be opened fails the test and returns ok as false.
        ADD_FAILURE() << "could not open " << name;
        return result;
    }
    result.ok = decodeAudio(*stream, name.c_str(), &result.data, &result.error);
    return result;
}

// --- wave files ---------------------------------------------------------------------------------

struct WavCase
{
    const char* name;
    unsigned channels;
    unsigned bits;
    uint32_t fmtSize;
    bool list;
    // format is the AL format constant the decoder must report.
    int format;
};

class WavLoads : public ::testing::TestWithParam<WavCase>
{
};

TEST_P(WavLoads, GivesTheFormatFrequencyAndEverySample)
{
    const WavCase& c = GetParam();
    WavParts parts;
    parts.channels = c.channels;
    parts.bits = c.bits;
    parts.fmtSize = c.fmtSize;
    parts.frequency = 22050;
    if (c.list)
        parts.middle = listChunk();
    // 100 frames; the decoded samples must equal these bytes one for one.
    parts.samples = sampleBytes(c.channels * c.bits / 8 * 100);
    const Decoded decoded = decodeBytes(wavBytes(parts));
    ASSERT_TRUE(decoded.ok) << decoded.report();
    EXPECT_EQ(decoded.data.format, c.format);
    EXPECT_EQ(decoded.data.frequency, 22050);
    EXPECT_EQ(decoded.data.samples, parts.samples);
    EXPECT_FALSE(decoded.data.vorbis);
}

// ThreeChannels decodes with format 0: the decoder does not refuse it, OpenAL does, as the buffer
// test shows.
INSTANTIATE_TEST_SUITE_P(Table, WavLoads,
                         ::testing::Values(WavCase{"Mono8", 1, 8, 16, false, AL_FORMAT_MONO8},
                                           WavCase{"Stereo8", 2, 8, 16, false, AL_FORMAT_STEREO8},
                                           WavCase{"Mono16", 1, 16, 16, false, AL_FORMAT_MONO16},
                                           WavCase{"Stereo16", 2, 16, 16, false, AL_FORMAT_STEREO16},
                                           WavCase{"Fmt18", 1, 16, 18, false, AL_FORMAT_MONO16},
                                           WavCase{"Fmt40", 2, 16, 40, false, AL_FORMAT_STEREO16},
                                           WavCase{"ListChunk", 2, 16, 16, true, AL_FORMAT_STEREO16},
                                           WavCase{"Fmt18AndList", 1, 8, 18, true, AL_FORMAT_MONO8},
                                           // OpenAL has no format for three channels: it refuses 0.
                                           WavCase{"ThreeChannels", 3, 16, 16, false, 0}),
                         [](const ::testing::TestParamInfo<WavCase>& info) { return info.param.name; });

// The report for a valid 16-bit mono file (fmt 16, 8 sample bytes) cut after `length` bytes.
std::string truncationReport(size_t length)
{
    // Follows the 44-byte wave header: RIFF, size and WAVE in bytes 0..11, the "fmt " id and size
    // in 12..19, the format in 20..21, channels in 22..23, frequency in 24..27, byte rate and
    // block align in 28..33, and bits in 34..35. The next chunk's id is in 36..39 and its size in
    // 40..43. A cut at exactly 36 leaves no chunk after fmt; a cut at 37..39 leaves part of an id.
    const std::string wav = "tessera::AudioBuffer::loadWav -- ";
    if (length < 12)
        return "tessera::AudioBuffer::create -- Invalid header for audio file t.wav.";
    if (length < 20)
        return wav + "Failed to verify the magic value for the wave file format.";
    if (length < 22)
        return wav + "Unsupported audio file format (must be a valid PCM format).";
    if (length < 24)
        return wav + "Failed to read the wave file's channel count.";
    if (length < 28)
        return wav + "Failed to read the wave file's sample frequency.";
    if (length < 34)
        return wav + "Failed to read past the wave file's block size and bytes-per-second.";
    if (length < 36)
        return wav + "Failed to read the wave file's bit depth.";
    if (length == 36)
        return wav + "Failed to load wave file; file appears to have no data.";
    if (length < 40)
        return wav + "Failed to read next section type from wave file.";
    if (length < 44)
        return wav + "Failed to read size of data section from wave file.";
    return wav + "Failed to load wave file; file is missing data.";
}

TEST(WavTruncated, EveryCutGivesTheReportOfTheStepItStopsIn)
{
    WavParts parts;
    parts.samples = sampleBytes(8);
    const Bytes whole = wavBytes(parts);
    // 44 header bytes plus 8 sample bytes; every cut from 0 to 51 bytes is checked.
    ASSERT_EQ(whole.size(), 52u);
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const Decoded decoded = decodeBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        EXPECT_FALSE(decoded.ok) << "cut at " << length;
        EXPECT_EQ(decoded.report(), truncationReport(length)) << "cut at " << length;
        EXPECT_TRUE(decoded.data.samples.empty()) << "cut at " << length;
    }
}

// A chunk header, an id and a 32-bit size, followed by bodyBytes zero bytes; the size may claim
// more than the body holds.
Bytes chunk(const char* id, uint32_t size, size_t bodyBytes = 0)
{
    Bytes bytes;
    putText(bytes, id);
    put32(bytes, size);
    bytes.resize(bytes.size() + bodyBytes, 0);
    return bytes;
}

struct HostileWav
{
    const char* name;
    // A function, so that each case builds its file only when it runs.
    std::function<Bytes()> bytes;
    const char* report;
};

class WavRefused : public ::testing::TestWithParam<HostileWav>
{
};

TEST_P(WavRefused, WithTheReportOfItsFault)
{
    const Decoded decoded = decodeBytes(GetParam().bytes());
    EXPECT_FALSE(decoded.ok);
    EXPECT_EQ(decoded.report(), GetParam().report);
    EXPECT_TRUE(decoded.data.samples.empty());
}

// A default file (16-bit mono, per truncationReport's comment) with 16 sample bytes.
WavParts pcm()
{
    WavParts parts;
    parts.samples = sampleBytes(16);
    return parts;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WavRefused,
    ::testing::Values(
        HostileWav{"FloatSamples",
                   []
                   {
                       WavParts p = pcm();
                       // Only the PCM format is accepted; format 3 and format 0xFFFE below get the
                       // same report.
                       p.audioFormat = 3;
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Unsupported audio file format (must be a valid PCM format)."},
        HostileWav{"Extensible",
                   []
                   {
                       WavParts p = pcm();
                       p.audioFormat = 0xFFFE;
                       p.fmtSize = 40;
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Unsupported audio file format (must be a valid PCM format)."},
        HostileWav{"TwentyFourBitStereo",
                   []
                   {
                       WavParts p = pcm();
                       p.channels = 2;
                       p.bits = 24;
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Incompatible wave file format: (2, 24)"},
        HostileWav{"NoFmtChunk",
                   []
                   {
                       Bytes b = wavBytes(pcm());
                       // Byte 12 starts the "fmt " id, so the fmt chunk is not found.
                       b[12] = 'j';
                       return b;
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to verify the magic value for the wave file format."},
        HostileWav{"FmtExtensionPastTheEnd",
                   []
                   {
                       WavParts p = pcm();
                       // A fmt chunk longer than 16 bytes has an extension size to read, and the
                       // cut at 36 leaves none.
                       p.fmtSize = 0xFFFFFFF0u;
                       Bytes b = wavBytes(p);
                       b.resize(36);
                       return b;
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to read extension size from wave file."},
        HostileWav{"DataSizeLies",
                   []
                   {
                       WavParts p = pcm();
                       p.dataSize = 0xFFFFFFFFu;
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to load wave file; file is missing data."},
        HostileWav{"DataSizeOneTooMany",
                   []
                   {
                       WavParts p = pcm();
                       p.dataSize = 17;
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to load wave file; file is missing data."},
        HostileWav{"ChunkPastTheEnd",
                   []
                   {
                       WavParts p = pcm();
                       // The skip of 0x7FFFFFFF bytes goes past the end of the file.
                       p.middle = chunk("junk", 0x7FFFFFFFu);
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to load wave file; file appears to have no data."},
        // Read as signed, this size would step back onto its own header for ever.
        HostileWav{"ChunkPointingBack",
                   []
                   {
                       WavParts p = pcm();
                       // Read as unsigned, the size moves past the end, which gives "no data".
                       p.middle = chunk("loop", 0xFFFFFFF8u);
                       return wavBytes(p);
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to load wave file; file appears to have no data."},
        HostileWav{"OnlyChunksNoData",
                   []
                   {
                       // Keeps the header up to the end of fmt and adds only a LIST chunk.
                       Bytes b = wavBytes(pcm());
                       b.resize(36);
                       Bytes list = listChunk();
                       b.insert(b.end(), list.begin(), list.end());
                       return b;
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to load wave file; file appears to have no data."},
        HostileWav{"ChunkSizeCut",
                   []
                   {
                       Bytes b = wavBytes(pcm());
                       b.resize(36);
                       putText(b, "junk");
                       // One byte of the 4-byte size, so reading the size fails and the report
                       // names the id.
                       b.push_back(1);
                       return b;
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to read size of 'junk' chunk from wave file."},
        // The id is printed as text of its own, whatever bytes follow it.
        HostileWav{"ChunkIdWithZeroBytes",
                   []
                   {
                       Bytes b = wavBytes(pcm());
                       b.resize(36);
                       b.insert(b.end(), {'a', 'b', 0, 0});
                       return b;
                   },
                   "tessera::AudioBuffer::loadWav -- Failed to read size of 'ab' chunk from wave file."},
        HostileWav{"Mp3",
                   []
                   {
                       // Named t.wav but refused by its contents at the create level, with no wave
                       // report.
                       Bytes b;
                       putText(b, "ID3");
                       b.resize(64, 0);
                       return b;
                   },
                   "tessera::AudioBuffer::create -- Unsupported audio file: t.wav"}),
    [](const ::testing::TestParamInfo<HostileWav>& info) { return info.param.name; });

// --- Ogg Vorbis ---------------------------------------------------------------------------------

TEST(OggDecode, MonoGivesSixteenBitSamplesForEveryFrame)
{
    // Half a second at 22050 Hz; 16-bit mono gives 2 bytes per frame.
    const long frames = 11025;
    const Bytes ogg = encodeOgg(1, 22050, frames, [](long i, int) { return sine(i, 22050, 440.0f); });
    const Decoded decoded = decodeBytes(ogg, "m.ogg");
    ASSERT_TRUE(decoded.ok) << decoded.report();
    EXPECT_EQ(decoded.data.format, AL_FORMAT_MONO16);
    EXPECT_EQ(decoded.data.frequency, 22050);
    EXPECT_EQ(decoded.data.samples.size(), static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(decoded.data.vorbis);
    // A 440 Hz tone at half scale: loud, never clipped.
    const int16_t* samples = reinterpret_cast<const int16_t*>(decoded.data.samples.data());
    // For mono, the samples number exactly the frames. Half scale is about 16384, inside the
    // bounds checked.
    const int16_t peak = *std::max_element(samples, samples + frames);
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 20000);
}

TEST(OggDecode, StereoKeepsItsChannelsApart)
{
    const long frames = 8000;
    const Bytes ogg =
        encodeOgg(2, 44100, frames, [](long i, int channel) { return channel == 0 ? sine(i, 44100, 300.0f) : 0.0f; });
    const Decoded decoded = decodeBytes(ogg, "s.ogg");
    ASSERT_TRUE(decoded.ok) << decoded.report();
    EXPECT_EQ(decoded.data.format, AL_FORMAT_STEREO16);
    ASSERT_EQ(decoded.data.samples.size(), static_cast<size_t>(frames) * 4);
    const int16_t* samples = reinterpret_cast<const int16_t*>(decoded.data.samples.data());
    int left = 0, right = 0;
    // Samples are interleaved left then right; the 1500 bound on the right channel allows for a
    // little leakage from the codec.
    for (long i = 0; i < frames; ++i)
    {
        left = std::max(left, std::abs(samples[2 * i]));
        right = std::max(right, std::abs(samples[2 * i + 1]));
    }
    EXPECT_GT(left, 10000);
    EXPECT_LT(right, 1500);
}

// The Ogg pages of a file: where each starts and how long it is.
std::vector<std::pair<size_t, size_t>> oggPages(const Bytes& bytes)
{
    // Each Ogg page has a 27-byte header whose byte 26 counts the segments. The segment table that
    // follows gives the body length. The loop stops when fewer than 27 bytes remain.
    std::vector<std::pair<size_t, size_t>> pages;
    for (size_t at = 0; at + 27 <= bytes.size();)
    {
        const size_t segments = bytes[at + 26];
        size_t length = 27 + segments;
        for (size_t s = 0; s < segments; ++s)
            length += bytes[at + 27 + s];
        pages.emplace_back(at, length);
        at += length;
    }
    return pages;
}

// Sets the granule position of the last page (the total the file claims) and fixes its CRC.
Bytes withLastGranule(Bytes bytes, int64_t granule)
{
    // The granule position is the little-endian 64-bit field at bytes 6..13 of the page.
    // ogg_page_checksum_set recomputes the CRC over the header and body, so the edited page still
    // reads as valid.
    const auto page = oggPages(bytes).back();
    for (int i = 0; i < 8; ++i)
        bytes[page.first + 6 + i] = static_cast<unsigned char>((static_cast<uint64_t>(granule) >> (8 * i)) & 0xFF);
    const size_t headerLength = 27 + bytes[page.first + 26];
    ogg_page raw;
    raw.header = bytes.data() + page.first;
    raw.header_len = static_cast<long>(headerLength);
    raw.body = bytes.data() + page.first + headerLength;
    raw.body_len = static_cast<long>(page.second - headerLength);
    ogg_page_checksum_set(&raw);
    return bytes;
}

// A tone with noise, a second long: enough bits for more than one audio page, so that the
// last page's granule position is the file's total.
float noisyTone(long i, int)
{
    // A 1000 Hz tone plus values between 0 and 0.3 from an integer formula on i, so that the
    // encoder needs more bits.
    return sine(i, 44100, 1000.0f) + 0.3f * static_cast<float>(((i * 1103515245 + 12345) >> 8) % 1000) / 1000.0f;
}

TEST(OggDecode, AShortStreamEndsInSilenceNotInUninitialisedBytes)
{
    const long frames = 44100;
    const Bytes ogg = encodeOgg(1, 44100, frames, noisyTone);
    // Four pages or more, so the last page carries audio.
    ASSERT_GE(oggPages(ogg).size(), 4u);
    // Claims 3000 more frames than were encoded. The output is sized by the claim, 47100 frames of
    // 2 bytes.
    const long claimed = frames + 3000;
    const Decoded decoded = decodeBytes(withLastGranule(ogg, claimed), "short.ogg");
    ASSERT_TRUE(decoded.ok) << decoded.report();
    ASSERT_EQ(decoded.data.samples.size(), static_cast<size_t>(claimed) * 2);
    const int16_t* samples = reinterpret_cast<const int16_t*>(decoded.data.samples.data());
    // Past the encoder's last block (no page trims it now), nothing but silence.
    const long lastBlock = 2048;
    EXPECT_TRUE(std::all_of(samples + frames + lastBlock, samples + claimed, [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(std::any_of(samples, samples + frames, [](int16_t s) { return s != 0; }));
}

TEST(OggDecode, ATotalTheFileCannotHoldIsRefusedBeforeAllocating)
{
    const Bytes ogg = encodeOgg(2, 44100, 44100, noisyTone);
    ASSERT_GE(oggPages(ogg).size(), 4u);
    // Each claim is refused with its number in the report and no samples.
    for (int64_t claimed : {int64_t(1) << 40, int64_t(1) << 29, int64_t(ogg.size()) * 5000})
    {
        const Decoded decoded = decodeBytes(withLastGranule(ogg, claimed), "huge.ogg");
        EXPECT_FALSE(decoded.ok) << claimed;
        EXPECT_EQ(decoded.report(), "tessera::AudioBuffer::loadOgg -- Failed to read ogg file; it claims " +
                                        std::to_string(claimed) + " samples, more than it can hold.");
        EXPECT_TRUE(decoded.data.samples.empty());
    }
}

TEST(OggDecode, HostileFilesGiveTheLoadersReports)
{
    const Bytes ogg = encodeOgg(1, 8000, 4000, [](long i, int) { return sine(i, 8000, 200.0f); });
    const auto pages = oggPages(ogg);
    ASSERT_GE(pages.size(), 3u);

    // Cut after the second page, which leaves no audio to read.
    Bytes noAudio(ogg.begin(), ogg.begin() + static_cast<long>(pages[1].first + pages[1].second));
    EXPECT_EQ(decodeBytes(noAudio, "a.ogg").report(),
              "tessera::AudioBuffer::loadOgg -- Filed to read ogg file; unable to read any data.");

    Bytes garbage = ogg;
    // Keeps the first page's first 28 bytes and fills the rest with one byte value, so opening
    // fails.
    std::fill(garbage.begin() + 28, garbage.end(), 0x5A);
    EXPECT_EQ(decodeBytes(garbage, "b.ogg").report(), "tessera::AudioBuffer::loadOgg -- Failed to open ogg file.");

    // Only the "OggS" capture pattern and eight zero bytes.
    Bytes onlyCapture = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(decodeBytes(onlyCapture, "c.ogg").report(), "tessera::AudioBuffer::loadOgg -- Failed to open ogg file.");

    // A claim of 0 samples gives the same report as a file with no audio.
    EXPECT_EQ(decodeBytes(withLastGranule(ogg, 0), "d.ogg").report(),
              "tessera::AudioBuffer::loadOgg -- Filed to read ogg file; unable to read any data.");
}

} // namespace
