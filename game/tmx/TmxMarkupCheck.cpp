#include "tmx/TmxMarkupCheck.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{

const char* skipPast(const char* p, const char* terminator)
{
    const char* end = std::strstr(p, terminator);
    return end ? end + std::strlen(terminator) : nullptr;
}

// The parser takes a letter, "_" or any byte past ASCII as the start of an element name.
bool startsElementName(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u) || c == '_';
}

class Scanner
{
public:
    Scanner(int maxDepth, int maxAttributes) : _maxDepth(maxDepth), _maxAttributes(maxAttributes) {}

    bool scan(const char* p)
    {
        while (p && *p)
        {
            if (*p != '<')
                ++p;
            else
                p = markup(p);
            if (_refused)
                return false;
        }
        return true;
    }

private:
    // Returns where scanning goes on; null when the rest of the text cannot open anything.
    const char* markup(const char* p)
    {
        if (std::strncmp(p, "<!--", 4) == 0)
            return skipPast(p + 4, "-->");
        if (std::strncmp(p, "<![CDATA[", 9) == 0)
            return skipPast(p + 9, "]]>");
        if (strncasecmp(p, "<?xml", 5) == 0)
            return declaration(p);
        if (p[1] == '/')
        {
            if (_depth > 0)
                --_depth;
            return skipPast(p, ">");
        }
        if (startsElementName(p[1]))
            return startTag(p + 1);
        // Other "<!" and "<?" markup, and stray "<", run to the next ">" whatever it quotes.
        return skipPast(p + 1, ">");
    }

    // The parser reads quoted values in a declaration but skips other text up to ">", so a
    // quote open at the first ">" leaves the end in doubt. No well-formed declaration has one.
    const char* declaration(const char* p)
    {
        const char* end = std::strchr(p, '>');
        if (!end)
            return nullptr;
        int doubles = 0;
        int singles = 0;
        for (const char* q = p; q < end; ++q)
        {
            doubles += *q == '"';
            singles += *q == '\'';
        }
        if (doubles % 2 != 0 || singles % 2 != 0)
            _refused = true;
        return end + 1;
    }

    const char* startTag(const char* p)
    {
        int attributes = 0;
        for (; *p; ++p)
        {
            if (*p == '>')
            {
                bool selfClosing = p[-1] == '/';
                if (!selfClosing && ++_depth > _maxDepth)
                    _refused = true;
                return p + 1;
            }
            if (*p == '=')
            {
                if (++attributes > _maxAttributes)
                    _refused = true;
                p = value(p + 1);
                if (!p)
                    return nullptr;
            }
        }
        // An unclosed start tag is still an open element to the parser until it fails.
        if (++_depth > _maxDepth)
            _refused = true;
        return nullptr;
    }

    // Returns the last character of an attribute value, so the tag loop goes on after it.
    const char* value(const char* p)
    {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p != '"' && *p != '\'')
            return p - 1;
        const char* close = std::strchr(p + 1, *p);
        return close;
    }

    int _maxDepth;
    int _maxAttributes;
    int _depth = 0;
    bool _refused = false;
};

} // namespace

bool TmxMarkupCheck::withinLimits(const char* text, int maxDepth, int maxAttributes)
{
    Scanner scanner(maxDepth, maxAttributes);
    return scanner.scan(text);
}
