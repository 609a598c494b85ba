#pragma once

#include <cctype>
#include <string>

namespace tessera
{

/** `text` with its ASCII letters in upper case; "" for null. Names in files and scripts are matched this way. */
inline std::string upperCase(const char* text)
{
    std::string result(text ? text : "");
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

/** `text` with its ASCII letters in lower case; "" for null. */
inline std::string lowerCase(const char* text)
{
    std::string result(text ? text : "");
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

} // namespace tessera
