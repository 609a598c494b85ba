#include "graphics/MaterialFile.h"

#include "foundation/Logger.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const MATERIAL_LOAD_PASS_REPORTER = "tessera::Material::loadPass";
const char* const MATERIAL_LOAD_TECHNIQUE_REPORTER = "tessera::Material::loadTechnique";
const char* const MATERIAL_CREATE_REPORTER = "tessera::Material::create";

const char* const LOAD_REPORTER = "tessera::Material::loadRenderState";

bool fail(MaterialFile::Error* error, const char* reporter, std::string message)
{
    if (error)
    {
        error->reporter = reporter;
        error->message = std::move(message);
    }
    return false;
}

std::string quoted(const char* pattern, const std::string& value)
{
    std::string text(pattern);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

/**
 * Exactly `count` comma-separated floats, blanks allowed around each. Values that are not all
 * numbers are skipped silently by the loader, so this reports nothing.
 */
bool parseFloats(const char* text, float* out, size_t count)
{
    const char* p = text;
    for (size_t i = 0; i < count; ++i)
    {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        if (end == p)
            return false;
        p = end;
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (i + 1 < count)
        {
            if (*p != ',')
                return false;
            ++p;
        }
    }
    return *p == '\0';
}

bool isShaderKey(const char* name)
{
    return std::strcmp(name, "vertexShader") == 0 || std::strcmp(name, "fragmentShader") == 0 ||
           std::strcmp(name, "defines") == 0;
}

void readParameters(Properties* space, MaterialFile::Level& level)
{
    space->rewind();
    while (const char* name = space->getNextProperty())
    {
        if (isShaderKey(name))
            continue;
        MaterialFile::Parameter parameter;
        parameter.name = name;
        parameter.type = space->getType();
        const char* value = space->getString();
        float m[16];
        switch (parameter.type)
        {
        case Properties::NUMBER:
            parameter.number = std::strtof(value, nullptr);
            break;
        case Properties::VECTOR2:
        case Properties::VECTOR3:
        case Properties::VECTOR4:
        {
            const size_t count = static_cast<size_t>(parameter.type - Properties::VECTOR2) + 2;
            float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (!parseFloats(value, v, count))
                continue;
            parameter.vector = Vector4(v[0], v[1], v[2], v[3]);
            break;
        }
        case Properties::MATRIX:
            if (!parseFloats(value, m, 16))
                continue;
            parameter.matrix = Matrix(m);
            break;
        default:
            parameter.type = Properties::STRING;
            parameter.autoBinding = value ? value : "";
            break;
        }
        level.parameters.push_back(std::move(parameter));
    }
}

bool readSampler(Properties* space, MaterialFile::Level& level, MaterialFile::Error* error)
{
    MaterialFile::Sampler sampler;
    sampler.uniform = space->getId();
    if (sampler.uniform.empty())
        return fail(error, LOAD_REPORTER, "Texture sampler is missing required uniform name.");
    if (!space->getPath("path", &sampler.path))
        return fail(error, LOAD_REPORTER,
                    quoted("Texture sampler '%s' is missing required image file path.", sampler.uniform));
    const char* mipmap = space->getString("mipmap");
    sampler.mipmap = mipmap && std::strcmp(mipmap, "true") == 0;
    if (!parseTextureWrapMode(space->getString("wrapS"), &sampler.wrapS, error) ||
        !parseTextureWrapMode(space->getString("wrapT"), &sampler.wrapT, error) ||
        !parseTextureFilterMode(space->getString("minFilter"), &sampler.minFilter, error) ||
        !parseTextureFilterMode(space->getString("magFilter"), &sampler.magFilter, error))
        return false;
    level.samplers.push_back(std::move(sampler));
    return true;
}

bool readStates(Properties* space, MaterialFile::Level& level, MaterialFile::Error* error)
{
    // A scratch block checks each pair exactly as the loaded block will take it.
    struct Scratch
    {
        RenderState::StateBlock* block = RenderState::StateBlock::create();
        ~Scratch() { block->release(); }
    } scratch;
    space->rewind();
    while (const char* name = space->getNextProperty())
    {
        const char* value = space->getString();
        std::string reporter;
        std::string message;
        if (!scratch.block->trySetState(name, value, &reporter, &message))
            return fail(error, reporter.c_str(), message);
        level.states.emplace_back(name, value ? value : "");
    }
    return true;
}

bool readLevel(Properties* space, MaterialFile::Level& level, MaterialFile::Error* error)
{
    readParameters(space, level);
    space->rewind();
    while (Properties* child = space->getNextNamespace())
    {
        const char* name = child->getNamespace();
        if (std::strcmp(name, "sampler") == 0)
        {
            if (!readSampler(child, level, error))
                return false;
        }
        else if (std::strcmp(name, "renderState") == 0)
        {
            if (!readStates(child, level, error))
                return false;
        }
    }
    space->rewind();
    return true;
}

bool readPass(Properties* space, MaterialFile::Technique& technique, MaterialFile::Error* error)
{
    MaterialFile::Pass pass;
    pass.id = space->getId();
    const char* vertexShader = space->getString("vertexShader");
    const char* fragmentShader = space->getString("fragmentShader");
    const char* defines = space->getString("defines");
    if (!vertexShader || !fragmentShader)
        return fail(error, MATERIAL_LOAD_PASS_REPORTER,
                    quoted("Pass '%s' is missing its vertexShader or fragmentShader.", pass.id) +
                        quoted(" (technique '%s')", technique.id));
    pass.vertexShader = vertexShader;
    pass.fragmentShader = fragmentShader;
    pass.defines = defines ? defines : "";
    if (!readLevel(space, pass.level, error))
        return false;
    technique.passes.push_back(std::move(pass));
    return true;
}

bool readTechnique(Properties* space, MaterialFile& file, MaterialFile::Error* error)
{
    MaterialFile::Technique technique;
    technique.id = space->getId();
    if (!readLevel(space, technique.level, error))
        return false;
    space->rewind();
    while (Properties* child = space->getNextNamespace())
        if (std::strcmp(child->getNamespace(), "pass") == 0 && !readPass(child, technique, error))
            return false;
    space->rewind();
    if (technique.passes.empty())
        Logger::report(Logger::LEVEL_WARN, MATERIAL_LOAD_TECHNIQUE_REPORTER,
                       "Technique '%s' has no passes; it draws nothing.", technique.id.c_str());
    file.techniques.push_back(std::move(technique));
    return true;
}

} // namespace

bool parseTextureWrapMode(const char* text, Texture::Wrap* mode, MaterialFile::Error* error)
{
    const char* const reporter = "tessera::parseTextureWrapMode";
    if (!text || !*text)
        return fail(error, reporter, "Texture wrap mode string must be non-null and non-empty.");
    if (std::strcmp(text, "REPEAT") == 0)
        *mode = Texture::REPEAT;
    else if (std::strcmp(text, "CLAMP") == 0)
        *mode = Texture::CLAMP;
    else
        return fail(error, reporter, quoted("Unsupported texture wrap mode string ('%s').", text));
    return true;
}

bool parseTextureFilterMode(const char* text, Texture::Filter* mode, MaterialFile::Error* error)
{
    const char* const reporter = "tessera::parseTextureFilterMode";
    if (!text || !*text)
        return fail(error, reporter, "Texture filter mode string must be non-null and non-empty.");
    static const struct
    {
        const char* name;
        Texture::Filter filter;
    } filters[] = {
        {"NEAREST", Texture::NEAREST},
        {"LINEAR", Texture::LINEAR},
        {"NEAREST_MIPMAP_NEAREST", Texture::NEAREST_MIPMAP_NEAREST},
        {"LINEAR_MIPMAP_NEAREST", Texture::LINEAR_MIPMAP_NEAREST},
        {"NEAREST_MIPMAP_LINEAR", Texture::NEAREST_MIPMAP_LINEAR},
        {"LINEAR_MIPMAP_LINEAR", Texture::LINEAR_MIPMAP_LINEAR},
    };
    for (const auto& entry : filters)
        if (std::strcmp(text, entry.name) == 0)
        {
            *mode = entry.filter;
            return true;
        }
    return fail(error, reporter, quoted("Unsupported texture filter mode string ('%s').", text));
}

bool MaterialFile::read(Properties* material, MaterialFile* file, Error* error)
{
    if (!material || std::strcmp(material->getNamespace(), "material") != 0)
        return fail(error, MATERIAL_CREATE_REPORTER,
                    "Properties object must be non-null and have namespace equal to 'material'.");
    if (!readLevel(material, file->level, error))
        return false;
    material->rewind();
    while (Properties* child = material->getNextNamespace())
        if (std::strcmp(child->getNamespace(), "technique") == 0 && !readTechnique(child, *file, error))
            return false;
    material->rewind();
    if (file->techniques.empty())
        Logger::report(Logger::LEVEL_WARN, MATERIAL_CREATE_REPORTER, "Material '%s' has no techniques.",
                       material->getId());
    return true;
}

} // namespace tessera
