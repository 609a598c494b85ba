// Parse throughput of the Properties reader on a large generated file, read from disk as the
// engine reads its assets.
#include "core/FileSystem.h"
#include "core/Properties.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using tessera::FileSystem;
using tessera::Properties;

namespace
{

/** Materials much like the game's, with comments, variables, nesting and some inheritance. */
std::string generateFile(int materials)
{
    std::string text = "// generated\n${shaders} = res/shaders\n";
    text += "material base\n{\n    renderState\n    {\n        cullFace = true\n        depthTest = true\n    }\n}\n";
    for (int i = 0; i < materials; ++i)
    {
        std::string id = std::to_string(i);
        text += "/* material " + id + "\n   with a block comment */\n";
        text += "material m" + id + (i % 10 == 0 ? " : base" : "") + "\n{\n";
        text += "    u_diffuseColor = 0." + id + ", 0.5, 0.25, 1.0\n";
        text += "    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX\n";
        text +=
            "    sampler u_diffuseTexture\n    {\n        path = res/textures/t" + id +
            ".png\n        mipmap = true\n        wrapS = REPEAT\n        minFilter = LINEAR_MIPMAP_LINEAR\n    }\n";
        text += "    technique\n    {\n        pass p" + id +
                "\n        {\n            vertexShader = ${shaders}/a.vert\n"
                "            fragmentShader = ${shaders}/a.frag\n            defines = LIGHTING;SPECULAR\n        }\n  "
                "  }\n}\n";
    }
    return text;
}

class GeneratedFile
{
public:
    explicit GeneratedFile(int materials)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessera-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        _folder = pattern;
        _path = _folder + "/generated.material";
        std::string text = generateFile(materials);
        _size = text.size();
        std::ofstream(_path, std::ios::binary) << text;
    }
    ~GeneratedFile() { std::filesystem::remove_all(_folder); }

    const std::string& path() const { return _path; }
    size_t size() const { return _size; }

private:
    std::string _folder;
    std::string _path;
    size_t _size = 0;
};

void BM_ParseLargeFile(benchmark::State& state)
{
    GeneratedFile file(static_cast<int>(state.range(0)));
    FileSystem::setResourcePath("");
    for (auto _ : state)
    {
        std::unique_ptr<Properties> properties(Properties::create(file.path().c_str()));
        benchmark::DoNotOptimize(properties.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
    state.counters["fileBytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ParseLargeFile)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadTypedValues(benchmark::State& state)
{
    GeneratedFile file(1000);
    FileSystem::setResourcePath("");
    std::unique_ptr<Properties> properties(Properties::create(file.path().c_str()));
    for (auto _ : state)
    {
        properties->rewind();
        while (Properties* material = properties->getNextNamespace())
        {
            benchmark::DoNotOptimize(material->getType("u_diffuseColor"));
            benchmark::DoNotOptimize(material->getString("u_worldViewProjectionMatrix"));
        }
    }
}
BENCHMARK(BM_ReadTypedValues);

} // namespace
