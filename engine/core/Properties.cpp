#include "core/Properties.h"

#include "core/FileSystem.h"
#include "core/Stream.h"
#include "foundation/Logger.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace tessera
{

namespace
{

// Namespaces nest by recursion, so a file must not be able to nest them without limit.
const int MAX_NESTING = 256;

// A line longer than this is read in pieces, each piece as a line of its own.
const size_t MAX_LINE = 2047;

// Inheritance copies namespaces and resolves each parent again wherever it is named; nested
// "b : a" pairs can double a tree, and the work, at every level. So one file may cause only
// so much copying (memory) and so many namespace visits (time).
const size_t MAX_INHERITED_ENTRIES = size_t(1) << 20;
const size_t MAX_INHERITANCE_VISITS = size_t(1) << 24;

const char* const READER = "tessera::Properties::readProperties";
const char* const INHERITANCE = "tessera::Properties::applyInheritance";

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

bool isVariableReference(const char* text, std::string* variable)
{
    std::string_view name;
    if (!text || !isVariableReference(std::string_view(text), &name))
        return false;
    variable->assign(name);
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

/** strtol, but overflow and an empty number are failures. */
bool readLong(const char* text, long* out)
{
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    *out = value;
    return true;
}

/** strtof that reports where it stopped; overflow and an empty number are failures. */
bool readFloat(const char* text, float* out, const char** end)
{
    char* stop = nullptr;
    errno = 0;
    float value = strtof(text, &stop);
    if (stop == text || (errno == ERANGE && std::isinf(value)))
        return false;
    *out = value;
    *end = stop;
    return true;
}

/** Reads "%f,%f,..." as scanf would: the comma must follow a number directly. Returns how many were read. */
int readFloats(const char* text, float* out, int count)
{
    const char* cursor = text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0 && *cursor++ != ',')
            return i;
        if (!readFloat(cursor, &out[i], &cursor))
            return i;
    }
    return count;
}

/** An optional '-', a digit, then only digits and at most one '.'. */
bool isNumber(const char* text)
{
    if (*text == '-')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    bool point = false;
    for (; *text; ++text)
    {
        if (*text == '.' && !point)
            point = true;
        else if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

} // namespace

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
    Reader(std::string_view text, std::string* error) : _text(text), _error(error) {}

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
            else if (line.find('=') != NONE_FOUND)
            {
                if (!readAssignment(space, line))
                    return false;
            }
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
        moveTail(&_properties, firstProperty, &space._properties);
        moveTail(&_children, firstChild, &space._namespaces);
        space.rewind();
        return true;
    }

private:
    template <class T>
    static void moveTail(std::vector<T>* from, size_t first, std::vector<T>* to)
    {
        auto start = from->begin() + static_cast<std::ptrdiff_t>(first);
        to->insert(to->end(), std::make_move_iterator(start), std::make_move_iterator(from->end()));
        from->erase(start, from->end());
    }

    bool atEnd() const { return _pos >= _text.size(); }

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
        const char* nul = static_cast<const char*>(memchr(start, '\0', length));
        _pos += length;
        return std::string_view(start, nul ? static_cast<size_t>(nul - start) : length);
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

    bool readAssignment(Properties& space, std::string_view line)
    {
        size_t nameStart = line.find_first_not_of('=');
        if (nameStart == NONE_FOUND)
            return fail("Error parsing properties file: attribute without name.");
        size_t nameEnd = line.find('=', nameStart);
        std::string_view name = trim(line.substr(nameStart, nameEnd - nameStart));
        if (nameEnd == NONE_FOUND || nameEnd + 1 == line.size())
            return fail("Error parsing properties file: attribute with name ('%s') but no value.", name);
        std::string_view value = trim(line.substr(nameEnd + 1));

        std::string_view variable;
        if (isVariableReference(name, &variable))
            space.setVariable(std::string(variable).c_str(), std::string(value).c_str());
        else
            _properties.push_back({std::string(name), std::string(value)});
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
        _properties.push_back({std::string(name), std::string(id)});
        return true;
    }

    bool readChild(Properties& space, std::string_view name, std::string_view id, std::string_view parentId, int depth)
    {
        if (depth >= MAX_NESTING)
            return fail("Error parsing properties file: namespaces nested too deeply at '%s'.", name);
        std::unique_ptr<Properties> child(new Properties(name, id, parentId, &space));
        if (!readNamespace(*child, depth + 1))
            return false;
        _children.push_back(std::move(child));
        return true;
    }

    std::string_view _text;
    std::string* _error;
    size_t _pos = 0;
    std::vector<Property> _properties;
    std::vector<std::unique_ptr<Properties>> _children;
};

/**
 * Resolves "name id : parent" inheritance. It remembers the namespaces whose resolution is
 * under way, so that a cycle ends with a warning, and it never deletes a namespace that an
 * unfinished resolution still holds.
 */
class Properties::InheritanceResolver
{
public:
    void resolveBelow(Properties& base, const char* id)
    {
        if (id)
        {
            if (Properties* derived = find(base, id))
                resolve(base, *derived);
            return;
        }
        for (size_t i = 0; i < base._namespaces.size(); ++i)
            resolve(base, *base._namespaces[i]);
    }

private:
    void resolve(Properties& base, Properties& derived)
    {
        if (isUnderWay(derived))
        {
            warnCycle(derived);
            return;
        }
        if (_underWay.size() >= static_cast<size_t>(MAX_NESTING))
        {
            Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                           "Inheritance chain too long at namespace '%s'; its parent '%s' is ignored.",
                           derived._namespace.c_str(), derived._parentId.c_str());
            return;
        }
        if (!spend(&_visits, 1))
            return;
        _underWay.push_back(&derived);
        if (!derived._parentId.empty())
        {
            if (Properties* parent = find(base, derived._parentId.c_str()))
            {
                resolveBelow(base, parent->_id.c_str());
                inherit(derived, *parent);
            }
        }
        resolveBelow(derived, nullptr);
        _underWay.pop_back();
    }

    Properties* find(const Properties& base, const char* id)
    {
        size_t visits = 0;
        Properties* found = base.search(id, false, true, &visits);
        return spend(&_visits, visits) ? found : nullptr;
    }

    void inherit(Properties& derived, const Properties& parent)
    {
        if (&derived == &parent || holdsUnfinished(derived))
        {
            warnCycle(derived);
            return;
        }
        if (!spend(&_copies, countEntries(parent) + countEntries(derived)))
            return;

        std::unique_ptr<Properties> overrides(new Properties(derived));
        // The parent may lie inside the derived namespace: copy it before that subtree goes.
        std::vector<Property> properties = parent._properties;
        std::vector<std::unique_ptr<Properties>> children;
        for (const auto& child : parent._namespaces)
            children.emplace_back(child->copyUnder(&derived));

        derived._properties = std::move(properties);
        derived._namespaces = std::move(children);
        derived.rewind();
        derived.mergeFrom(overrides.get());
    }

    bool isUnderWay(const Properties& space) const
    {
        for (const Properties* pending : _underWay)
            if (pending == &space)
                return true;
        return false;
    }

    /** Whether a namespace whose resolution is under way lies below `space`. */
    bool holdsUnfinished(const Properties& space) const
    {
        for (const Properties* pending : _underWay)
            for (const Properties* up = pending->_parent; up; up = up->_parent)
                if (up == &space)
                    return true;
        return false;
    }

    /** Takes `amount` from a budget; once any budget is spent, inheritance stops for good. */
    bool spend(size_t* budget, size_t amount)
    {
        if (!_exhausted && amount <= *budget)
        {
            *budget -= amount;
            return true;
        }
        if (!_exhausted)
            Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                           "Inheritance copies or visits too many namespaces; further inheritance is ignored.");
        _exhausted = true;
        return false;
    }

    static size_t countEntries(const Properties& space)
    {
        size_t count = 1 + space._properties.size();
        for (const auto& child : space._namespaces)
            count += countEntries(*child);
        return count;
    }

    static void warnCycle(const Properties& space)
    {
        Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                       "Namespace '%s' (id '%s') inherits from '%s' in a cycle; that inheritance is ignored.",
                       space._namespace.c_str(), space._id.c_str(), space._parentId.c_str());
    }

    std::vector<const Properties*> _underWay;
    size_t _copies = MAX_INHERITED_ENTRIES;
    size_t _visits = MAX_INHERITANCE_VISITS;
    bool _exhausted = false;
};

Properties::Properties() = default;

Properties::Properties(std::string_view name, std::string_view id, std::string_view parentId, Properties* parent)
    : _namespace(name), _id(id), _parentId(parentId), _parent(parent)
{
}

Properties::Properties(const Properties& copy)
    : _namespace(copy._namespace), _id(copy._id), _parentId(copy._parentId), _properties(copy._properties),
      _dirPath(copy._dirPath), _parent(copy._parent)
{
    for (const auto& child : copy._namespaces)
        _namespaces.emplace_back(child->copyUnder(this));
}

Properties::~Properties() = default;

Properties* Properties::copyUnder(Properties* parent) const
{
    Properties* copy = new Properties(*this);
    copy->_parent = parent;
    return copy;
}

Properties* Properties::cloneNamespace() const
{
    return copyUnder(nullptr);
}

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

    std::unique_ptr<Properties> root(new Properties());
    Reader reader(text, error);
    if (!reader.readNamespace(*root, 0))
        return nullptr;
    root->applyInheritance();
    root->rewind();
    return root.release();
}

static Properties* getPropertiesFromNamespacePath(Properties* root, const std::vector<std::string>& path)
{
    Properties* level = root;
    for (const std::string& id : path)
    {
        Properties* match = nullptr;
        level->rewind();
        while (Properties* child = level->getNextNamespace())
        {
            if (id == child->getId())
            {
                match = child;
                break;
            }
        }
        level->rewind();
        if (!match)
        {
            Logger::report(Logger::LEVEL_WARN, "tessera::getPropertiesFromNamespacePath",
                           "Failed to load properties object from url.");
            return nullptr;
        }
        level = match;
    }
    return level;
}

Properties* Properties::create(const char* url)
{
    if (!url || !*url)
        TESSERA_ERROR("Attempting to create a Properties object from an empty URL!");

    std::string fileString;
    std::vector<std::string> namespacePath;
    splitNamespacePath(url, &fileString, &namespacePath);

    std::unique_ptr<Stream> stream(FileSystem::open(fileString.c_str()));
    if (!stream)
    {
        TESSERA_WARN("Failed to open file '%s'.", fileString.c_str());
        return nullptr;
    }
    std::unique_ptr<Properties> root(create(stream.get()));
    stream->close();

    Properties* selected = getPropertiesFromNamespacePath(root.get(), namespacePath);
    if (!selected)
    {
        TESSERA_WARN("Failed to load properties from url '%s'.", url);
        return nullptr;
    }
    Properties* result = selected == root.get() ? root.release() : selected->cloneNamespace();
    result->_dirPath = FileSystem::getDirectoryName(fileString.c_str());
    return result;
}

void Properties::splitNamespacePath(const std::string& url, std::string* fileString,
                                    std::vector<std::string>* namespacePath)
{
    size_t hash = url.rfind('#');
    std::vector<std::string> components;
    if (hash != std::string::npos && hash + 1 < url.size())
    {
        size_t start = hash + 1;
        for (size_t slash; (slash = url.find('/', start)) != std::string::npos; start = slash + 1)
            components.push_back(url.substr(start, slash - start));
        components.push_back(url.substr(start));
    }
    if (fileString)
        *fileString = url.substr(0, hash);
    if (namespacePath)
        *namespacePath = std::move(components);
}

void Properties::applyInheritance(const char* id)
{
    InheritanceResolver().resolveBelow(*this, id);
}

void Properties::mergeFrom(const Properties* overrides)
{
    if (!overrides)
        return;
    for (const Property& property : overrides->_properties)
        setString(property.name.c_str(), property.value.c_str());

    for (const auto& overrideChild : overrides->_namespaces)
    {
        bool merged = false;
        for (size_t i = 0; i < _namespaces.size(); ++i)
        {
            Properties& mine = *_namespaces[i];
            if (mine._namespace == overrideChild->_namespace && mine._id == overrideChild->_id)
            {
                mine.mergeFrom(overrideChild.get());
                merged = true;
            }
        }
        if (!merged)
            _namespaces.emplace_back(overrideChild->copyUnder(this));
    }
}

const char* Properties::getNamespace() const
{
    return _namespace.c_str();
}

const char* Properties::getId() const
{
    return _id.c_str();
}

const char* Properties::getParentId() const
{
    return _parentId.c_str();
}

namespace
{

/** Steps a cursor to the next entry; past the end it reports none once, then starts over. */
bool advance(std::ptrdiff_t* cursor, size_t size)
{
    *cursor = *cursor >= static_cast<std::ptrdiff_t>(size) ? 0 : *cursor + 1;
    return *cursor < static_cast<std::ptrdiff_t>(size);
}

} // namespace

const char* Properties::getNextProperty()
{
    return advance(&_propertyCursor, _properties.size()) ? _properties[_propertyCursor].name.c_str() : nullptr;
}

Properties* Properties::getNextNamespace()
{
    return advance(&_namespaceCursor, _namespaces.size()) ? _namespaces[_namespaceCursor].get() : nullptr;
}

void Properties::rewind()
{
    _propertyCursor = -1;
    _namespaceCursor = -1;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const
{
    size_t visits = 0;
    return search(id, searchNames, recurse, &visits);
}

Properties* Properties::search(const char* id, bool searchNames, bool recurse, size_t* visits) const
{
    if (!id)
        return nullptr;
    for (const auto& child : _namespaces)
    {
        ++*visits;
        const std::string& key = searchNames ? child->_namespace : child->_id;
        if (key == id)
            return child.get();
        if (recurse)
        {
            if (Properties* found = child->search(id, searchNames, true, visits))
                return found;
        }
    }
    return nullptr;
}

bool Properties::exists(const char* name) const
{
    return name && find(name) != nullptr;
}

const Properties::Property* Properties::find(const char* name) const
{
    for (const Property& property : _properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

const Properties::Property* Properties::current() const
{
    if (_propertyCursor < 0 || _propertyCursor >= static_cast<std::ptrdiff_t>(_properties.size()))
        return nullptr;
    return &_properties[_propertyCursor];
}

const char* Properties::getString(const char* name, const char* defaultValue) const
{
    std::string variable;
    if (isVariableReference(name, &variable))
        return getVariable(variable.c_str(), defaultValue);

    const Property* property = name ? find(name) : current();
    if (!property)
        return defaultValue;
    if (isVariableReference(property->value.c_str(), &variable))
        return getVariable(variable.c_str(), defaultValue);
    return property->value.c_str();
}

bool Properties::setString(const char* name, const char* value)
{
    const char* text = value ? value : "";
    if (!name)
    {
        const Property* property = current();
        if (!property)
            return false;
        _properties[_propertyCursor].value = text;
        return true;
    }
    for (Property& property : _properties)
    {
        if (property.name == name)
        {
            property.value = text;
            return true;
        }
    }
    _properties.push_back({name, text});
    return true;
}

bool Properties::getBool(const char* name, bool defaultValue) const
{
    const char* value = getString(name);
    return value ? strcmp(value, "true") == 0 : defaultValue;
}

const char* Properties::displayName(const char* name) const
{
    if (name)
        return name;
    const Property* property = current();
    return property ? property->name.c_str() : "";
}

int Properties::getInt(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0;
    long number = 0;
    if (!readLong(value, &number) || number < INT_MIN || number > INT_MAX)
        Logger::fatal("tessera::Properties::getInt", "Error attempting to parse property '%s' as an integer.",
                      displayName(name));
    return static_cast<int>(number);
}

float Properties::getFloat(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0.0f;
    float number = 0.0f;
    const char* end = nullptr;
    if (!readFloat(value, &number, &end))
        Logger::fatal("tessera::Properties::getFloat", "Error attempting to parse property '%s' as a float.",
                      displayName(name));
    return number;
}

long Properties::getLong(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0;
    long number = 0;
    if (!readLong(value, &number))
        Logger::fatal("tessera::Properties::getLong", "Error attempting to parse property '%s' as a long integer.",
                      displayName(name));
    return number;
}

bool Properties::getMatrix(const char* name, Matrix* out) const
{
    const char* value = getString(name);
    if (!value)
    {
        if (out)
            *out = Matrix::identity();
        return false;
    }
    float m[16];
    if (readFloats(value, m, 16) < 16)
        Logger::fatal("tessera::Properties::getMatrix", "Error attempting to parse property '%s' as a matrix.",
                      displayName(name));
    if (out)
        *out = Matrix(m);
    return true;
}

bool Properties::getVector2(const char* name, Vector2* out) const
{
    return parseVector2(getString(name), out);
}

bool Properties::getVector3(const char* name, Vector3* out) const
{
    return parseVector3(getString(name), out);
}

bool Properties::getVector4(const char* name, Vector4* out) const
{
    return parseVector4(getString(name), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const
{
    return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vector3* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getColor(const char* name, Vector4* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getPath(const char* name, std::string* path) const
{
    const char* value = getString(name);
    if (!value || !path)
        return false;
    if (FileSystem::fileExists(value))
    {
        *path = value;
        return true;
    }
    for (const Properties* space = this; space; space = space->_parent)
    {
        if (space->_dirPath.empty())
            continue;
        std::string joined = space->_dirPath + value;
        if (FileSystem::fileExists(joined.c_str()))
        {
            *path = joined;
            return true;
        }
    }
    return false;
}

Properties::Type Properties::getType(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return NONE;
    size_t commas = 0;
    for (const char* c = value; *c; ++c)
        commas += *c == ',';
    switch (commas)
    {
    case 0:
        return isNumber(value) ? NUMBER : STRING;
    case 1:
        return VECTOR2;
    case 2:
        return VECTOR3;
    case 3:
        return VECTOR4;
    case 15:
        return MATRIX;
    default:
        return STRING;
    }
}

const Properties::Property* Properties::findVariable(const char* name) const
{
    for (const Properties* space = this; space; space = space->_parent)
        for (const Property& variable : space->_variables)
            if (variable.name == name)
                return &variable;
    return nullptr;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const
{
    const Property* variable = name ? findVariable(name) : nullptr;
    return variable ? variable->value.c_str() : defaultValue;
}

void Properties::setVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* text = value ? value : "";
    // The lookup is shared with the read side; every namespace it reaches belongs to this
    // mutable tree.
    if (const Property* variable = findVariable(name))
        const_cast<Property*>(variable)->value = text;
    else
        _variables.push_back({name, text});
}

namespace
{

/**
 * Reads `count` comma-separated floats; on failure warns with `message` (unless the text is
 * null) and leaves zeros.
 */
bool parseFloats(const char* text, float* out, int count, const char* reporter, const char* message)
{
    if (text && readFloats(text, out, count) == count)
        return true;
    for (int i = 0; i < count; ++i)
        out[i] = 0.0f;
    if (text)
        Logger::report(Logger::LEVEL_WARN, reporter, message, text);
    return false;
}

/** '#' and hexadecimal digits in exactly `length` characters, read as the C library's "%x" reads. */
bool parseColorNumber(const char* text, size_t length, unsigned int* color, const char* shapeMessage,
                      const char* digitMessage)
{
    if (!text)
        return false;
    if (strlen(text) != length || text[0] != '#')
    {
        Logger::report(Logger::LEVEL_WARN, "tessera::Properties::parseColor", shapeMessage, text);
        return false;
    }
    char* end = nullptr;
    unsigned long value = strtoul(text + 1, &end, 16);
    if (end == text + 1)
    {
        Logger::report(Logger::LEVEL_WARN, "tessera::Properties::parseColor", digitMessage, text);
        return false;
    }
    *color = static_cast<unsigned int>(value);
    return true;
}

} // namespace

namespace
{

template <int N, class Vector>
bool parseVector(const char* str, Vector* out, const char* reporter, const char* message)
{
    float v[N];
    bool ok = parseFloats(str, v, N, reporter, message);
    if (out)
        out->set(v);
    return ok;
}

template <class Color>
bool parseColorInto(const char* str, Color* out, size_t length, const char* shapeMessage, const char* digitMessage)
{
    unsigned int color = 0;
    bool ok = parseColorNumber(str, length, &color, shapeMessage, digitMessage);
    if (out)
        *out = ok ? Color::fromColor(color) : Color();
    return ok;
}

} // namespace

bool Properties::parseVector2(const char* str, Vector2* out)
{
    return parseVector<2>(str, out, "tessera::Properties::parseVector2",
                          "Error attempting to parse property as a two-dimensional vector: %s");
}

bool Properties::parseVector3(const char* str, Vector3* out)
{
    return parseVector<3>(str, out, "tessera::Properties::parseVector3",
                          "Error attempting to parse property as a three-dimensional vector: %s");
}

bool Properties::parseVector4(const char* str, Vector4* out)
{
    return parseVector<4>(str, out, "tessera::Properties::parseVector4",
                          "Error attempting to parse property as a four-dimensional vector: %s");
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out)
{
    float v[4];
    if (!parseFloats(str, v, 4, "tessera::Properties::parseAxisAngle",
                     "Error attempting to parse property as an axis-angle rotation: %s"))
    {
        if (out)
            *out = Quaternion::identity();
        return false;
    }
    if (out)
        Quaternion::createFromAxisAngle(Vector3(v[0], v[1], v[2]), v[3] * 0.017453292f, out);
    return true;
}

bool Properties::parseColor(const char* str, Vector3* out)
{
    return parseColorInto(str, out, 7,
                          "Error attempting to parse property as an RGB color (not specified as a color string): %s",
                          "Error attempting to parse property as an RGB color: %s");
}

bool Properties::parseColor(const char* str, Vector4* out)
{
    return parseColorInto(str, out, 9,
                          "Error attempting to parse property as an RGBA color (not specified as a color string): %s",
                          "Error attempting to parse property as an RGBA color: %s");
}

namespace
{

const EnumName typeNames[] = {
    {"NONE", Properties::NONE},       {"STRING", Properties::STRING},   {"NUMBER", Properties::NUMBER},
    {"VECTOR2", Properties::VECTOR2}, {"VECTOR3", Properties::VECTOR3}, {"VECTOR4", Properties::VECTOR4},
    {"MATRIX", Properties::MATRIX},
};

} // namespace

template <>
const EnumTable& enumTable<Properties::Type>()
{
    static const EnumTable table = makeEnumTable("Properties::Type", typeNames);
    return table;
}

} // namespace tessera
