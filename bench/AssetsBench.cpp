// Bundle loading in MB/s, each against its natural floor: a bare read of the same file into
// memory, timed in the same iteration right after the load (both from the page cache), and
// the ratio of the two printed as "load/read".
//   MeshData: one mesh of 512k vertices and a part of 3M 32-bit indices (about 18 MB), read
//             as collision-mesh data (every index checked against the vertex count).
//   Scene:    4096 nodes with cameras and lights and an animation of 4096 channels of 64 keys.
#include "assets/Bundle.h"
#include "bundle/BundleWriter.h"
#include "core/FileSystem.h"
#include "scene/Scene.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tessera;
namespace b = tessera::bundle;

namespace
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The floor: the whole file into memory with the C library, as the bundle's stream reads it.
size_t bareRead(const std::string& path, std::vector<unsigned char>* buffer)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    const size_t got = std::fread(buffer->data(), 1, buffer->size(), file);
    std::fclose(file);
    return got;
}

template <class Load>
void measure(benchmark::State& state, const test::TempFolder& folder, const std::string& name,
             const std::vector<std::uint8_t>& bytes, Load load)
{
    folder.writeBytes(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    const std::string path = folder.path() + "/" + name;
    std::vector<unsigned char> buffer(bytes.size());
    double loadTime = 0.0;
    double readTime = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        load();
        const Clock::time_point loaded = Clock::now();
        benchmark::DoNotOptimize(bareRead(path, &buffer));
        const Clock::time_point read = Clock::now();
        loadTime += seconds(start, loaded);
        readTime += seconds(loaded, read);
        state.SetIterationTime(seconds(start, loaded));
    }
    const double megabytes = static_cast<double>(bytes.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["load MB/s"] = megabytes / loadTime;
    state.counters["read MB/s"] = megabytes / readTime;
    state.counters["load/read"] = readTime / loadTime;
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}

void MeshData(benchmark::State& state)
{
    test::TempFolder folder;
    b::Mesh mesh;
    mesh.format = {{b::POSITION, 3}};
    const std::uint32_t vertices = 512 * 1024;
    mesh.vertices.resize(vertices * 3);
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i)
        mesh.vertices[i] = static_cast<float>(i % 1000);
    mesh.computeBounds();
    b::MeshPart part;
    part.indexFormat = b::INDEX32;
    part.indices.resize(3 * 1024 * 1024);
    for (std::uint32_t i = 0; i < part.indices.size(); ++i)
        part.indices[i] = (i * 7919u) % vertices;
    mesh.parts.push_back(part);
    b::BundleWriter writer;
    writer.addMesh("big", mesh);
    measure(state, folder, "mesh.qmf", writer.bytes(), [] { delete Bundle::readMeshData("mesh.qmf#big"); });
}

void SceneLoad(benchmark::State& state)
{
    test::TempFolder folder;
    b::Scene scene;
    b::Animation animation;
    animation.id = "all";
    for (int i = 0; i < 4096; ++i)
    {
        b::Node node;
        node.id = "n" + std::to_string(i);
        node.transform = b::translationMatrix(static_cast<float>(i), 0, 0);
        node.camera.type = i % 2 ? b::CAMERA_PERSPECTIVE : b::CAMERA_NONE;
        node.light.type = i % 3 ? b::LIGHT_POINT : b::LIGHT_NONE;
        node.light.range = 2.0f;
        scene.nodes.push_back(node);
        b::AnimationChannel channel;
        channel.target = node.id;
        channel.targetProperty = 9; // translate
        for (std::uint32_t k = 0; k < 64; ++k)
        {
            channel.keyTimes.push_back(k * 10);
            channel.keyValues.insert(channel.keyValues.end(), {1.0f * k, 2.0f, 3.0f});
        }
        animation.channels.push_back(channel);
    }
    b::BundleWriter writer;
    writer.addScene("scene", scene);
    writer.addAnimations("animations", {animation});
    measure(state, folder, "scene.qmf", writer.bytes(),
            []
            {
                Bundle* bundle = Bundle::create("scene.qmf");
                bundle->loadScene()->release();
                bundle->release();
            });
}

} // namespace

BENCHMARK(MeshData)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SceneLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
