// The text reader of Properties: a whole file's text cut into namespaces and properties.

#include "core/Properties.h"
#include "core/PropertiesText.h"
#include "core/Stream.h"
#include "foundation/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace tessera
{

using propertiesText::MAX_NESTING;

namespace
{

// A line longer than this is read in pieces, each piece as a line of its own.
const size_t MAX_LINE = 2047;

// Fields are copied only from lines cut into pieces, which few files have.
const size_t COPIED_FIELD_BLOCK = size_t(4) << 10;

const char* const READER = "tessera::Properties::readProperties";

/** Membership of a few characters, tested with one table lookup instead of a scan of the set. */
struct CharSet
{
    constexpr explicit CharSet(const char* chars) : member()
    {
        for (; *chars; ++chars)
            member[static_cast<unsigned char>(*chars)] = true;
    }
    bool contains(char c) const { return member[static_cast<unsigned char>(c)]; }

    bool member[256];
};

constexpr CharSet WHITESPACE(" \t\n\v\f\r");
constexpr CharSet NAME_DELIMITERS(" \t\r\n{");
constexpr CharSet ID_DELIMITERS(":{");
constexpr CharSet PARENT_DELIMITERS("{");

const size_t NONE_FOUND = std::string_view::npos;

bool isSpace(char c)
{
    return WHITESPACE.contains(c);
}

std::string_view trim(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && isSpace(text[first]))
        ++first;
    size_t end = text.size();
    while (end > first && isSpace(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

/** "${name}" of at least four characters: the variable named between the braces. */
bool isVariableReference(std::string_view text, std::string_view* variable)
{
    if (text.size() < 4 || text[0] != '$' || text[1] != '{' || text.back() != '}')
        return false;
    *variable = text.substr(2, text.size() - 3);
    return true;
}

/** Cuts a line into fields, each call with its own delimiters; the fields are views of the line. */
class Tokenizer
{
public:
    explicit Tokenizer(std::string_view text) : _text(text) {}

    /** The first run of characters that are not delimiters (leading delimiters skipped). */
    bool first(const CharSet& delimiters, std::string_view* token)
    {
        _pos = 0;
        while (_pos < _text.size() && delimiters.contains(_text[_pos]))
            ++_pos;
        return _pos < _text.size() && next(delimiters, token);
    }

    /**
     * Everything up to the next delimiter, which is consumed; an empty field when a delimiter
     * follows at once (so "name : parent" has an empty id), none at the end of the text.
     */
    bool next(const CharSet& delimiters, std::string_view* token)
    {
        if (_pos >= _text.size())
            return false;
        size_t end = _pos;
        while (end < _text.size() && !delimiters.contains(_text[end]))
            ++end;
        *token = _text.substr(_pos, end - _pos);
        _pos = end + 1;
        return true;
    }

private:
    std::string_view _text;
    size_t _pos = 0;
};
} // namespace

namespace propertiesText
{

bool isVariableReference(const char* text, std::string* variable)
{
    std::string_view name;
    if (!text || !tessera::isVariableReference(std::string_view(text), &name))
        return false;
    variable->assign(name);
    return true;
}

} // namespace propertiesText

/**
 * Reads namespaces from a text held in memory. A whole file is read at once, so stepping back
 * over a character is an index change, never a seek on the file. Lines and fields are views
 * of that text; a string is made only where a name or value is stored. A namespace's entries
 * wait on stacks shared by all depths until it closes, then move into it in one allocation
 * each, instead of growing its vectors entry by entry.
 */
class Properties::Reader
{
public:
    Reader(std::string text, std::string* error) : _error(error), _store(new TextStore(), true)
    {
        _store.get()->file = std::move(text);
        _text = _store.get()->file;
        _nextNul = findNul(_text, 0);
    }
    ~Reader() { _nodes->release(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    TextStore* store() const { return _store.get(); }
    /** Where the namespaces read and their lists are placed. */
    NodeStore* nodes() const { return _nodes; }
    /** The namespaces and properties read so far (the root not counted). */
    size_t entries() const { return _entries; }
    /** How many of the namespaces read so far name a parent. */
    size_t inheriting() const { return _inheriting; }

    bool readNamespace(Properties& space, int depth)
    {
        size_t firstProperty = _properties.size();
        size_t firstChild = _children.size();
        bool inComment = false;
        skipWhiteSpace();
        while (!atEnd())
        {
            size_t lineStart = _pos;
            std::string_view line = readLine();
            if (inComment)
                inComment = !endsComment(line);
            else if (startsWith(line, "/*"))
                inComment = true;
            else if (startsWith(line, "//"))
                ;
            else if (size_t equals = line.find('='); equals != NONE_FOUND)
            {
                if (!readAssignment(space, line, equals))
                    return false;
            }
            else if (!line.empty() && line[0] == '}')
                // Closes the namespace, as its first token would (a line begins with no whitespace).
                break;
            else
            {
                bool closed = false;
                if (!readNamespaceLine(space, line, lineStart, depth, &closed))
                    return false;
                if (closed)
                    break;
            }
            skipWhiteSpace();
        }
        _entries += _properties.size() - firstProperty + _children.size() - firstChild;
        bool plain = space._parentId.empty();
        for (size_t i = firstChild; i < _children.size(); ++i)
            plain = plain && _children[i]->_resolution.plain;
        space._resolution.plain = plain;
        space._properties.reserve(_properties.size() - firstProperty);
        for (size_t i = firstProperty; i < _properties.size(); ++i)
            space._properties.push_back({Text(_properties[i].name), Text(_properties[i].value)});
        _properties.resize(firstProperty);
        moveTail(&_children, firstChild, &space._namespaces);
        space.rewind();
        return true;
    }

private:
    template <class Stack, class List>
    static void moveTail(Stack* from, size_t first, List* to)
    {
        auto start = from->begin() + static_cast<std::ptrdiff_t>(first);
        to->insert(to->end(), std::make_move_iterator(start), std::make_move_iterator(from->end()));
        from->erase(start, from->end());
    }

    bool atEnd() const { return _pos >= _text.size(); }

    /** Where the first NUL at or after `from` is, the text's size when there is none. */
    static size_t findNul(std::string_view text, size_t from)
    {
        if (from >= text.size())
            return text.size();
        const void* nul = memchr(text.data() + from, '\0', text.size() - from);
        return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
    }

    /**
     * A field of the text, NUL-terminated where it lies. The character after a field is
     * whitespace or a delimiter that nothing reads again, or a NUL (the string ends every text
     * with one). A field that reaches where reading goes on (the end of a piece of a line cut at
     * MAX_LINE, or past the '}' of a one-line block, which is read again) is copied instead.
     */
    const char* keep(std::string_view field)
    {
        if (field.empty())
            return "";
        char* const file = _store.get()->file.data();
        const size_t end = static_cast<size_t>(field.data() - file) + field.size();
        if (file[end] == '\0' || end < _pos)
        {
            file[end] = '\0';
            return field.data();
        }
        const size_t need = field.size() + 1;
        if (need > _left)
        {
            const size_t size = std::max(need, COPIED_FIELD_BLOCK);
            _store.get()->blocks.emplace_back(new char[size]);
            _cursor = _store.get()->blocks.back().get();
            _left = size;
        }
        char* copy = _cursor;
        std::memcpy(copy, field.data(), field.size());
        copy[field.size()] = '\0';
        _cursor += need;
        _left -= need;
        return copy;
    }

    void skipWhiteSpace()
    {
        while (!atEnd() && isSpace(_text[_pos]))
            ++_pos;
    }

    /** Up to MAX_LINE characters through the line end; a NUL ends the text of the line. */
    std::string_view readLine()
    {
        const char* start = _text.data() + _pos;
        size_t limit = std::min(_text.size() - _pos, MAX_LINE);
        const char* newline = static_cast<const char*>(memchr(start, '\n', limit));
        size_t length = newline ? static_cast<size_t>(newline - start) + 1 : limit;
        // Texts rarely hold a NUL: the next one is looked for once, not in every line.
        if (_nextNul < _pos)
            _nextNul = findNul(_text, _pos);
        const size_t end = std::min(_nextNul - _pos, length);
        _pos += length;
        return std::string_view(start, end);
    }

    static bool endsComment(std::string_view line)
    {
        if (startsWith(line, "*/"))
            return true;
        size_t end = line.size();
        while (end > 0 && isSpace(line[end - 1]))
            --end;
        return end >= 2 && line.substr(end - 2, 2) == "*/";
    }

    bool fail(const char* format, std::string_view argument = std::string_view())
    {
        std::string message(format);
        size_t slot = message.find("%s");
        if (slot != std::string::npos)
            message.replace(slot, 2, argument.data(), argument.size());
        if (!_error)
            Logger::fatal(READER, "%s", message.c_str());
        *_error = message;
        return false;
    }

    /** A "name = value" line whose first '=' is at `equals`. */
    bool readAssignment(Properties& space, std::string_view line, size_t equals)
    {
        // Leading '='s are not part of the name: the name ends at the first '=' after them.
        size_t nameStart = equals == 0 ? line.find_first_not_of('=') : 0;
        if (nameStart == NONE_FOUND)
            return fail("Error parsing properties file: attribute without name.");
        size_t nameEnd = equals == 0 ? line.find('=', nameStart) : equals;
        std::string_view name = trim(line.substr(nameStart, nameEnd - nameStart));
        if (nameEnd == NONE_FOUND || nameEnd + 1 == line.size())
            return fail("Error parsing properties file: attribute with name ('%s') but no value.", name);
        std::string_view value = trim(line.substr(nameEnd + 1));

        std::string_view variable;
        if (isVariableReference(name, &variable))
            space.assignVariable(Text(keep(variable)), Text(keep(value)));
        else
            _properties.push_back({keep(name), keep(value)});
        return true;
    }

    bool readNamespaceLine(Properties& space, std::string_view line, size_t lineStart, int depth, bool* closed)
    {
        std::string_view trimmed = trim(line);
        size_t firstClose = trimmed.find('}');
        size_t trimmedStart = static_cast<size_t>(trimmed.data() - line.data());

        Tokenizer tokens(trimmed);
        std::string_view name, id, parentId;
        if (!tokens.first(NAME_DELIMITERS, &name))
            return fail("Error parsing properties file: failed to determine a valid token for line '%s'.", trimmed);
        if (name[0] == '}')
        {
            *closed = true;
            return true;
        }
        if (tokens.next(ID_DELIMITERS, &id))
            id = trim(id);
        if (trimmed.find(':') != NONE_FOUND && tokens.next(PARENT_DELIMITERS, &parentId))
            parentId = trim(parentId);

        if (trimmed.find('{') != NONE_FOUND)
        {
            // "name {}" on one line: the child reads the '}' as its closing line.
            if (firstClose != NONE_FOUND && firstClose + 1 == trimmed.size())
                _pos = lineStart + trimmedStart + firstClose;
            return readChild(space, name, id, parentId, depth);
        }

        skipWhiteSpace();
        if (!atEnd() && _text[_pos] == '{')
        {
            ++_pos;
            return readChild(space, name, id, parentId, depth);
        }
        _properties.push_back({keep(name), keep(id)});
        return true;
    }

    bool readChild(Properties& space, std::string_view name, std::string_view id, std::string_view parentId, int depth)
    {
        if (depth >= MAX_NESTING)
            return fail("Error parsing properties file: namespaces nested too deeply at '%s'.", name);
        std::unique_ptr<Properties> child(new (*_nodes) Properties(Text(keep(name)), Text(keep(id)),
                                                                   Text(keep(parentId)), &space, _store.get(), _nodes));
        _inheriting += !parentId.empty();
        if (!readNamespace(*child, depth + 1))
            return false;
        _children.push_back(std::move(child));
        return true;
    }

    std::string* _error;
    /** Kept while reading: a tree that fails to read is deleted with the reader. */
    TextHold _store;
    std::string_view _text;
    char* _cursor = nullptr;
    size_t _left = 0;
    size_t _pos = 0;
    /** The first NUL at or after a position not past `_pos` (the text's size when none). */
    size_t _nextNul = 0;
    size_t _entries = 0;
    size_t _inheriting = 0;
    /** Names and values, all in the file's text: kept as plain pointers until their namespace closes. */
    struct ReadProperty
    {
        const char* name;
        const char* value;
    };
    std::vector<ReadProperty> _properties;
    std::vector<std::unique_ptr<Properties>> _children;
    NodeStore* _nodes = NodeStore::create();
};

Properties* Properties::create(Stream* stream, std::string* error)
{
    if (!stream)
        return nullptr;
    // The length is only a hint (a stream may not know it), so it is capped and never trusted.
    std::string text;
    text.reserve(std::min(stream->length(), size_t(1) << 28));
    char chunk[64 * 1024];
    while (size_t count = stream->read(chunk, 1, sizeof(chunk)))
        text.append(chunk, count);
    return parse(std::move(text), error);
}

Properties* Properties::parse(std::string text, std::string* error)
{
    Reader reader(std::move(text), error);
    std::unique_ptr<Properties> root(
        new Properties(Text(), Text(), Text(), nullptr, reader.store(), reader.nodes(), true));
    if (!reader.readNamespace(*root, 0))
        return nullptr;
    root->resolveRead(reader.entries() + 1, reader.inheriting());
    root->rewind();
    return root.release();
}

} // namespace tessera
