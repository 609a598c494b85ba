#pragma once

#include <string>

namespace tessera
{

struct LoadError;

/**
 * The "#define" lines put in front of every shader: the configured defines, then the caller's,
 * each ';'-separated element on a line of its own. Empty when there are none.
 */
std::string shaderDefineBlock(const char* configuredDefines, const char* defines);

/** The configuration's "graphics" shaderDefines, null without a game or without the key. */
const char* configuredShaderDefines();

/**
 * Appends `source` to `out` with every `#include "file"` replaced by that file's own expanded
 * text; included paths are relative to the including file's folder. Malformed includes, missing
 * files, include cycles and expansions beyond 4096 included files or 16 MiB of text are fatal.
 */
void replaceIncludes(const char* filePath, const char* source, std::string& out);

/** As replaceIncludes; what it would end the process for is false with its report in `error`. */
bool replaceIncludes(const char* filePath, const char* source, std::string& out, LoadError* error);

} // namespace tessera
