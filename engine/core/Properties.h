#pragma once

#include "foundation/EnumTable.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessera
{

struct LoadError;
class Matrix;
class Quaternion;
class Stream;
class Vector2;
class Vector3;
class Vector4;

/**
 * One namespace of a Properties text file: a name, an optional id and parent id, name/value
 * properties in file order, and child namespaces. The object returned by `create` owns the
 * tree below it; it is not reference-counted.
 *
 * A URL is a file path, optionally followed by '#' and namespace ids separated by '/'
 * ("res/a.material#box/red"); each component matches the id of a namespace one level deeper.
 */
class Properties
{
public:
    /** The kind of a value, judged by its shape. */
    enum Type
    {
        NONE = 0,
        STRING = 1,
        NUMBER = 2,
        VECTOR2 = 3,
        VECTOR3 = 4,
        VECTOR4 = 5,
        MATRIX = 6
    };

    /**
     * The namespace a URL selects (the file's root without '#'), with inheritance applied,
     * owned by the caller. A file that cannot be opened or a path that selects nothing warns
     * and gives null; an empty URL and a malformed file are fatal.
     */
    static Properties* create(const char* url);

    /**
     * As above, but a malformed file is not fatal when `error` is given: its message is stored
     * there and the result is null.
     */
    static Properties* create(const char* url, std::string* error);

    /**
     * As create(url), for a reader that hands its refusals up: an empty URL or a malformed file
     * is false with the report create(url) would make in `error`; a file that cannot be opened
     * or a path that selects nothing is true with a null result, after the same warnings.
     */
    static bool parse(const char* url, Properties** result, LoadError* error);

    /**
     * Reads a whole stream as the root of a file and applies inheritance. A malformed text is
     * fatal, unless `error` is given: then its message is stored there and the result is null.
     */
    static Properties* create(Stream* stream, std::string* error = nullptr);

    /** An empty namespace with no name, properties or children. */
    Properties();

    /**
     * Copies name, id, parent id, properties, directory path and the parent link; the children
     * are deep copies that belong to the copy. Variables are not copied.
     */
    Properties(const Properties& copy);
    Properties& operator=(const Properties&) = delete;

    ~Properties();

    /**
     * Namespaces read from a file are laid out together in memory that the file's tree holds
     * (a file of thousands of namespaces would otherwise spend much of its reading allocating
     * them one by one); any other namespace comes from the heap. Deleting works for either.
     */
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);

    /** A deep copy with no parent, its children linked to their copied parents; no variables. */
    Properties* cloneNamespace() const;
    Properties* clone() const { return cloneNamespace(); }

    // Walking.

    /** The namespace name. */
    const char* getNamespace() const;
    /** The id, empty when there is none. */
    const char* getId() const;
    /** The parent id named after ':' on the namespace line, empty when there is none. */
    const char* getParentId() const;

    /** The next property's name; null after the last one, after which it starts over. */
    const char* getNextProperty();
    /** The next child namespace; null after the last one, after which it starts over. */
    Properties* getNextNamespace();
    /** Both cursors go back before the first entry. */
    void rewind();

    /**
     * The first child whose id (or, with `searchNames`, namespace name) is `id`; with
     * `recurse` each child's subtree is searched before the next sibling. Null when none.
     */
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;

    /** Whether this namespace's own properties hold `name` (children are not searched). */
    bool exists(const char* name) const;

    // Values. A null name means the property under the property cursor.

    Type getType(const char* name = nullptr) const;

    /**
     * The value of the first property called `name`, or `defaultValue`. A value (or a name)
     * that is a whole variable reference "${var}" reads as the variable's value.
     */
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;

    /** Sets the first property called `name`, appending it when there is none. */
    bool setString(const char* name, const char* value);

    /** True exactly when the value is "true"; `defaultValue` when absent. */
    bool getBool(const char* name = nullptr, bool defaultValue = false) const;

    /**
     * 0 when absent. A value that is not a number in range is fatal; while a load is under way
     * it is that load's refusal (see LoadRefusals), and the answer is 0.
     */
    int getInt(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;

    /** Sixteen comma-separated floats, column-major; absent: identity and false. Fewer is fatal, or refused. */
    bool getMatrix(const char* name, Matrix* out) const;

    bool getVector2(const char* name, Vector2* out) const;
    bool getVector3(const char* name, Vector3* out) const;
    bool getVector4(const char* name, Vector4* out) const;

    /** "x,y,z,angle in degrees"; absent: identity and false. */
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;

    /** "#RRGGBB" into a Vector3, "#RRGGBBAA" into a Vector4. */
    bool getColor(const char* name, Vector3* out) const;
    bool getColor(const char* name, Vector4* out) const;

    /**
     * Resolves the value to an existing file: the value itself, else the value joined to the
     * directory of this namespace's file or an ancestor's. False (out untouched) when none exists.
     */
    bool getPath(const char* name, std::string* path) const;

    /** The variable's value here or in the nearest ancestor that defines it, else the default. */
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;

    /** Sets the variable where it is defined (here, then outwards), else defines it here. */
    void setVariable(const char* name, const char* value);

    /** The folder of the file this tree was read from; empty below the object `create` returned. */
    const std::string& getDirectoryPath() const { return _dirPath; }

    // Inheritance.

    /**
     * Resolves "name id : parent" inheritance below this namespace: each namespace with a parent
     * id takes the parent's properties and children, overridden and merged with its own. With
     * an id, only the namespace of that id is resolved.
     */
    void applyInheritance(const char* id = nullptr);

    /** Sets every property of `overrides` here and merges its children into same name-and-id children. */
    void mergeFrom(const Properties* overrides);

    /**
     * Splits a URL into a file and an id: an empty URL leaves both as they are; a URL without a
     * '.' is all id; otherwise its last '#' divides them, and without one it is all file.
     */
    static void splitURL(const std::string& url, std::string* file, std::string* id);

    /** The namespace below `root` named by successive ids; null, after a warning, when there is none. */
    static Properties* getPropertiesFromNamespacePath(Properties* root, const std::vector<std::string>& path);

    /** Splits a URL at its last '#' into the file path and the '/'-separated namespace ids. */
    static void splitNamespacePath(const std::string& url, std::string* fileString,
                                   std::vector<std::string>* namespacePath);

    // Parsing of values. A null text fails quietly; any other failure warns.

    static bool parseVector2(const char* str, Vector2* out);
    static bool parseVector3(const char* str, Vector3* out);
    static bool parseVector4(const char* str, Vector4* out);
    static bool parseAxisAngle(const char* str, Quaternion* out);
    static bool parseColor(const char* str, Vector3* out);
    static bool parseColor(const char* str, Vector4* out);

private:
    /**
     * A NUL-terminated name or value. Read from a file, it points into that file's text (which
     * the tree read from it, and every copy of one of its namespaces, keeps alive); set through
     * the API or taken from a namespace of another text, it holds a string of its own.
     */
    class Text
    {
    public:
        Text() = default;
        /** A string in the text this namespace keeps (or a literal). */
        explicit Text(const char* borrowed) : _str(borrowed) {}
        static Text copyOf(std::string_view text);

        Text(const Text& other) : _str(other._str), _owned(other._owned)
        {
            if (_owned)
                hold(_owned);
        }
        Text(Text&& other) noexcept : _str(other._str), _owned(other._owned)
        {
            other._str = "";
            other._owned = nullptr;
        }
        Text& operator=(Text other) noexcept
        {
            std::swap(_str, other._str);
            std::swap(_owned, other._owned);
            return *this;
        }
        ~Text()
        {
            if (_owned)
                drop(_owned);
        }

        const char* c_str() const { return _str; }
        bool empty() const { return _str[0] == '\0'; }
        bool operator==(const char* other) const;
        bool operator==(const Text& other) const { return *this == other._str; }
        bool owned() const { return _owned != nullptr; }

    private:
        /** A string of its own, shared by the copies of a text: its count, then its characters. */
        struct Owned;
        static void hold(Owned* owned);
        static void drop(Owned* owned);

        // Two words, not a shared pointer's three: a file's properties are read by the thousand.
        const char* _str = "";
        Owned* _owned = nullptr;
    };

    struct Property
    {
        Text name;
        Text value;
    };

    /**
     * The text of one file, which the names and values read from it point into: the file's own
     * characters, each field ended in place by a NUL over the character that followed it, and
     * blocks for the few fields that reach where reading goes on (see Reader::keep).
     */
    struct TextStore
    {
        std::string file;
        std::vector<std::unique_ptr<char[]>> blocks;
        /** The namespaces that keep it; copies of one tree may go in different threads. */
        std::atomic<size_t> holders{0};
    };

    /**
     * A namespace's file text. The tree `parse` returns and every copy keep it; a namespace
     * below one of the same text only borrows it, as its parent, which outlives it, keeps or
     * borrows the same text: thousands of namespaces are spared a count each.
     */
    class TextHold
    {
    public:
        TextHold() = default;
        TextHold(TextStore* text, bool keep);
        TextHold(const TextHold&) = delete;
        TextHold& operator=(const TextHold&) = delete;
        ~TextHold();

        TextStore* get() const { return _text; }

    private:
        TextStore* _text = nullptr;
        bool _kept = false;
    };

    class Reader;
    class InheritanceResolver;
    class NodeStore;

    static void* operator new(size_t size, NodeStore& store);
    static void operator delete(void* memory, NodeStore& store);

    /** Memory for a list, from `store` when there is one, else from the heap. */
    static void* allocateList(NodeStore* store, size_t size);
    static void freeList(NodeStore* store, void* list, size_t size);

    /**
     * Places the lists of the namespaces read from a file with the namespaces themselves, in the
     * file's node store; those of any other namespace, and of every copy, are on the heap. A list
     * moved to another namespace takes its memory along.
     */
    template <class T>
    class ListAllocator
    {
    public:
        using value_type = T;
        using propagate_on_container_move_assignment = std::true_type;
        using propagate_on_container_swap = std::true_type;

        ListAllocator() = default;
        explicit ListAllocator(NodeStore* store) : _store(store) {}
        template <class U>
        ListAllocator(const ListAllocator<U>& other) : _store(other.store())
        {
        }

        T* allocate(size_t count) { return static_cast<T*>(allocateList(_store, count * sizeof(T))); }
        void deallocate(T* list, size_t count) { freeList(_store, list, count * sizeof(T)); }
        ListAllocator select_on_container_copy_construction() const { return ListAllocator(); }
        NodeStore* store() const { return _store; }
        bool operator==(const ListAllocator& other) const { return _store == other._store; }
        bool operator!=(const ListAllocator& other) const { return _store != other._store; }

    private:
        NodeStore* _store = nullptr;
    };

    using PropertyList = std::vector<Property, ListAllocator<Property>>;
    using NamespaceList = std::vector<std::unique_ptr<Properties>, ListAllocator<std::unique_ptr<Properties>>>;

    /** A namespace that borrows `text` from its parent (or, read as a root, keeps it when `keep`). */
    Properties(const Text& name, const Text& id, const Text& parentId, Properties* parent, TextStore* text,
               NodeStore* lists = nullptr, bool keep = false);
    /** A copy (as the copy constructor makes it) whose parent link is `parent`. */
    Properties(const Properties& copy, Properties* parent);

    /** Resolves inheritance below a tree just read, which holds `entries` and `inheriting` namespaces. */
    void resolveRead(size_t entries, size_t inheriting);
    /** The root of a file's text, with inheritance applied; as `create(Stream*, error)`. */
    static Properties* parse(std::string text, std::string* error);

    /** getNamespace, counting the namespaces it looks at. */
    Properties* search(const char* id, bool searchNames, bool recurse, size_t* visits) const;
    const Property* find(const char* name) const;
    const Property* current() const;
    const Property* findVariable(const char* name) const;
    /** Sets the variable where `findVariable` finds it, else defines it here. */
    void assignVariable(const Text& name, const Text& value);
    /** The name a fatal report quotes: `name`, or the current property's name. */
    const char* displayName(const char* name) const;
    /** A copy (as the copy constructor makes it) whose parent link is `parent`. */
    Properties* copyUnder(Properties* parent) const;
    /**
     * mergeFrom, spending `*work` on each namespace merged and on each entry it looks at or adds.
     * False, with the merge stopped where it ran out, once the work is spent. `owned` is null,
     * or `&overrides` when the merge may take the overrides' namespaces instead of copying them.
     */
    bool mergeWithin(const Properties& overrides, Properties* owned, size_t* work);
    /** Adopts a namespace taken from another tree as a copy of it would come: see forgetState. */
    void takeChild(std::unique_ptr<Properties> child);
    /** Drops what a copy does not carry (variables, cursors, resolution marks), here and below. */
    void forgetState();
    /** `text` as this namespace may keep it: borrowed when it lies in this namespace's file text. */
    Text adopt(const Text& text, const Properties& from) const;
    /** setString for a name and value taken from the namespace `from`. */
    void setProperty(const Text& name, const Text& value, const Properties& from);

    // First, so that it goes last: the members below point into the text.
    TextHold _text;
    Text _namespace;
    Text _id;
    Text _parentId;
    PropertyList _properties;
    std::ptrdiff_t _propertyCursor = -1;
    NamespaceList _namespaces;
    std::ptrdiff_t _namespaceCursor = -1;
    /** The variables defined here, made on the first: few namespaces define any. */
    struct Variables
    {
        std::vector<Property> list;
        /** Where each name is in `list`: files may define thousands. */
        std::unordered_map<std::string_view, size_t> index;
    };
    std::unique_ptr<Variables> _variables;
    std::string _dirPath;
    Properties* _parent = nullptr;

    /** Whether this namespace is a copy inheritance made (and not one the file has). */
    bool _inherited = false;

    /** What a resolution of inheritance notes on the namespaces it goes through. */
    struct Resolution
    {
        /** The resolution (pass) and base this namespace was last resolved in and from. */
        size_t pass = 0;
        const Properties* base = nullptr;
        /** How many namespaces below this one are under way. */
        unsigned unfinishedBelow = 0;
        bool underWay = false;
        /** Neither this namespace nor any below it names a parent, as last counted. */
        bool plain = false;
    };
    Resolution _resolution;
};

/** Script names of the enumerators; the script binding of Properties registers them. */
template <>
const EnumTable& enumTable<Properties::Type>();

} // namespace tessera
