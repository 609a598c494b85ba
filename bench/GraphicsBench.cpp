// Decoding cost of the image and texture-file readers on pictures of a texture's usual size.
#include "foundation/LoadError.h"
#include "graphics/ImageFiles.h"
#include "graphics/PngReader.h"
#include "graphics/TextureFile.h"

#include <benchmark/benchmark.h>

using namespace imagefiles;

namespace
{

// Times readPng on a PNG already in memory, so no file reading is counted; the argument is the
// picture's side in pixels.
void decodePng(benchmark::State& state)
{
    PngSpec spec;
    spec.width = spec.height = static_cast<unsigned>(state.range(0));
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Four bytes per pixel for the RGBA colour type: at side 512 that is 512 * 512 * 4 = 1,048,576
    // bytes.
    spec.pixels = pattern(size_t(spec.width) * spec.height * 4);
    // Encoded once before the loop, so only decoding is timed.
    const Bytes file = png(spec);
    for (auto _ : state)
    {
        // A fresh picture and error string each iteration, so every decode fills empty output.
        tessera::PngPicture picture;
        std::string error;
        benchmark::DoNotOptimize(tessera::readPng(file.data(), file.size(), "bench.png", picture, error));
    }
    // Counted in decoded pixel bytes, not compressed file bytes, so throughput compares across
    // sizes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * spec.width * spec.height * 4);
}
BENCHMARK(decodePng)->Arg(64)->Arg(512);

void readMipmappedDds(benchmark::State& state)
{
    DdsSpec spec;
    spec.width = spec.height = 1024;
    spec.fourCC = "DXT5";
    // Eleven levels take 1024 down to 1 by halving: 1024, 512, …, 2, 1.
    spec.levels = 11;
    spec.levelsValid = true;
    spec.payload = 1400000;
    const Bytes file = dds(spec);
    for (auto _ : state)
    {
        tessera::TextureFile texture;
        tessera::LoadError error;
        benchmark::DoNotOptimize(tessera::readDds(file.data(), file.size(), "bench.dds", &texture, &error));
    }
}
BENCHMARK(readMipmappedDds);

void reorderBgraDds(benchmark::State& state)
{
    // A 512 by 512 uncompressed file of 32-bit pixels with one mask per channel.
    const Bytes file = dds(ddsUncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 512, 512));
    for (auto _ : state)
    {
        tessera::TextureFile texture;
        tessera::LoadError error;
        benchmark::DoNotOptimize(tessera::readDds(file.data(), file.size(), "bench.dds", &texture, &error));
    }
}
BENCHMARK(reorderBgraDds);

} // namespace
