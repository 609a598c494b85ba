#pragma once

#include "audio/AudioBuffer.h"
#include "audio/AudioController.h"
#include "audio/AudioSource.h"
#include "audio/OggEncoder.h"
#include "game/Game.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/** What the audio classes keep to themselves, for tests to look at. */
struct AudioProbe
{
    static ALuint buffer(const AudioBuffer* buffer) { return buffer->_alBuffer; }
    static const std::string& path(const AudioBuffer* buffer) { return buffer->_filePath; }
    static ALuint source(const AudioSource* source) { return source->_alSource; }
    static AudioBuffer* bufferOf(const AudioSource* source) { return source->_buffer; }
    static bool isInPlayingSet(const AudioController* controller, AudioSource* source)
    {
        return controller->_playingSources.count(source) != 0;
    }
    static size_t playingSetSize(const AudioController* controller) { return controller->_playingSources.size(); }
};

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& bytes, unsigned value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

inline void put32(Bytes& bytes, uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

inline void putText(Bytes& bytes, const char* text)
{
    for (; *text; ++text)
        bytes.push_back(static_cast<unsigned char>(*text));
}

/** The parts of a wave file; wavBytes joins them, each field as given (so they may lie). */
struct WavParts
{
    unsigned audioFormat = 1;
    unsigned channels = 1;
    uint32_t frequency = 8000;
    unsigned bits = 16;
    uint32_t fmtSize = 16;
    /** Chunks between "fmt " and "data", each written whole. */
    Bytes middle;
    Bytes samples;
    /** The data size written; the real sample count when negative. */
    long long dataSize = -1;
};

inline Bytes wavBytes(const WavParts& parts)
{
    Bytes bytes;
    putText(bytes, "RIFF");
    put32(bytes, 0); // never examined
    putText(bytes, "WAVE");
    putText(bytes, "fmt ");
    put32(bytes, parts.fmtSize);
    put16(bytes, parts.audioFormat);
    put16(bytes, parts.channels);
    put32(bytes, parts.frequency);
    const unsigned blockAlign = parts.channels * parts.bits / 8;
    put32(bytes, parts.frequency * blockAlign);
    put16(bytes, blockAlign);
    put16(bytes, parts.bits);
    // A lying size gets no padding: the sizes are what is tested.
    for (uint32_t i = 16; i < parts.fmtSize && parts.fmtSize < 4096; ++i)
        bytes.push_back(0);
    bytes.insert(bytes.end(), parts.middle.begin(), parts.middle.end());
    putText(bytes, "data");
    put32(bytes,
          parts.dataSize < 0 ? static_cast<uint32_t>(parts.samples.size()) : static_cast<uint32_t>(parts.dataSize));
    bytes.insert(bytes.end(), parts.samples.begin(), parts.samples.end());
    return bytes;
}

/** A LIST chunk such as editors write between "fmt " and "data". */
inline Bytes listChunk()
{
    Bytes bytes;
    putText(bytes, "LIST");
    put32(bytes, 12);
    putText(bytes, "INFOISFT");
    put32(bytes, 0);
    return bytes;
}

inline Bytes sampleBytes(size_t count, unsigned char first = 1)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(first + i * 7);
    return bytes;
}

/**
 * A running game whose audio controller has a device (OpenAL Soft's null driver in the test
 * runs). Without one the test fails: audio tests never skip.
 */
class AudioGameTest : public ::testing::Test
{
protected:
    TempFolder files;
    ControllableClock clock;
    RecordingGame game;

    void SetUp() override
    {
        ASSERT_EQ(game.run(), 0);
        ASSERT_NE(game.getAudioController(), nullptr);
        ASSERT_TRUE(game.getAudioController()->hasDevice())
            << "OpenAL opened no device; audio tests run with ALSOFT_DRIVERS=null";
    }

    void TearDown() override { game.shutdown(); }

    AudioController* controller() { return game.getAudioController(); }

    /** A short 16-bit mono wave file written below the resource folder. */
    std::string writeWav(const std::string& name, size_t samples = 800)
    {
        WavParts parts;
        parts.samples = sampleBytes(samples * 2);
        files.writeBytes(name, wavBytes(parts));
        return name;
    }
};

} // namespace test
} // namespace tessera
