/*
 * Implements how Properties namespaces are stored, copied, selected by URL and searched. Names and
 * values are Text handles that either borrow characters from a file's TextStore or share a
 * reference-counted string of their own, and TextHold counts the keepers of a TextStore.
 * Namespaces placed in a NodeStore are bump-allocated together with a NodeHeader that records the
 * store, so one operator delete can return memory to either the store or the heap; the store
 * deletes itself when its hold count reaches zero. create splits the URL, reads and parses the
 * file, walks the '#' path, then hands back the root or a heap clone of the selected namespace.
 * Property lookups scan linearly, while variables are found through a per-namespace index,
 * searching outwards through parents.
 */
#include "core/Properties.h"

#include "core/FileSystem.h"
#include "core/PropertiesText.h"
#include "core/Stream.h"
#include "foundation/LentObjects.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <atomic>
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

namespace
{
// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const GET_PROPERTIES_FROM_NAMESPACE_PATH_REPORTER = "tessera::getPropertiesFromNamespacePath";
// The reporters of create(url)'s fatal reports, which parse(url) hands back instead.
const char* const PROPERTIES_CREATE_REPORTER = "tessera::Properties::create";
const char* const PROPERTIES_READER_REPORTER = "tessera::Properties::readProperties";
} // namespace

using propertiesText::isVariableReference;

// An owned string is a single allocation: this count comes first and the characters follow it, so
// chars() is the address just past the struct.
struct Properties::Text::Owned
{
    // Starts at 1 for the Text that copyOf returns; each copy adds one through hold, and each
    // destroyed copy removes one through drop.
    std::atomic<size_t> holds{1};

    char* chars() { return reinterpret_cast<char*>(this + 1); }
};

// An empty input allocates nothing and keeps the default empty literal, so owned() is false. Any
// other input gets one block of sizeof(Owned) + size + 1 bytes holding the count and a
// NUL-terminated copy; for example, "abc" takes sizeof(Owned) + 4.
Properties::Text Properties::Text::copyOf(std::string_view text)
{
    Text copy;
    if (text.empty())
        return copy;
    // Owned is constructed inside raw memory, so drop must run its destructor and free the block
    // with ::operator delete, matching this allocation.
    Owned* owned = new (::operator new(sizeof(Owned) + text.size() + 1)) Owned();
    std::memcpy(owned->chars(), text.data(), text.size());
    owned->chars()[text.size()] = '\0';
    copy._owned = owned;
    copy._str = owned->chars();
    return copy;
}

void Properties::Text::hold(Owned* owned)
{
    owned->holds.fetch_add(1, std::memory_order_relaxed);
}

void Properties::Text::drop(Owned* owned)
{
    // Copies of one text may sit in trees that different threads delete.
    if (owned->holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        owned->~Owned();
        ::operator delete(owned);
    }
}

bool Properties::Text::operator==(const char* other) const
{
    // Compares by content, so a borrowed text and an owned text with the same characters are
    // equal; other must point to a NUL-terminated string.
    return std::strcmp(_str, other) == 0;
}

namespace
{

/** What precedes each namespace in memory: the store it was placed in, null for the heap. */
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) NodeHeader
{
    // Set to the store by the placement operator new and to null by the plain one; operator delete
    // branches on it. The header's alignas keeps the object that follows it aligned.
    void* store;
};

// Blocks stay small: larger ones went back to the system with each tree and were faulted in
// again for the next file, which cost more than the reading (measured on a file of 8,000 namespaces).
const size_t MOST_NODE_BLOCK = size_t(1) << 16;

} // namespace

// Bump allocation. Each request is rounded up to the default new alignment; with 16, a 40-byte
// request takes 48. When the current block lacks room, a new block of max(size, _nextBlock) is
// started and _nextBlock doubles up to MOST_NODE_BLOCK. Space left in an abandoned block is never
// used again.
void* Properties::NodeStore::allocate(size_t size)
{
    const size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    size = (size + alignment - 1) / alignment * alignment;
    if (size > _left)
    {
        const size_t blockSize = std::max(size, _nextBlock);
        _blocks.push_back({std::unique_ptr<char[]>(new char[blockSize]), blockSize});
        _cursor = _blocks.back().memory.get();
        _left = blockSize;
        _nextBlock = std::min(_nextBlock * 2, MOST_NODE_BLOCK);
        // Under AddressSanitizer a namespace's memory is out of bounds except while it lives.
        ASAN_POISON_MEMORY_REGION(_cursor, blockSize);
    }
    void* memory = _cursor;
    _cursor += size;
    _left -= size;
    // One hold per allocation. free and release drop it, and the last release deletes the store.
    ++_holds;
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
    return memory;
}

// After the last hold goes, the store and every block it owns are deleted, so the caller must not
// touch the store again.
void Properties::NodeStore::release()
{
    if (--_holds == 0)
        delete this;
}

// The memory is not made available for reuse: it is only poisoned, and the allocation's hold is
// dropped.
void Properties::NodeStore::free(void* memory, size_t size)
{
    ASAN_POISON_MEMORY_REGION(memory, size);
    release();
}

// Poisoning is undone before the blocks are freed, so later heap allocations that reuse the same
// memory are not reported as out of bounds.
Properties::NodeStore::~NodeStore()
{
    for (const Block& block : _blocks)
        ASAN_UNPOISON_MEMORY_REGION(block.memory.get(), block.size);
}

// Not inlined: a compiler that sees the heap's allocation inside would take the matching
// class deallocation for a mismatched one.
[[gnu::noinline]] void* Properties::operator new(size_t size)
{
    // The heap namespace gets a header with a null store in front of it, and the caller receives
    // the address just after the header.
    void* memory = ::operator new(sizeof(NodeHeader) + size);
    new (memory) NodeHeader{nullptr};
    return static_cast<char*>(memory) + sizeof(NodeHeader);
}

[[gnu::noinline]] void* Properties::operator new(size_t size, NodeStore& store)
{
    // The same layout inside the store: the header and the object share one bump allocation.
    void* memory = store.allocate(sizeof(NodeHeader) + size);
    new (memory) NodeHeader{&store};
    return static_cast<char*>(memory) + sizeof(NodeHeader);
}

// Steps back over the header to learn where the memory came from. Store memory is poisoned and its
// hold released. Heap memory is freed from the header's address, which is what ::operator new
// returned.
void Properties::operator delete(void* memory, size_t size)
{
    if (!memory)
        return;
    NodeHeader* header = reinterpret_cast<NodeHeader*>(static_cast<char*>(memory) - sizeof(NodeHeader));
    if (header->store)
    {
        NodeStore* store = static_cast<NodeStore*>(header->store);
        ASAN_POISON_MEMORY_REGION(header, sizeof(NodeHeader) + size);
        store->release();
    }
    else
        ::operator delete(header);
}

// The language calls this only when a constructor throws inside the matching placement new; the
// header already names the store, so the sized delete can handle it.
void Properties::operator delete(void* memory, NodeStore&)
{
    operator delete(memory, sizeof(Properties));
}

void* Properties::allocateList(NodeStore* store, size_t size)
{
    // A null store means a heap list, which is how copies and namespaces built outside a file get
    // their lists.
    return store ? store->allocate(size) : ::operator new(size);
}

void Properties::freeList(NodeStore* store, void* list, size_t size)
{
    if (store)
        store->free(list, size);
    else
        ::operator delete(list);
}

Properties::Properties() = default;

// keep is ignored for a null text, so a hold on null never counts or deletes anything.
Properties::TextHold::TextHold(TextStore* text, bool keep) : _text(text), _kept(keep && text)
{
    if (_kept)
        _text->holders.fetch_add(1, std::memory_order_relaxed);
}

Properties::TextHold::~TextHold()
{
    // The last keeper deletes the TextStore, and with it the file characters that every borrowed
    // Text points into.
    if (_kept && _text->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete _text;
}

Properties::Properties(const Text& name, const Text& id, const Text& parentId, Properties* parent, TextStore* text,
                       NodeStore* lists, bool keep)
    : _text(text, keep), _namespace(name), _id(id), _parentId(parentId), _properties(ListAllocator<Property>(lists)),
      _namespaces(ListAllocator<std::unique_ptr<Properties>>(lists)), _parent(parent)
{
}

// Delegates with a null parent so the copy keeps its own hold on the text, then restores the
// parent link that the delegated constructor left null.
Properties::Properties(const Properties& copy) : Properties(copy, nullptr)
{
    _parent = copy._parent;
}

// The copy borrows the text only when its parent already holds the same TextStore; otherwise it
// keeps its own hold. select_on_container_copy_construction places the copied property list on the
// heap, and the copied Texts share their strings. Children are copied recursively with this
// namespace as their parent. Variables, cursors and resolution marks start fresh.
Properties::Properties(const Properties& copy, Properties* parent)
    : _text(copy._text.get(), !parent || parent->_text.get() != copy._text.get()), _namespace(copy._namespace),
      _id(copy._id), _parentId(copy._parentId), _properties(copy._properties), _dirPath(copy._dirPath), _parent(parent),
      _inherited(copy._inherited)
{
    _namespaces.reserve(copy._namespaces.size());
    for (const auto& child : copy._namespaces)
        _namespaces.emplace_back(child->copyUnder(this));
}

Properties::~Properties()
{
    // Inheritance and merges drop namespaces while their tree lives, and a script may hold one.
    lentObjects::forget(this);
}

Properties* Properties::copyUnder(Properties* parent) const
{
    // Uses plain new, so the copy and its whole subtree are on the heap with null-store headers.
    return new Properties(*this, parent);
}

// A text is reused as it is when both namespaces share one TextStore, or when it is owned, in
// which case its count is raised. A text borrowed from another file's text is copied, and an empty
// one becomes the default literal with no allocation.
Properties::Text Properties::adopt(const Text& text, const Properties& from) const
{
    if (from._text.get() == _text.get() || text.owned())
        return text;
    if (text.empty())
        return Text();
    return Text::copyOf(text.c_str());
}

Properties* Properties::cloneNamespace() const
{
    return copyUnder(nullptr);
}

// For example, "res/a.material#box" gives file "res/a.material" and id "box"; "box" has no '.' and
// gives file "" and id "box"; "a.png" gives file "a.png" and id "".
void Properties::splitURL(const std::string& url, std::string* file, std::string* id)
{
    if (url.empty())
        return;
    if (url.find('.') == std::string::npos)
    {
        file->clear();
        *id = url;
        return;
    }
    const size_t hash = url.rfind('#');
    if (hash == std::string::npos)
    {
        *file = url;
        id->clear();
        return;
    }
    *file = url.substr(0, hash);
    *id = url.substr(hash + 1);
}

// Each component matches the first child with that id, one level down. The level's cursors are
// rewound before and after the search, which resets any walk a caller had going. An empty path
// returns root.
Properties* Properties::getPropertiesFromNamespacePath(Properties* root, const std::vector<std::string>& path)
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
            Logger::report(Logger::LEVEL_WARN, GET_PROPERTIES_FROM_NAMESPACE_PATH_REPORTER,
                           "Failed to load properties object from url.");
            return nullptr;
        }
        level = match;
    }
    return level;
}

Properties* Properties::create(const char* url)
{
    return create(url, nullptr);
}

Properties* Properties::create(const char* url, std::string* error)
{
    if (!url || !*url)
        TESSERA_ERROR("Attempting to create a Properties object from an empty URL!");

    std::string fileString;
    std::vector<std::string> namespacePath;
    splitNamespacePath(url, &fileString, &namespacePath);

    std::string text;
    FileReadError readError;
    // A file that cannot be opened gives only the first warning; any other read error adds its
    // reason.
    if (!FileSystem::readFile(fileString.c_str(), FileSystem::MAX_TEXT_FILE_SIZE, text, &readError))
    {
        TESSERA_WARN("Failed to open file '%s'.", fileString.c_str());
        if (readError.kind != FileReadError::CANNOT_OPEN)
            TESSERA_WARN("The file '%s' is not read: %s.", fileString.c_str(), readError.reason().c_str());
        return nullptr;
    }
    std::unique_ptr<Properties> root(parse(std::move(text), error));
    if (!root)
        return nullptr;

    Properties* selected = getPropertiesFromNamespacePath(root.get(), namespacePath);
    if (!selected)
    {
        TESSERA_WARN("Failed to load properties from url '%s'.", url);
        return nullptr;
    }
    // When the path selects the root, the tree itself goes to the caller. Otherwise the selected
    // namespace is deep-copied and root deletes the rest; the clone keeps its own hold on the file
    // text, so its borrowed strings stay valid.
    Properties* result = selected == root.get() ? root.release() : selected->cloneNamespace();
    // Only the returned namespace gets _dirPath; its children reach it through their _parent links
    // in getPath.
    result->_dirPath = FileSystem::getDirectoryName(fileString.c_str());
    return result;
}

bool Properties::parse(const char* url, Properties** result, LoadError* error)
{
    *result = nullptr;
    if (!url || !*url)
        return LoadError::fail(error, PROPERTIES_CREATE_REPORTER,
                               "Attempting to create a Properties object from an empty URL!");
    std::string malformed;
    *result = create(url, &malformed);
    if (!malformed.empty())
        return LoadError::fail(error, PROPERTIES_READER_REPORTER, "%s", malformed.c_str());
    return true;
}

// For example, "res/a.material#box/red" gives file "res/a.material" and ids {"box", "red"}. A URL
// ending in '#' gives no ids, and "#box//red" yields an empty middle id. Without a '#', substr(0,
// npos) keeps the whole URL as the file.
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
    // With size 2, starting from -1 after rewind, the results are 0 true, 1 true, 2 false, then 0
    // true again: past the end the cursor wraps to 0.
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

// Depth-first, pre-order: each child is compared before its subtree, and its subtree is searched
// before the next sibling. visits grows by one for each child compared.
Properties* Properties::search(const char* id, bool searchNames, bool recurse, size_t* visits) const
{
    if (!id)
        return nullptr;
    for (const auto& child : _namespaces)
    {
        ++*visits;
        const Text& key = searchNames ? child->_namespace : child->_id;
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

// Linear scan in file order, where the first match wins; later properties with a duplicate name
// are reachable only through the cursor.
const Properties::Property* Properties::find(const char* name) const
{
    for (const Property& property : _properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

// Null before the first getNextProperty, after rewind, and once the cursor has run past the last
// property.
const Properties::Property* Properties::current() const
{
    if (_propertyCursor < 0 || _propertyCursor >= static_cast<std::ptrdiff_t>(_properties.size()))
        return nullptr;
    return &_properties[_propertyCursor];
}

// A name that is itself "${var}" reads the variable without looking at any property. A null name
// reads the property under the cursor. When a referenced variable is missing, defaultValue is
// returned, not the reference text.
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

// A null value is stored as empty. A null name sets the property under the cursor and fails when
// there is none. Otherwise the first property with that name is updated, or a new property with an
// owned copy of the name is appended.
bool Properties::setString(const char* name, const char* value)
{
    const Text text = Text::copyOf(value ? value : "");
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
    _properties.push_back({Text::copyOf(name), text});
    return true;
}

// Same first-match-or-append rule as setString, but each Text goes through adopt, so a string is
// copied only when it cannot be borrowed or shared.
void Properties::setProperty(const Text& name, const Text& value, const Properties& from)
{
    for (Property& property : _properties)
    {
        if (property.name == name)
        {
            property.value = adopt(value, from);
            return;
        }
    }
    _properties.push_back({adopt(name, from), adopt(value, from)});
}

bool Properties::getBool(const char* name, bool defaultValue) const
{
    const char* value = getString(name);
    // Only the exact text "true" is true; "1" or "TRUE" read as false. An absent property gives
    // defaultValue.
    return value ? strcmp(value, "true") == 0 : defaultValue;
}

const char* Properties::displayName(const char* name) const
{
    if (name)
        return name;
    const Property* property = current();
    return property ? property->name.c_str() : "";
}

// The value is tried as given first, then joined to the _dirPath of this namespace and of each
// ancestor in turn. The join is plain string concatenation with no separator added.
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

const Properties::Property* Properties::findVariable(const char* name) const
{
    // The nearest namespace is checked first, walking _parent links and skipping namespaces that
    // define no variables; the index maps views of each name's own text to its position in list.
    for (const Properties* space = this; space; space = space->_parent)
    {
        if (!space->_variables)
            continue;
        const auto found = space->_variables->index.find(name);
        if (found != space->_variables->index.end())
            return &space->_variables->list[found->second];
    }
    return nullptr;
}

void Properties::assignVariable(const Text& name, const Text& value)
{
    // The lookup is shared with the read side; every namespace it reaches belongs to this
    // mutable tree.
    if (const Property* variable = findVariable(name.c_str()))
    {
        const_cast<Property*>(variable)->value = value;
        return;
    }
    if (!_variables)
        _variables.reset(new Variables());
    _variables->list.push_back({name, value});
    // The key is the name's own text, which stays where it is when the vector grows.
    _variables->index.emplace(_variables->list.back().name.c_str(), _variables->list.size() - 1);
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const
{
    // A null name gives the default without any search.
    const Property* variable = name ? findVariable(name) : nullptr;
    return variable ? variable->value.c_str() : defaultValue;
}

void Properties::setVariable(const char* name, const char* value)
{
    if (!name)
        return;
    // Both strings are copied into owned Texts, so the caller's strings need not outlive the call,
    // and the index keys view the name's copy.
    assignVariable(Text::copyOf(name), Text::copyOf(value ? value : ""));
}

} // namespace tessera
