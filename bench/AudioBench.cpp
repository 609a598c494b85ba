// Decoding a 30-second stereo Ogg Vorbis file into an audio buffer, against the bare vorbisfile
// decode loop over the same file. Both run in every iteration, in alternating order, so that
// they see the same machine load; the counters give each one's thread CPU time and their ratio.
#include "audio/AudioBuffer.h"
#include "audio/AudioController.h"
#include "audio/OggEncoder.h"
#include "core/FileSystem.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

const long rate = 44100;
const long seconds = 30;

// A chord that moves, in both channels, so the encoder has real work and the decoder too.
float music(long frame, int channel)
{
    const float t = static_cast<float>(frame) / static_cast<float>(rate);
    const float base = channel == 0 ? 220.0f : 277.2f;
    const float wobble = 1.0f + 0.01f * std::sin(t * 0.7f);
    return 0.25f * std::sin(6.2831853f * base * wobble * t) + 0.15f * std::sin(6.2831853f * base * 1.5f * t) +
           0.1f * std::sin(6.2831853f * base * 2.01f * t + static_cast<float>(channel));
}

struct OggFile
{
    test::TempFolder folder;
    std::string name = "song.ogg";
    std::string fullPath;

    OggFile()
    {
        folder.writeBytes(name, test::encodeOgg(2, rate, rate * seconds, music, 0.4f));
        fullPath = getFullPath(name.c_str());
    }
};

// The plain decode loop an application would write around vorbisfile.
size_t vorbisfileDecode(const char* path)
{
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0)
        return 0;
    const vorbis_info* info = ov_info(&file, -1);
    std::vector<char> samples(static_cast<size_t>(ov_pcm_total(&file, -1) * info->channels * 2));
    size_t filled = 0;
    int section = 0;
    while (filled < samples.size())
    {
        const long got =
            ov_read(&file, samples.data() + filled, static_cast<int>(samples.size() - filled), 0, 2, 1, &section);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    ov_clear(&file);
    benchmark::DoNotOptimize(samples.data());
    return filled;
}

// Both decodes run on this thread: its CPU time leaves out whatever else the machine is doing.
double threadMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void OggDecodeEngineAgainstVorbisfile(benchmark::State& state)
{
    // OpenAL Soft's null driver: the buffer upload is part of the engine's work, without a sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    AudioController audio;
    audio.initialize();
    if (!audio.hasDevice())
    {
        state.SkipWithError("OpenAL opened no device (set ALSOFT_DRIVERS=null)");
        return;
    }
    const OggFile file;
    const OggFile* ogg = &file;

    std::vector<double> engine;
    std::vector<double> vorbisfile;
    bool engineFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const double start = threadMilliseconds();
            if ((turn == 0) == engineFirst)
            {
                // Released at once: the cache would otherwise hand back the decoded buffer.
                AudioBuffer* buffer = AudioBuffer::create(ogg->name.c_str());
                buffer->release();
                engine.push_back(threadMilliseconds() - start);
            }
            else
            {
                benchmark::DoNotOptimize(vorbisfileDecode(ogg->fullPath.c_str()));
                vorbisfile.push_back(threadMilliseconds() - start);
            }
        }
        engineFirst = !engineFirst;
    }
    // Medians: a shared machine stalls now and then, and a stall should not decide the ratio.
    const double engineMs = median(engine);
    const double vorbisfileMs = median(vorbisfile);
    state.counters["engine_ms"] = engineMs;
    state.counters["vorbisfile_ms"] = vorbisfileMs;
    state.counters["ratio"] = engineMs / vorbisfileMs;
    std::printf("30 s stereo Ogg, median thread CPU time per decode: engine %.2f ms, vorbisfile %.2f ms, "
                "ratio %.3f\n",
                engineMs, vorbisfileMs, engineMs / vorbisfileMs);
    audio.finalize();
}

BENCHMARK(OggDecodeEngineAgainstVorbisfile)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
