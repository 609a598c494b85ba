// Parse throughput of the Properties reader on a large generated file, read from disk as the
// engine reads its assets; and the same content as JSON through a DOM JSON parser, interleaved.
#include "Interleaved.h"
#include "core/FileSystem.h"
#include "core/Properties.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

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
    // The file opens with a ${shaders} variable and a base material; every tenth material (m0,
    // m10, …) inherits from base.
    std::string text = "// generated\n${shaders} = res/shaders\n";
    text += "material base\n{\n    renderState\n    {\n        cullFace = true\n        depthTest = true\n    }\n}\n";
    for (int i = 0; i < materials; ++i)
    {
        std::string id = std::to_string(i);
        text += "/* material " + id + "\n   with a block comment */\n";
        text += "material m" + id + (i % 10 == 0 ? " : base" : "") + "\n{\n";
        // Prefixing the id with "0." gives each material a distinct first component; for example
        // id 123 gives 0.123.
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

/** The same materials as JSON: a namespace is an object under "name id", every value a string. */
std::string generateJson(int materials)
{
    // JSON has neither comments nor variables, so the JSON form omits the comments, writes the
    // shader paths already expanded and carries no inheritance marker.
    std::string text = "{\n\"material base\": {\n  \"renderState\": {\"cullFace\": \"true\", \"depthTest\": "
                       "\"true\"}\n}";
    for (int i = 0; i < materials; ++i)
    {
        std::string id = std::to_string(i);
        // Each material entry starts with a comma, because the base object is already the first
        // member.
        text += ",\n\"material m" + id + "\": {\n";
        text += "  \"u_diffuseColor\": \"0." + id + ", 0.5, 0.25, 1.0\",\n";
        text += "  \"u_worldViewProjectionMatrix\": \"WORLD_VIEW_PROJECTION_MATRIX\",\n";
        text += "  \"sampler u_diffuseTexture\": {\n    \"path\": \"res/textures/t" + id +
                ".png\",\n    \"mipmap\": \"true\",\n    \"wrapS\": \"REPEAT\",\n    \"minFilter\": "
                "\"LINEAR_MIPMAP_LINEAR\"\n  },\n";
        text += "  \"technique\": {\n    \"pass p" + id +
                "\": {\n      \"vertexShader\": \"res/shaders/a.vert\",\n      \"fragmentShader\": "
                "\"res/shaders/a.frag\",\n      \"defines\": \"LIGHTING;SPECULAR\"\n    }\n  }\n}";
    }
    // Closes the outer object that the opening brace of the base entry began.
    return text + "\n}\n";
}

class GeneratedFile
{
public:
    explicit GeneratedFile(int materials, bool json = false)
    {
        // mkdtemp replaces the XXXXXX in place, which is why it needs the string's writable
        // buffer; if the folder cannot be made, the program aborts.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessera-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        _folder = pattern;
        _path = _folder + (json ? "/generated.json" : "/generated.material");
        std::string text = json ? generateJson(materials) : generateFile(materials);
        // The recorded size is the number of bytes written, used for the throughput and counters.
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
    // The resource path is cleared before the absolute temporary paths are opened.
    FileSystem::setResourcePath("");
    for (auto _ : state)
    {
        // Each iteration creates a new Properties, and the unique_ptr deletes it within the same
        // iteration, so teardown is timed too.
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
    // The file is parsed once, outside the loop, so only the lookups are timed.
    std::unique_ptr<Properties> properties(Properties::create(file.path().c_str()));
    for (auto _ : state)
    {
        // Rewinding restarts the namespace iteration, so every pass walks all materials again
        // instead of finding the iterator already at its end.
        properties->rewind();
        while (Properties* material = properties->getNextNamespace())
        {
            benchmark::DoNotOptimize(material->getType("u_diffuseColor"));
            benchmark::DoNotOptimize(material->getString("u_worldViewProjectionMatrix"));
        }
    }
}
BENCHMARK(BM_ReadTypedValues);

/** Both files read from disk whole, as each parser's users would read them. */
void ParseAgainstJsonDom(benchmark::State& state)
{
    const int materials = static_cast<int>(state.range(0));
    GeneratedFile file(materials);
    GeneratedFile json(materials, true);
    FileSystem::setResourcePath("");
    // The second argument selects the JSON parser: 0 for rapidjson, 1 for nlohmann.
    const int jsonParser = static_cast<int>(state.range(1));
    bench::interleave(
        state, jsonParser == 0 ? "Properties against rapidjson" : "Properties against nlohmann",
        [&]
        {
            std::unique_ptr<Properties> properties(Properties::create(file.path().c_str()));
            benchmark::DoNotOptimize(properties.get());
        },
        [&]
        {
            // Reading the file is inside the timed lambda, matching Properties::create, which
            // reads its own file.
            std::string text;
            FileSystem::readFile(json.path().c_str(), FileSystem::MAX_TEXT_FILE_SIZE, text);
            if (jsonParser == 0)
            {
                rapidjson::Document document;
                document.Parse(text.c_str(), text.size());
                benchmark::DoNotOptimize(document.IsObject());
            }
            else
            {
                nlohmann::json document = nlohmann::json::parse(text);
                benchmark::DoNotOptimize(document.is_object());
            }
        });
    state.counters["fileBytes"] = static_cast<double>(file.size());
    state.counters["jsonBytes"] = static_cast<double>(json.size());
}
// Both runs use 2,000 materials, one for each JSON parser, with a fixed count of 60 iterations.
BENCHMARK(ParseAgainstJsonDom)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
