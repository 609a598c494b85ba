/*
 * Prepares shader source text: shaderDefineBlock turns ';'-separated defines into #define lines,
 * and replaceIncludes inlines quoted include files recursively through expandIncludes. One
 * Expansion, holding the output string and a running count of included files, is passed through
 * the whole recursion, so the file cap and the size cap checked in append bound the entire
 * expansion, not one level. Errors land in a LoadError, which the three-argument overload reports.
 */
#include "graphics/ShaderSource.h"

#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tessera
{

namespace
{

const char* const INCLUDE_REPORTER = "tessera::replaceIncludes";

// No real shader nests includes this deep; reaching it means a file includes itself, directly
// or through others, and would otherwise recurse until the stack runs out.
const int MAX_INCLUDE_DEPTH = 32;

// Without include guards a file may be read again and again: a few files that each include the
// next twice expand exponentially. The work and the text of one expansion are capped.
const int MAX_INCLUDED_FILES = 4096;
const size_t MAX_EXPANDED_SIZE = FileSystem::MAX_TEXT_FILE_SIZE;

/** One expansion's output and what it has spent so far. */
struct Expansion
{
    // Refers to the caller's string, so output is appended after what it already holds, and those
    // bytes count toward the size cap.
    std::string& out;
    int includedFiles;
};

bool append(Expansion& expansion, const std::string& filePath, const std::string& text, size_t from, size_t count,
            LoadError* error)
{
    count = std::min(count, text.size() - from);
    // The room left is written so that it cannot wrap below zero when out already holds more than
    // the cap.
    if (count > MAX_EXPANDED_SIZE - std::min(MAX_EXPANDED_SIZE, expansion.out.size()))
        return LoadError::fail(error, INCLUDE_REPORTER,
                               "Compile failed for shader '%s': includes expand to more than %zu bytes.",
                               filePath.c_str(), MAX_EXPANDED_SIZE);
    expansion.out.append(text, from, count);
    return true;
}

bool expandIncludes(const std::string& filePath, const char* source, Expansion& expansion, int depth, LoadError* error)
{
    if (!source || !*source)
        return true;
    if (depth > MAX_INCLUDE_DEPTH)
        return LoadError::fail(error, INCLUDE_REPORTER,
                               "Compile failed for shader '%s': includes nested more than %d deep (an include cycle).",
                               filePath.c_str(), MAX_INCLUDE_DEPTH);

    const std::string text(source);
    const size_t slash = filePath.find_last_of('/');
    // Keeps the trailing slash: "res/shaders/a.frag" gives "res/shaders/", and a bare file name
    // gives no folder.
    const std::string folder = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t include = text.find("#include", pos == 0 ? 0 : pos + 1);
        if (include == std::string::npos)
            break;
        if (!append(expansion, filePath, text, pos, include - pos, error))
            return false;
        // The path is the next quoted string after the directive, found even if it lies on a later
        // line.
        const size_t open = text.find('"', include);
        if (open == std::string::npos)
            return LoadError::fail(error, INCLUDE_REPORTER, "Compile failed for shader '%s' missing leading \".",
                                   filePath.c_str());
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            return LoadError::fail(error, INCLUDE_REPORTER, "Compile failed for shader '%s' missing trailing \".",
                                   filePath.c_str());

        // Counted before the read, so a file that fails to read still counts.
        if (++expansion.includedFiles > MAX_INCLUDED_FILES)
            return LoadError::fail(error, INCLUDE_REPORTER,
                                   "Compile failed for shader '%s': more than %d files included.", filePath.c_str(),
                                   MAX_INCLUDED_FILES);
        const std::string includePath = folder + text.substr(open + 1, close - open - 1);
        std::string included;
        // A failed read or nested expansion leaves its report in error; whatever was already
        // appended stays in out.
        if (!FileSystem::readAllInto(includePath.c_str(), &included, error) ||
            !expandIncludes(includePath, included.c_str(), expansion, depth + 1, error))
            return false;
        // Scanning resumes after the closing quote; the rest of that line is copied as plain text.
        pos = close + 1;
    }
    if (pos < text.size())
        return append(expansion, filePath, text, pos, std::string::npos, error);
    return true;
}

} // namespace

std::string shaderDefineBlock(const char* configuredDefines, const char* defines)
{
    std::string text;
    if (configuredDefines && *configuredDefines)
        text = configuredDefines;
    if (defines && *defines)
    {
        if (!text.empty())
            text += ';';
        text += defines;
    }
    if (text.empty())
        return text;

    // Each ';' starts a new line: configured "A" with defines "B=2;C" gives "#define A\n#define
    // B=2\n#define C\n".
    std::string block = "#define ";
    for (char c : text)
    {
        if (c == ';')
            block += "\n#define ";
        else
            block += c;
    }
    block += '\n';
    return block;
}

const char* configuredShaderDefines()
{
    Properties* config = gameServices::config();
    Properties* graphics = config ? config->getNamespace("graphics", true) : nullptr;
    return graphics ? graphics->getString("shaderDefines") : nullptr;
}

bool replaceIncludes(const char* filePath, const char* source, std::string& out, LoadError* error)
{
    Expansion expansion{out, 0};
    // A null path resolves included files with no folder prefix; the depth and the file count
    // start at zero on each call.
    return expandIncludes(filePath ? filePath : "", source, expansion, 0, error);
}

void replaceIncludes(const char* filePath, const char* source, std::string& out)
{
    LoadError error;
    if (!replaceIncludes(filePath, source, out, &error))
        error.report();
}

} // namespace tessera
