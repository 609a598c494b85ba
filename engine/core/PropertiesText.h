#pragma once

/*
 * What the parts of Properties (Properties.cpp, the text reader, inheritance and the value
 * parsers, each in a file of its own) share. Not part of the engine's interface.
 */

#include <string>

namespace tessera
{
namespace propertiesText
{

// Namespaces nest by recursion, so a file must not be able to nest them without limit.
constexpr int MAX_NESTING = 256;

/** "${name}" of at least four characters: the variable named between the braces. */
bool isVariableReference(const char* text, std::string* variable);

} // namespace propertiesText
} // namespace tessera
