/*
 * Reads a "material" Properties namespace into a MaterialFile tree and checks it without any GL
 * work. The material level is read first, then each "technique" child, then each "pass" child of
 * that technique. Every level goes through readLevel, which gathers plain properties as parameters
 * and the "sampler" and "renderState" child namespaces. Any refusal goes through LoadError::fail
 * and returns false up the chain, which stops the whole read. A technique without passes or a
 * material without techniques is only warned about through Logger. Each namespace keeps its own
 * iteration cursor, so every walk starts with rewind and ends with one, leaving the next walk free
 * to start from the top.
 */
#include "graphics/MaterialFile.h"

#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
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

// Sampler and render-state reports at every level go under this single name, whether the namespace
// belongs to the material, a technique or a pass.
const char* const LOAD_REPORTER = "tessera::Material::loadRenderState";

/**
 * Exactly `count` comma-separated floats, blanks allowed around each. Values that are not all
 * numbers are skipped silently by the loader, so this reports nothing.
 */
bool parseFloats(const char* text, float* out, size_t count)
{
    // Worked example with count 3. For "1, 2 ,3", strtof reads 1 and stops at ','. The comma is
    // consumed, and strtof skips the leading blank before 2 itself. The blank after 2 is skipped
    // by the loop, the comma is consumed, 3 ends at '\0', and the result is true.
    const char* p = text;
    for (size_t i = 0; i < count; ++i)
    {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        // No digits at this position, so there are too few values. For example, "1,2" with count 3
        // fails on the third read.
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
    // Trailing text makes the parse fail. For example, "1,2,3,4" with count 3 stops at ",4".
    return *p == '\0';
}

// These keys belong to a pass and are read by readPass. readParameters drops them at every level,
// including the material and technique levels.
bool isShaderKey(const char* name)
{
    return std::strcmp(name, "vertexShader") == 0 || std::strcmp(name, "fragmentShader") == 0 ||
           std::strcmp(name, "defines") == 0;
}

void readParameters(Properties* space, MaterialFile::Level& level)
{
    // The cursor may have been moved by an earlier walk over this namespace.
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
            // The number is not checked. strtof gives 0 for text with no leading number, and
            // "1.5abc" gives 1.5.
            parameter.number = std::strtof(value, nullptr);
            break;
        case Properties::VECTOR2:
        case Properties::VECTOR3:
        case Properties::VECTOR4:
        {
            // This relies on VECTOR2, VECTOR3 and VECTOR4 being consecutive in that order. VECTOR3
            // gives 1 + 2 = 3 floats. The unused components stay 0, so "1,2" becomes (1, 2, 0, 0).
            const size_t count = static_cast<size_t>(parameter.type - Properties::VECTOR2) + 2;
            float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // This continue applies to the while loop. The parameter is never pushed, so a
            // malformed vector silently disappears.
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
            // Every other type is kept as text naming an automatic binding. A null value is stored
            // as an empty string.
            parameter.type = Properties::STRING;
            parameter.autoBinding = value ? value : "";
            break;
        }
        level.parameters.push_back(std::move(parameter));
    }
}

bool readSampler(Properties* space, MaterialFile::Level& level, LoadError* error)
{
    MaterialFile::Sampler sampler;
    // The namespace id is the uniform name, as in "sampler u_diffuse".
    sampler.uniform = space->getId();
    if (sampler.uniform.empty())
        return LoadError::fail(error, LOAD_REPORTER, "Texture sampler is missing required uniform name.");
    if (!space->getPath("path", &sampler.path))
        return LoadError::fail(error, LOAD_REPORTER, "Texture sampler '%s' is missing required image file path.",
                               sampler.uniform.c_str());
    const char* mipmap = space->getString("mipmap");
    // Only the exact text "true" turns mipmaps on. "TRUE", "1" or a missing key all give false.
    sampler.mipmap = mipmap && std::strcmp(mipmap, "true") == 0;
    // All four keys are required. A missing key reads as null, which both parse functions refuse,
    // so the struct defaults are never kept. The first failure stops the read, with its report
    // already written by the parse function.
    if (!parseTextureWrapMode(space->getString("wrapS"), &sampler.wrapS, error) ||
        !parseTextureWrapMode(space->getString("wrapT"), &sampler.wrapT, error) ||
        !parseTextureFilterMode(space->getString("minFilter"), &sampler.minFilter, error) ||
        !parseTextureFilterMode(space->getString("magFilter"), &sampler.magFilter, error))
        return false;
    level.samplers.push_back(std::move(sampler));
    return true;
}

bool readStates(Properties* space, MaterialFile::Level& level, LoadError* error)
{
    // A scratch block checks each pair exactly as the loaded block will take it.
    RefPtr<RenderState::StateBlock> scratch = adoptRef(RenderState::StateBlock::create());
    space->rewind();
    while (const char* name = space->getNextProperty())
    {
        const char* value = space->getString();
        std::string reporter;
        std::string message;
        // On refusal, trySetState fills in its own reporter and message. The load error then
        // carries those, not LOAD_REPORTER.
        if (!scratch->trySetState(name, value, &reporter, &message))
            return LoadError::fail(error, reporter.c_str(), "%s", message.c_str());
        // A null value passed the check and is stored as an empty string.
        level.states.emplace_back(name, value ? value : "");
    }
    return true;
}

bool readLevel(Properties* space, MaterialFile::Level& level, LoadError* error)
{
    // Parameters come from plain properties, and the walk below covers only child namespaces.
    // Children other than "sampler" and "renderState" are skipped here, which leaves "technique"
    // and "pass" to the callers.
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
    // The caller walks this same namespace again for its own children.
    space->rewind();
    return true;
}

bool readPass(Properties* space, MaterialFile::Technique& technique, LoadError* error)
{
    MaterialFile::Pass pass;
    pass.id = space->getId();
    const char* vertexShader = space->getString("vertexShader");
    const char* fragmentShader = space->getString("fragmentShader");
    const char* defines = space->getString("defines");
    // Both shader paths are required. The report names the technique, which has not been pushed
    // yet but already holds its id.
    if (!vertexShader || !fragmentShader)
        return LoadError::fail(error, MATERIAL_LOAD_PASS_REPORTER,
                               "Pass '%s' is missing its vertexShader or fragmentShader. (technique '%s')",
                               pass.id.c_str(), technique.id.c_str());
    pass.vertexShader = vertexShader;
    pass.fragmentShader = fragmentShader;
    // Defines are optional and default to an empty string.
    pass.defines = defines ? defines : "";
    if (!readLevel(space, pass.level, error))
        return false;
    technique.passes.push_back(std::move(pass));
    return true;
}

bool readTechnique(Properties* space, MaterialFile& file, LoadError* error)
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
    // An empty technique is still kept, so technique indices follow the file.
    if (technique.passes.empty())
        Logger::report(Logger::LEVEL_WARN, MATERIAL_LOAD_TECHNIQUE_REPORTER,
                       "Technique '%s' has no passes; it draws nothing.", technique.id.c_str());
    file.techniques.push_back(std::move(technique));
    return true;
}

} // namespace

bool parseTextureWrapMode(const char* text, Texture::Wrap* mode, LoadError* error)
{
    const char* const reporter = "tessera::parseTextureWrapMode";
    // A null value covers a key missing from the file.
    if (!text || !*text)
        return LoadError::fail(error, reporter, "Texture wrap mode string must be non-null and non-empty.");
    if (std::strcmp(text, "REPEAT") == 0)
        *mode = Texture::REPEAT;
    else if (std::strcmp(text, "CLAMP") == 0)
        *mode = Texture::CLAMP;
    else
        return LoadError::fail(error, reporter, "Unsupported texture wrap mode string ('%s').", text);
    return true;
}

bool parseTextureFilterMode(const char* text, Texture::Filter* mode, LoadError* error)
{
    const char* const reporter = "tessera::parseTextureFilterMode";
    if (!text || !*text)
        return LoadError::fail(error, reporter, "Texture filter mode string must be non-null and non-empty.");
    // Names are matched exactly and case-sensitively against these six entries.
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
    return LoadError::fail(error, reporter, "Unsupported texture filter mode string ('%s').", text);
}

bool MaterialFile::read(Properties* material, MaterialFile* file, LoadError* error)
{
    // The check runs before anything else is read. Material-level errors use the create reporter,
    // as creating from a wrong namespace is fatal.
    if (!material || std::strcmp(material->getNamespace(), "material") != 0)
        return LoadError::fail(error, MATERIAL_CREATE_REPORTER,
                               "Properties object must be non-null and have namespace equal to 'material'.");
    // The material's own parameters, samplers and states come before any technique.
    if (!readLevel(material, file->level, error))
        return false;
    material->rewind();
    while (Properties* child = material->getNextNamespace())
        if (std::strcmp(child->getNamespace(), "technique") == 0 && !readTechnique(child, *file, error))
            return false;
    material->rewind();
    // A material with no techniques still reads successfully, and only this warning marks it.
    if (file->techniques.empty())
        Logger::report(Logger::LEVEL_WARN, MATERIAL_CREATE_REPORTER, "Material '%s' has no techniques.",
                       material->getId());
    return true;
}

} // namespace tessera
