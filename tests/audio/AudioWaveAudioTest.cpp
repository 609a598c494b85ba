// OpenAL Soft rendering into a wave file, and a game without any sound device. Each runs in a
// child process of its own, since OpenAL reads its configuration once per process.
#include "audio/AudioFixture.h"
#include "foundation/Logger.h"
#include "scene/NodeCloneContext.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace tessera;
using namespace tessera::test;

namespace
{

const int outputRate = 22050;
// One period of a ramp, 147 samples long (150 Hz at the output rate): the whole sound.
const int period = 147;

Bytes rampPeriod()
{
    WavParts parts;
    parts.frequency = outputRate;
    for (int i = 0; i < period; ++i)
        put16(parts.samples, static_cast<unsigned>(static_cast<int16_t>(-12000 + i * 24000 / period)) & 0xFFFF);
    return wavBytes(parts);
}

// Child: plays the looping ramp through the wave backend for a while, then closes the device so
// the file is complete.
[[noreturn]] void renderLoop(const std::string& folder)
{
    const std::string out = folder + "/out.wav";
    const std::string conf = folder + "/alsoft.conf";
    {
        std::ofstream file(conf);
        file << "[general]\ndrivers=wave\nfrequency=" << outputRate
             << "\nchannels=mono\nsample-type=int16\ndither=false\n[wave]\nfile=" << out << "\n";
    }
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    RecordingGame game;
    if (game.run() != 0 || !game.getAudioController()->hasDevice())
    {
        std::fprintf(stderr, "no wave device\n");
        std::exit(1);
    }
    AudioSource* source = AudioSource::create("ramp.wav");
    source->setLooped(true);
    source->play();
    // Frames run as in the game, the controller sending the listener each time.
    for (int i = 0; i < 20; ++i)
    {
        game.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    source->stop();
    source->release();
    game.shutdown();
    std::exit(0);
}

std::vector<int16_t> readWaveSamples(const std::string& path, int* channels)
{
    std::ifstream file(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return samples;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size =
            bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (static_cast<uint32_t>(bytes[at + 7]) << 24);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0)
            *channels = bytes[at + 10] | (bytes[at + 11] << 8);
        if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            // The writer may not have fixed the size up: take what is there.
            const size_t end = std::min(bytes.size(), at + 8 + static_cast<size_t>(size));
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

TEST(AudioWaveOutput, ALoopingSourceIsHeardPeriodAfterPeriod)
{
    TempFolder folder("audio-wave");
    folder.writeBytes("ramp.wav", rampPeriod());
    EXPECT_EXIT(renderLoop(folder.path()), ::testing::ExitedWithCode(0), "");

    int channels = 0;
    const std::vector<int16_t> all = readWaveSamples(folder.path() + "/out.wav", &channels);
    ASSERT_GE(channels, 1);
    std::vector<int16_t> mono;
    for (size_t i = 0; i + channels <= all.size(); i += channels)
        mono.push_back(all[i]);

    // Past the start (OpenAL fades a new source in), at least twenty periods of sound. Before
    // it, at most the low bits of dither.
    size_t first = 0;
    while (first < mono.size() && std::abs(mono[first]) < 1000)
        ++first;
    const size_t start = first + 4 * period;
    const size_t checked = 20 * period;
    ASSERT_GE(mono.size(), start + checked + period) << "only " << mono.size() << " samples written";

    int peak = 0;
    int worst = 0;
    for (size_t i = start; i < start + checked; ++i)
    {
        peak = std::max(peak, std::abs(static_cast<int>(mono[i])));
        worst = std::max(worst, std::abs(mono[i] - mono[i + period]));
    }
    // The ramp is heard loudly, and each period repeats the one before: the one-period buffer
    // looped twenty times and more.
    EXPECT_GT(peak, 5000);
    EXPECT_LT(worst, peak / 50);
    // Within a period the ramp rises: it is the sound, not a constant.
    int rises = 0;
    for (size_t i = start; i < start + period; ++i)
        rises += mono[i + 1] > mono[i];
    EXPECT_GT(rises, period * 9 / 10);
}

[[noreturn]] void runWithoutDevice(const std::string& folder)
{
    // A driver list naming no driver that exists: OpenAL finds no device at all.
    setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
    (void)folder;
    LogCapture warnings;
    RecordingGame game;
    bool ok = game.run() == 0 && !game.getAudioController()->hasDevice();
    ok = ok && warnings.text().find("tessera::AudioController::initialize -- Unable to open OpenAL device.") !=
                   std::string::npos;
    // Everything the game does with sound goes on, silently.
    AudioSource* source = AudioSource::create("ramp.wav");
    source->setLooped(true);
    source->setGain(0.5f);
    source->play();
    game.frame();
    game.pause();
    game.resume();
    game.frame();
    source->stop();
    NodeCloneContext context;
    AudioSource* copy = source->clone(context);
    copy->release();
    source->release();
    game.shutdown();
    if (ok)
        std::fprintf(stderr, "silent game ran\n");
    else
        std::fprintf(stderr, "missing warning or device found: %s\n", warnings.text().c_str());
    std::exit(ok ? 0 : 1);
}

TEST(AudioWithoutDevice, TheGameWarnsOnceAndRunsSilent)
{
    TempFolder folder("audio-silent");
    folder.writeBytes("ramp.wav", rampPeriod());
    EXPECT_EXIT(runWithoutDevice(folder.path()), ::testing::ExitedWithCode(0), "silent game ran");
}

} // namespace
