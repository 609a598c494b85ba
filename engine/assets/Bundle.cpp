/*
 * Reads the engine's binary bundle files: a header with a table of named, typed records at file
 * offsets, then scene, node, mesh, animation and font records reached by seeking to those offsets.
 * Bundles are shared by path through a process-wide list. Every read goes through counted reads
 * that keep `_position` and check lengths against the bytes left, so a short or inconsistent file
 * is refused instead of read past. Failures are recorded on `_refusal`: the read methods return
 * null or false, callers test `refused()` to tell a refusal from an empty result, and the parse
 * methods hand the report over as a LoadError. Scene and node loads read node records recursively
 * and queue each skin they meet in `_meshSkins`, then resolve the skins' joint ids and read the
 * animation records, while `_trackedNodes` keeps every node read alive until the load ends.
 */
#include "assets/Bundle.h"

#include "assets/FirstRefusal.h"

#include "animation/Animation.h"
#include "animation/AnimationTarget.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/Font.h"
#include "graphics/Joint.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/Texture.h"
#include "math/Curve.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace tessera
{

// The skins a load has read but not yet wired to their joints. resolveJointReferences works
// through these once the node records are read, and they are cleared at the start of each scene or
// node load.
struct Bundle::MeshSkinData
{
    // After the hand-off in readMeshSkin the model owns the skin, so this pointer stays valid only
    // while `model` holds its reference.
    MeshSkin* skin = nullptr;
    // The model that owns the skin is held until its joints are resolved, so that nothing read
    // in between can free the skin under the resolver.
    Model* model = nullptr;
    // Joint ids exactly as stored in the file. Only entries that start with '#' name a node; any
    // other entry leaves its joint slot unset.
    std::vector<std::string> joints;
    // Either empty, when the file stores no bind poses, or one matrix per joint, in the same order
    // as `joints`.
    std::vector<Matrix> inverseBindPoses;

    ~MeshSkinData();
};

namespace
{

// The type codes stored in the reference table. seekTo, seekToFirstType and readAllAnimations
// compare against them before reading a record.
enum ObjectType : unsigned int
{
    SCENE = 1,
    NODE = 2,
    ANIMATIONS = 3,
    MESH = 34,
    FONT = 128
};

// readHeader compares the first bytes of the file against this table, byte for byte. Any
// difference refuses the file.
const unsigned char IDENTIFIER[9] = {0xAB, 'Q', 'M', 'F', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// Nodes nest by recursion; a file may not nest them deeper than this.
constexpr unsigned int MAX_NODE_DEPTH = 256;

// Reporter names passed to Logger::report and to the refusal. Several methods borrow one another's
// name, for example idAtPosition reports as READ_NODE.
const char* const CREATE = "tessera::Bundle::create";
const char* const READ_STRING = "tessera::readString";
const char* const READ_ARRAY = "tessera::Bundle::readArray";
const char* const SEEK_TO = "tessera::Bundle::seekTo";
const char* const SEEK_TO_FIRST_TYPE = "tessera::Bundle::seekToFirstType";
const char* const LOAD_SCENE = "tessera::Bundle::loadScene";
const char* const LOAD_NODE = "tessera::Bundle::loadNode";
const char* const READ_NODE = "tessera::Bundle::readNode";
const char* const SKIP_NODE = "tessera::Bundle::skipNode";
const char* const READ_CAMERA = "tessera::Bundle::readCamera";
const char* const READ_LIGHT = "tessera::Bundle::readLight";
const char* const READ_MODEL = "tessera::Bundle::readModel";
const char* const READ_MESH_SKIN = "tessera::Bundle::readMeshSkin";
const char* const RESOLVE_JOINTS = "tessera::Bundle::resolveJointReferences";
const char* const READ_ANIMATIONS = "tessera::Bundle::readAnimations";
const char* const READ_ANIMATION = "tessera::Bundle::readAnimation";
const char* const READ_CHANNEL = "tessera::Bundle::readAnimationChannel";
const char* const READ_MESH_DATA = "tessera::Bundle::readMeshData";
const char* const LOAD_MESH = "tessera::Bundle::loadMesh";
const char* const LOAD_FONT = "tessera::Bundle::loadFont";

// Every bundle open at the moment, so that one path is opened once.
std::vector<Bundle*>& openBundles()
{
    // A function-local static is built on first use. Bundles are added only after their header is
    // read, and each destructor removes itself.
    static std::vector<Bundle*> bundles;
    return bundles;
}

// Restores a value when the reader leaves, however it leaves.
template <class T>
struct Restore
{
    T& value;
    T saved;
    // Takes a copy of the current value; the destructor writes it back on any return, including
    // early failure returns.
    explicit Restore(T& v) : value(v), saved(v) {}
    ~Restore() { value = saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
};

// Little-endian whatever the host's byte order. The bytes 01 02 00 00 decode to 0x0201, which is
// 513.
unsigned int decodeUint32(const unsigned char* b)
{
    return static_cast<unsigned int>(b[0]) | (static_cast<unsigned int>(b[1]) << 8) |
           (static_cast<unsigned int>(b[2]) << 16) | (static_cast<unsigned int>(b[3]) << 24);
}

// The bits are moved with memcpy, not a pointer cast, so the float is read without aliasing a
// value of another type.
float decodeFloat(const unsigned char* b)
{
    const unsigned int bits = decodeUint32(b);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The primitive types GL defines run from points (0) to triangle fans (6); another value names
// nothing to draw.
bool isPrimitiveType(unsigned int type)
{
    const unsigned int triangleFan = 6;
    return type <= triangleFan;
}

// Reads index `i` from a packed little-endian buffer of 1, 2 or 4-byte indices. Any size other
// than 1 or 2 is taken as 4. With size 2 and i = 3, it reads bytes 6 and 7.
unsigned int indexAt(const unsigned char* data, unsigned int size, size_t i)
{
    const unsigned char* at = data + i * size;
    if (size == 1)
        return at[0];
    if (size == 2)
        return static_cast<unsigned int>(at[0]) | (static_cast<unsigned int>(at[1]) << 8);
    return decodeUint32(at);
}

// A reference is '#' followed by at least one character. "#" alone and "" both name no node, and
// callers then skip the entry.
bool isNodeReference(const std::string& text)
{
    return text.size() > 1 && text[0] == '#';
}

/** Whether `top` is `node` or one of its ancestors. */
bool isAncestorOrSelf(const Node* top, const Node* node)
{
    for (; node; node = node->getParent())
    {
        if (node == top)
            return true;
    }
    return false;
}

/**
 * Whether `from` holds `target` through the references nodes keep: to their children, and
 * through the skin of their model to its joints and to its root node (unless that root node
 * holds the model's node, which the skin then holds no reference on). A skin may not take a
 * reference to a node that holds the skin's own node: the loop would keep itself alive.
 */
bool holds(Node* from, Node* target)
{
    // Depth-first walk over everything `from` keeps alive. `seen` stops the walk from going round
    // a loop of skins that name one another's nodes.
    std::set<Node*> seen;
    std::vector<Node*> waiting{from};
    while (!waiting.empty())
    {
        Node* node = waiting.back();
        waiting.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        if (node == target)
            return true;
        for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            waiting.push_back(child);
        // A model's skin keeps its joints and its root node alive, so these count as edges just
        // like children do.
        if (MeshSkin* skin = node->getModel() ? node->getModel()->getSkin() : nullptr)
        {
            for (unsigned int i = 0; i < skin->getJointCount(); ++i)
                waiting.push_back(skin->getJoint(i));
            // A root node above or at `node` is held without a reference, as the doc above says,
            // so it is not an edge here.
            if (!isAncestorOrSelf(skin->getRootNode(), node))
                waiting.push_back(skin->getRootNode());
        }
    }
    return false;
}

} // namespace

// --- opening ------------------------------------------------------------------------------------

Bundle::Bundle(const char* path, Stream* stream, long fileSize) : _path(path), _stream(stream), _fileSize(fileSize)
{
}

// Removes this bundle from the shared list so a later open of the same path makes a fresh bundle.
// Erasing a bundle that was never registered, one whose header failed, changes nothing.
Bundle::~Bundle()
{
    std::vector<Bundle*>& bundles = openBundles();
    bundles.erase(std::remove(bundles.begin(), bundles.end(), this), bundles.end());
}

// The lambda adapts `open` to loadOrReport's callback shape: an out-pointer and a LoadError.
Bundle* Bundle::create(const char* path)
{
    return loadOrReport<Bundle>([&](Bundle** bundle, LoadError* error) { return open(path, bundle, error); });
}

// Three outcomes. True with a bundle on success. True with null when the file cannot be opened,
// after only a warning. False with `error` filled when the header is refused.
bool Bundle::open(const char* path, Bundle** result, LoadError* error)
{
    *result = nullptr;
    // A null path is looked up and opened as the empty path, so both share one registry entry.
    if (!path)
        path = "";
    // A bundle already open for this path is shared. The caller gets a new reference and must
    // release it like a fresh one.
    for (Bundle* bundle : openBundles())
    {
        if (bundle->_path == path)
        {
            bundle->addRef();
            *result = bundle;
            return true;
        }
    }

    // Only a regular file is opened: a FIFO would block the open, a device never ends.
    const std::string fullPath = getFullPath(path);
    struct stat status;
    FileStream* stream = nullptr;
    if (::stat(fullPath.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        stream = FileStream::create(fullPath.c_str(), "rb");
    if (!stream)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE, "Failed to open file '%s'.", path);
        // A missing or unopenable file is not a refusal: the caller sees success with a null
        // bundle.
        return true;
    }
    // The stream length is clamped to the largest long, because every position and limit below is
    // a long.
    const size_t length = stream->length();
    const long fileSize = length > static_cast<size_t>(std::numeric_limits<long>::max())
                              ? std::numeric_limits<long>::max()
                              : static_cast<long>(length);
    // The RefPtr frees the bundle if the header is refused. Its refusal is taken into `error`
    // first, while the object is still alive.
    RefPtr<Bundle> bundle = adoptRef(new Bundle(path, stream, fileSize));
    if (!bundle->readHeader())
        return bundle->_refusal.take(error);
    // Registered only after the header is accepted, so no other open can share a half-read bundle.
    openBundles().push_back(bundle.get());
    *result = bundle.take();
    return true;
}

bool Bundle::readHeader()
{
    const char* path = _path.c_str();
    unsigned char identifier[sizeof(IDENTIFIER)];
    if (!readBytes(identifier, sizeof(identifier)) || std::memcmp(identifier, IDENTIFIER, sizeof(IDENTIFIER)) != 0)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE, "Invalid QMF header for bundle '%s'.", path);
        return false;
    }
    unsigned char version[2];
    if (!readBytes(version, sizeof(version)))
    {
        Logger::report(Logger::LEVEL_WARN, CREATE, "Failed to read QMF version for bundle '%s'.", path);
        return false;
    }
    // The major version must be exactly 1 and the minor at least 2. Version 1.1 and 2.0 are
    // refused; 1.7 is accepted.
    if (version[0] != 1 || version[1] < 2)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE, "Unsupported version (%d.%d) for bundle '%s' (expected %d.%d).",
                       version[0], version[1], path, 1, 2);
        return false;
    }
    _major = version[0];
    _minor = version[1];

    // With a count of 4,000,000,000 and 1,200 bytes left, the reserve below asks for 100 entries,
    // not four billion.
    unsigned int count = 0;
    if (!readUint32(&count))
    {
        Logger::report(Logger::LEVEL_WARN, CREATE, "Failed to read ref table for bundle '%s'.", path);
        return false;
    }
    // The table grows as references are read (each takes at least 12 bytes): the stored count
    // alone sizes nothing.
    _references.reserve(std::min<size_t>(count, static_cast<size_t>(bytesLeft()) / 12));
    for (unsigned int i = 0; i < count; ++i)
    {
        Reference reference;
        if (!readString(&reference.id))
            return false;
        // An empty id is refused here, so find(null) and find("") can never match an entry.
        if (reference.id.empty() || !readUint32(&reference.type) || !readUint32(&reference.offset))
        {
            Logger::report(Logger::LEVEL_WARN, CREATE, "Failed to read ref number %d for bundle '%s'.", i, path);
            return false;
        }
        // Id and offset are indexed by table position. The offset index is what lets idAtPosition
        // name a record from where the stream stands.
        _idIndex.emplace(reference.id, i);
        _offsetIndex.emplace(reference.offset, i);
        _references.push_back(std::move(reference));
    }
    return true;
}

// --- plain reads ----------------------------------------------------------------------------------

bool Bundle::readBytes(void* data, size_t size)
{
    if (size == 0)
        return true;
    // `_position` advances by what was actually read, even on a short read, so bytesLeft stays
    // true to the stream.
    const size_t got = _stream->read(data, 1, size);
    _position += static_cast<long>(got);
    return got == size;
}

bool Bundle::readUint8(unsigned char* value)
{
    return readBytes(value, 1);
}

bool Bundle::readUint32(unsigned int* value)
{
    unsigned char bytes[4];
    if (!readBytes(bytes, sizeof(bytes)))
        return false;
    *value = decodeUint32(bytes);
    return true;
}

bool Bundle::readFloat(float* value)
{
    unsigned char bytes[4];
    if (!readBytes(bytes, sizeof(bytes)))
        return false;
    *value = decodeFloat(bytes);
    return true;
}

bool Bundle::readFloats(float* values, size_t count)
{
    // Checking against bytesLeft() / 4 first refuses a count whose byte size would run past the
    // file. It also keeps count * 4 from overflowing.
    if (count > static_cast<size_t>(bytesLeft()) / 4)
        return false;
    if (!readBytes(values, count * 4))
        return false;
    // The bytes were read in place; on a big-endian host each float is decoded where it lies.
    const unsigned int probe = 1;
    // The first byte of the integer 1 in memory is 1 only on a little-endian host. There the bytes
    // already read are correct floats.
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    if (first != 1)
    {
        auto* bytes = reinterpret_cast<unsigned char*>(values);
        for (size_t i = 0; i < count; ++i)
        {
            unsigned char word[4];
            std::memcpy(word, bytes + i * 4, 4);
            values[i] = decodeFloat(word);
        }
    }
    return true;
}

bool Bundle::readMatrix(float* m)
{
    return readFloats(m, 16);
}

bool Bundle::seekSet(long offset)
{
    // `_position` changes only when the seek succeeds. A failed seek leaves the tracked position
    // as it was.
    if (!_stream->seek(offset, SEEK_SET))
        return false;
    _position = offset;
    return true;
}

bool Bundle::skipBytes(long count)
{
    // The C library seeks past the end without complaint; a skip must land inside the file.
    if (count > bytesLeft())
        return false;
    return seekSet(_position + count);
}

long Bundle::bytesLeft() const
{
    // Zero, never negative, once the position reaches or passes the end. Every size check can
    // divide by it safely.
    return _position < _fileSize ? _fileSize - _position : 0;
}

// --- value encodings and the reference table ----------------------------------------------------

bool Bundle::readString(std::string* text)
{
    unsigned int length = 0;
    if (!readUint32(&length))
        return _refusal.fail(READ_STRING, "Failed to read the length of a string from a bundle.");
    // The length is checked against the bytes left before the resize, so a corrupt length cannot
    // allocate gigabytes. A zero length reads nothing, because readBytes returns before touching
    // the buffer.
    if (length > static_cast<unsigned long>(bytesLeft()))
        return _refusal.fail(READ_STRING, "Failed to read string from bundle.");
    text->resize(length);
    if (!readBytes(&(*text)[0], length))
        return _refusal.fail(READ_STRING, "Failed to read string from bundle.");
    return true;
}

bool Bundle::skipString()
{
    std::string ignored;
    return readString(&ignored);
}

bool Bundle::readArray(std::vector<unsigned int>* values)
{
    unsigned int count = 0;
    if (!readUint32(&count))
        return _refusal.fail(READ_ARRAY, "Failed to read the length of an array of data (to be read into a std::vector "
                                         "with a specified single element read size).");
    // Each element is four bytes. A count of 300 with 1,000 bytes left passes, since 300 ≤ 250 is
    // false... it fails; 250 with 1,000 bytes left passes.
    if (count > static_cast<unsigned long>(bytesLeft()) / 4)
        return _refusal.fail(READ_ARRAY, "Failed to read an array of data from bundle (into a std::vector with a "
                                         "specified single element read size).");
    values->resize(count);
    for (unsigned int& value : *values)
    {
        if (!readUint32(&value))
            return _refusal.fail(READ_ARRAY, "Failed to read an array of data from bundle (into a std::vector with a "
                                             "specified single element read size).");
    }
    return true;
}

bool Bundle::readArray(std::vector<float>* values)
{
    unsigned int count = 0;
    if (!readUint32(&count))
        return _refusal.fail(READ_ARRAY,
                             "Failed to read the length of an array of data (to be read into a std::vector).");
    if (count > static_cast<unsigned long>(bytesLeft()) / 4)
        return _refusal.fail(READ_ARRAY, "Failed to read an array of data from bundle (into a std::vector).");
    values->resize(count);
    if (!readFloats(values->data(), count))
        return _refusal.fail(READ_ARRAY, "Failed to read an array of data from bundle (into a std::vector).");
    return true;
}

bool Bundle::skipArray(bool floats)
{
    unsigned int count = 0;
    if (!readUint32(&count))
    {
        if (floats)
            return _refusal.fail(READ_ARRAY,
                                 "Failed to read the length of an array of data (to be read into a std::vector).");
        return _refusal.fail(READ_ARRAY, "Failed to read the length of an array of data (to be read into a std::vector "
                                         "with a specified single element read size).");
    }
    // The elements are skipped as raw bytes. `floats` only chooses which readArray message a
    // failure repeats, so skipped and read arrays report alike.
    if (count > static_cast<unsigned long>(bytesLeft()) / 4 || !skipBytes(static_cast<long>(count) * 4))
    {
        if (floats)
            return _refusal.fail(READ_ARRAY, "Failed to read an array of data from bundle (into a std::vector).");
        return _refusal.fail(READ_ARRAY, "Failed to read an array of data from bundle (into a std::vector with a "
                                         "specified single element read size).");
    }
    return true;
}

const Bundle::Reference* Bundle::find(const char* id) const
{
    // A null id is looked up as the empty string, which readHeader never stores, so it always
    // finds nothing.
    auto it = _idIndex.find(id ? id : "");
    return it == _idIndex.end() ? nullptr : &_references[it->second];
}

// Checks the name, then the type, then seeks. The stream stays where it was unless all three pass.
const Bundle::Reference* Bundle::seekTo(const char* id, unsigned int type)
{
    const Reference* reference = find(id);
    if (!reference)
        return _refusal.fail(SEEK_TO, "No object with name '%s' in bundle '%s'.", id ? id : "", _path.c_str());
    if (reference->type != type)
        return _refusal.fail(SEEK_TO, "Object '%s' in bundle '%s' has type %d (expected type %d).", id, _path.c_str(),
                             reference->type, type);
    if (!seekSet(reference->offset))
        return _refusal.fail(SEEK_TO, "Failed to seek to object '%s' in bundle '%s'.", id, _path.c_str());
    return reference;
}

// Takes the first record of the type in table order. It returns null without a refusal when there
// is none, and callers tell the two cases apart with refused().
const Bundle::Reference* Bundle::seekToFirstType(unsigned int type)
{
    for (const Reference& reference : _references)
    {
        if (reference.type != type)
            continue;
        if (!seekSet(reference.offset))
            return _refusal.fail(SEEK_TO_FIRST_TYPE, "Failed to seek to object '%s' in bundle '%s'.",
                                 reference.id.c_str(), _path.c_str());
        return &reference;
    }
    return nullptr;
}

const std::string* Bundle::idAtPosition()
{
    // A record is named by the reference that points at it; one that none points at has no id.
    auto it = _position >= 0 && _position <= static_cast<long>(std::numeric_limits<unsigned int>::max())
                  ? _offsetIndex.find(static_cast<unsigned int>(_position))
                  : _offsetIndex.end();
    // A position that no table entry points at, for example a record nested inside another, cannot
    // be named and is refused.
    if (it == _offsetIndex.end())
        return _refusal.fail(READ_NODE, "No object in bundle '%s' refers to the node record at offset %ld.",
                             _path.c_str(), _position);
    return &_references[it->second].id;
}

const std::string& Bundle::getMaterialPath()
{
    if (!_materialPathComputed)
    {
        _materialPathComputed = true;
        const size_t dot = _path.rfind('.');
        // The material file sits next to the bundle with its extension replaced. "a/b.qmf" gives
        // "a/b.material" (dot at 3). "ab.qmf" (dot at 2) and names without a dot get none. The
        // result, found or not, is computed once and cached.
        if (dot != std::string::npos && dot > 2)
        {
            std::string path = _path.substr(0, dot) + ".material";
            if (FileSystem::fileExists(path.c_str()))
                _materialPath = std::move(path);
        }
    }
    return _materialPath;
}

bool Bundle::contains(const char* id) const
{
    return find(id) != nullptr;
}

unsigned int Bundle::getObjectCount() const
{
    return static_cast<unsigned int>(_references.size());
}

const char* Bundle::getObjectId(unsigned int index) const
{
    return index < _references.size() ? _references[index].id.c_str() : nullptr;
}

unsigned int Bundle::getVersionMajor() const
{
    return _major;
}

unsigned int Bundle::getVersionMinor() const
{
    return _minor;
}

// --- scenes and nodes -------------------------------------------------------------------------------

Scene* Bundle::loadScene(const char* id)
{
    return loadOrReport<Scene>([&](Scene** scene, LoadError* error) { return parseScene(id, scene, error); });
}

bool Bundle::parseScene(const char* id, Scene** scene, LoadError* error)
{
    *scene = readScene(id);
    return _refusal.take(error);
}

Scene* Bundle::readScene(const char* id)
{
    _meshSkins.clear();
    const Reference* reference = id ? seekTo(id, SCENE) : seekToFirstType(SCENE);
    // A refused seekTo has already reported. A null result without a refusal comes from
    // seekToFirstType finding no scene, which is reported next.
    if (_refusal.refused())
        return Refusal();
    if (!reference)
        return _refusal.fail(LOAD_SCENE, "Failed to load scene from bundle; bundle contains no scene objects.");
    // The scene takes the id of the record it was read from, which an explicit id and a
    // first-of-type lookup both end on.
    const std::string* sceneId = idAtPosition();
    if (!sceneId)
        return Refusal();
    RefPtr<Scene> scene = adoptRef(Scene::create(sceneId->c_str()));

    unsigned int nodeCount = 0;
    if (!readUint32(&nodeCount))
        return _refusal.fail(LOAD_SCENE, "Failed to read the scene's number of children.");
    // Each top-level node record follows the last one directly. A null node with no refusal, from
    // an unknown node type, is simply not added.
    for (unsigned int i = 0; i < nodeCount; ++i)
    {
        RefPtr<Node> node = adoptRef(readNode(scene.get(), nullptr));
        if (_refusal.refused())
            return Refusal();
        if (node)
            scene->addNode(node.get());
    }

    std::string camera;
    if (!readString(&camera))
        return Refusal();
    // The active camera is stored as a '#' reference to a node. Any other string leaves the camera
    // unset.
    if (isNodeReference(camera))
    {
        // A name the scene does not have leaves the active camera as it is.
        if (Node* node = scene->findNode(camera.c_str() + 1))
            scene->setActiveCamera(node->getCamera());
    }

    float ambient[3];
    const char* const components[3] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i)
    {
        if (!readFloat(&ambient[i]))
            return _refusal.fail(LOAD_SCENE, "Failed to read %s component of the scene's ambient color in bundle '%s'.",
                                 components[i], _path.c_str());
    }
    scene->setAmbientColor(ambient[0], ambient[1], ambient[2]);

    // Animations are read first, while the scene is the lookup for their targets; they do not need
    // the tracked nodes. Joints are resolved afterwards.
    if (!readAllAnimations(scene.get(), LOAD_SCENE))
        return Refusal();
    // A joint the scene does not hold is read from its own record, once: a node read again for
    // each skin that names it would bring the skins of its model along, which may name it again.
    TrackNodes tracking(this);
    // Joints are looked up in the scene (root is null), and records are read only for ids the
    // scene lacks.
    if (!resolveJointReferences(scene.get(), nullptr))
        return Refusal();
    return scene.take();
}

Bundle::TrackNodes::TrackNodes(Bundle* bundle) : _bundle(bundle)
{
    // A fresh map per load. readNode adds every node it creates, each with an extra reference held
    // by the map.
    _bundle->_trackedNodes.reset(new std::map<std::string, Node*>());
}

Bundle::TrackNodes::~TrackNodes()
{
    // Drops the extra reference readNode took for each tracked node. Nodes that nothing else kept,
    // such as a joint a skin left out, are freed here.
    for (const auto& tracked : *_bundle->_trackedNodes)
        tracked.second->release();
    _bundle->_trackedNodes.reset();
}

Node* Bundle::loadNode(const char* id, Scene* scene)
{
    return loadOrReport<Node>([&](Node** node, LoadError* error) { return parseNode(id, scene, node, error); });
}

bool Bundle::parseNode(const char* id, Scene* scene, Node** node, LoadError* error)
{
    *node = readRootNode(id, scene);
    return _refusal.take(error);
}

Node* Bundle::readRootNode(const char* id, Scene* scene)
{
    _meshSkins.clear();
    TrackNodes tracking(this);

    RefPtr<Node> node;
    // A node the scene already has is returned with a new reference instead of being read again
    // from the file.
    if (Node* existing = scene && id ? scene->findNode(id) : nullptr)
    {
        node = retainRef(existing);
    }
    else
    {
        // seekTo(null, NODE) finds nothing and refuses, so a node load without an id fails here.
        if (!seekTo(id, NODE))
            return Refusal();
        node = adoptRef(readNode(scene, nullptr));
        if (_refusal.refused())
            return Refusal();
    }
    // Animations are read for the nodes this load tracks (null: no scene to look them up in).
    if (!resolveJointReferences(scene, node.get()) || !readAllAnimations(nullptr, LOAD_NODE))
        return Refusal();
    // The order matters: joints first, because resolving may read more node records into the
    // tracked map, and the animations then search that map for their targets.
    return node.take();
}

bool Bundle::readAllAnimations(Scene* scene, const char* reporter)
{
    // Every animations record in the table is read, in table order. `reporter` lets a seek failure
    // carry the name of the load that asked.
    for (const Reference& animations : _references)
    {
        if (animations.type != ANIMATIONS)
            continue;
        if (!seekSet(animations.offset))
            return _refusal.fail(reporter, "Failed to seek to object '%s' in bundle '%s'.", animations.id.c_str(),
                                 _path.c_str());
        if (!readAnimations(scene, animations))
            return false;
    }
    return true;
}

void Bundle::setTransform(Node* node, const float* m)
{
    Vector3 scale;
    Quaternion rotation;
    Vector3 translation;
    // The stored matrix is split into scale, rotation and translation, because nodes keep those
    // parts, not a matrix.
    Matrix(m).decompose(&scale, &rotation, &translation);
    node->setScale(scale);
    node->setRotation(rotation);
    node->setTranslation(translation);
}

Node* Bundle::readNode(Scene* scene, Node* root)
{
    const std::string* idAt = idAtPosition();
    if (!idAt)
        return Refusal();
    const std::string& id = *idAt;
    // Both the records being built and those being skipped count. A chain of 256 nested records is
    // refused, however it mixes reads and skips.
    if (_readPath.size() + _skipDepth >= MAX_NODE_DEPTH)
        return _refusal.fail(READ_NODE, "Node '%s' in bundle '%s' is nested deeper than %u levels.", id.c_str(),
                             _path.c_str(), MAX_NODE_DEPTH);
    // A record already read during this load is stepped over, and the same node is returned with a
    // fresh reference for the caller to adopt.
    if (_trackedNodes)
    {
        auto tracked = _trackedNodes->find(id);
        if (tracked != _trackedNodes->end())
        {
            if (!skipNode())
                return Refusal();
            tracked->second->addRef();
            return tracked->second;
        }
    }

    unsigned int type = 0;
    if (!readUint32(&type))
        return _refusal.fail(READ_NODE, "Failed to read node type for node '%s'.", id.c_str());
    RefPtr<Node> node;
    // Record layout after the id: type, a 16-float transform, the parent's id, the child count and
    // children, then camera, light and model. A type other than the two returns null with no
    // refusal.
    if (type == Node::NODE)
        node = adoptRef(Node::create(id.c_str()));
    else if (type == Node::JOINT)
        node = adoptRef(Joint::create(id.c_str()));
    else
        return nullptr;
    if (_trackedNodes)
    {
        // Held until the load ends: a node let go of on the way (a joint a skin refused) is
        // still there for the animations read after the joints.
        (*_trackedNodes)[id] = node.get();
        node->addRef();
    }
    // In a node load without a scene, the first node read becomes the root, and its descendants
    // look up existing nodes under it.
    if (!scene && !root)
        root = node.get();

    float m[16];
    if (!readMatrix(m))
        return _refusal.fail(READ_NODE, "Failed to read transform for node '%s'.", id.c_str());
    setTransform(node.get(), m);
    // The parent's id: the nesting already says it.
    if (!skipString())
        return Refusal();

    // The children are read before the node's own camera, light and model, in the order the record
    // stores them.
    unsigned int childCount = 0;
    if (!readUint32(&childCount))
        return _refusal.fail(READ_NODE, "Failed to read children count for node '%s'.", id.c_str());
    if (!readChildren(node.get(), childCount, scene, root))
        return Refusal();
    if (!readAttachments(node.get()))
        return Refusal();
    return node.take();
}

bool Bundle::readChildren(Node* node, unsigned int childCount, Scene* scene, Node* root)
{
    // `_readPath` is the chain of records being built. The Pop guard cuts it back to this depth on
    // every return.
    const size_t depth = _readPath.size();
    struct Pop
    {
        std::vector<Node*>& path;
        size_t depth;
        ~Pop() { path.resize(depth); }
    } pop{_readPath, depth};
    _readPath.push_back(node);
    for (unsigned int i = 0; i < childCount; ++i)
    {
        const std::string* childId = idAtPosition();
        if (!childId)
            return false;
        // A child that already exists in the scene, under the root, or as the root itself is
        // reused. Its record is skipped, keeping the stream aligned, and the existing node is
        // attached.
        Node* existing = scene ? scene->findNode(childId->c_str()) : nullptr;
        if (!existing && root && root != node)
            existing = root->findNode(childId->c_str());
        if (!existing && root && root->getId() == *childId && root != node)
            existing = root;
        // The root check above is needed because root->findNode searches only below the root.
        if (existing)
        {
            if (!skipNode())
                return false;
            attachChild(node, existing);
        }
        else
        {
            RefPtr<Node> child = adoptRef(readNode(scene, root));
            if (_refusal.refused())
                return false;
            if (child)
                attachChild(node, child.get());
        }
    }
    return true;
}

bool Bundle::readAttachments(Node* node)
{
    RefPtr<Camera> camera = adoptRef(readCamera(true));
    if (_refusal.refused())
        return false;
    if (camera)
        node->setCamera(camera.get());
    RefPtr<Light> light = adoptRef(readLight(true));
    if (_refusal.refused())
        return false;
    if (light)
        node->setLight(light.get());
    RefPtr<Model> model = adoptRef(readModel(true));
    if (_refusal.refused())
        return false;
    if (model)
        node->setModel(model.get());
    return true;
}

bool Bundle::attachChild(Node* parent, Node* child)
{
    // A child taken from the nodes already read may not be one whose record is still being read
    // (nor above one): the tree would close on itself once those records are attached.
    bool cycle = std::find(_readPath.begin(), _readPath.end(), child) != _readPath.end();
    // Climbs from the outermost record being built through its parents. Attaching any of those
    // nodes as a child would close a loop.
    for (Node* above = _readPath.empty() ? nullptr : _readPath.front(); above && !cycle; above = above->getParent())
        cycle = above == child;
    if (cycle)
    {
        Logger::report(Logger::LEVEL_WARN, READ_NODE,
                       "Node '%s' in bundle '%s' names its own ancestor '%s' as a child; the child is left out.",
                       parent->getId(), _path.c_str(), child->getId());
        return false;
    }
    parent->addChild(child);
    return true;
}

bool Bundle::skipNode()
{
    const std::string* idAt = idAtPosition();
    if (!idAt)
        return false;
    const char* id = idAt->c_str();
    if (_readPath.size() + _skipDepth >= MAX_NODE_DEPTH)
        return _refusal.fail(SKIP_NODE, "Node '%s' in bundle '%s' is nested deeper than %u levels.", id, _path.c_str(),
                             MAX_NODE_DEPTH);
    unsigned int type = 0;
    if (!readUint32(&type))
        return _refusal.fail(SKIP_NODE, "Failed to skip node type for node '%s'.", id);
    // The transform is 16 floats of 4 bytes each, which is 64 bytes.
    if (!skipBytes(64))
        return _refusal.fail(SKIP_NODE, "Failed to skip over node transform for node '%s'.", id);
    if (!skipString())
        return false;
    unsigned int childCount = 0;
    if (!readUint32(&childCount))
        return _refusal.fail(SKIP_NODE, "Failed to skip over node's children count for node '%s'.", id);
    {
        // The skip depth is raised only while the children are skipped, and Restore puts it back
        // even when a child fails.
        Restore<unsigned int> depth(_skipDepth);
        ++_skipDepth;
        for (unsigned int i = 0; i < childCount; ++i)
        {
            if (!skipNode())
                return false;
        }
    }
    // Parsed only: a skipped record makes no objects (a skin made here would be freed while its
    // joints still wait to be resolved).
    readCamera(false);
    // Each attachment parse may refuse. The next one is tried only after the last succeeded, so
    // the first failure stays the report.
    if (!_refusal.refused())
        readLight(false);
    if (!_refusal.refused())
        readModel(false);
    return !_refusal.refused();
}

Camera* Bundle::readCamera(bool create)
{
    unsigned char type = 0;
    if (!readUint8(&type))
        return _refusal.fail(READ_CAMERA, "Failed to load camera type in bundle '%s'.", _path.c_str());
    // Type 0 means no camera. Type 1 reads a field of view after the common fields, type 2 reads
    // two zoom values, and anything else is refused.
    if (type == 0)
        return nullptr;
    float aspectRatio = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    if (!readFloat(&aspectRatio))
        return _refusal.fail(READ_CAMERA, "Failed to load camera aspect ratio in bundle '%s'.", _path.c_str());
    if (!readFloat(&nearPlane))
        return _refusal.fail(READ_CAMERA, "Failed to load camera near plane in bundle '%s'.", _path.c_str());
    if (!readFloat(&farPlane))
        return _refusal.fail(READ_CAMERA, "Failed to load camera far plane in bundle '%s'.", _path.c_str());
    // With `create` false the bytes are still consumed, so a skipped record ends in the same place
    // as a read one.
    if (type == 1)
    {
        float fieldOfView = 0.0f;
        if (!readFloat(&fieldOfView))
            return _refusal.fail(READ_CAMERA, "Failed to load camera field of view in bundle '%s'.", _path.c_str());
        return create ? Camera::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane) : nullptr;
    }
    if (type == 2)
    {
        float zoomX = 0.0f;
        float zoomY = 0.0f;
        if (!readFloat(&zoomX))
            return _refusal.fail(READ_CAMERA, "Failed to load camera zoomX in bundle '%s'.", _path.c_str());
        if (!readFloat(&zoomY))
            return _refusal.fail(READ_CAMERA, "Failed to load camera zoomY in bundle '%s'.", _path.c_str());
        return create ? Camera::createOrthographic(zoomX, zoomY, aspectRatio, nearPlane, farPlane) : nullptr;
    }
    return _refusal.fail(READ_CAMERA, "Unsupported camera type (%d) in bundle '%s'.", type, _path.c_str());
}

Light* Bundle::readLight(bool create)
{
    unsigned char type = 0;
    if (!readUint8(&type))
        return _refusal.fail(READ_LIGHT, "Failed to load light type in bundle '%s'.", _path.c_str());
    if (type == 0)
        return nullptr;
    float color[3];
    if (!readFloats(color, 3))
        return _refusal.fail(READ_LIGHT, "Failed to load light color in bundle '%s'.", _path.c_str());
    const Vector3 colour(color[0], color[1], color[2]);
    // Directional lights read only the color, point lights add a range, and spot lights add range,
    // inner and outer angles.
    if (type == Light::DIRECTIONAL)
        return create ? Light::createDirectional(colour) : nullptr;
    if (type == Light::POINT)
    {
        float range = 0.0f;
        if (!readFloat(&range))
            return _refusal.fail(READ_LIGHT, "Failed to load point light range in bundle '%s'.", _path.c_str());
        return create ? Light::createPoint(colour, range) : nullptr;
    }
    if (type == Light::SPOT)
    {
        float range = 0.0f;
        float inner = 0.0f;
        float outer = 0.0f;
        if (!readFloat(&range))
            return _refusal.fail(READ_LIGHT, "Failed to load spot light range in bundle '%s'.", _path.c_str());
        if (!readFloat(&inner))
            return _refusal.fail(READ_LIGHT, "Failed to load spot light inner angle in bundle '%s'.", _path.c_str());
        if (!readFloat(&outer))
            return _refusal.fail(READ_LIGHT, "Failed to load spot light outer angle in bundle '%s'.", _path.c_str());
        return create ? Light::createSpot(colour, range, inner, outer) : nullptr;
    }
    return _refusal.fail(READ_LIGHT, "Unsupported light type (%d) in bundle '%s'.", type, _path.c_str());
}

Model* Bundle::readModel(bool create)
{
    std::string mesh;
    if (!readString(&mesh))
        return Refusal();
    // Not a '#' reference means no model: null with no refusal, and nothing further is read for
    // the model.
    if (!isNodeReference(mesh))
        return nullptr;
    const char* meshId = mesh.c_str() + 1;
    RefPtr<Model> model;
    // The mesh is only loaded when objects are made. readMesh seeks away and returns, so the
    // stream is back in this record afterwards.
    if (create)
    {
        RefPtr<Mesh> loaded = adoptRef(readMesh(meshId));
        if (!loaded)
            return Refusal();
        model = adoptRef(Model::create(loaded.get()));
    }

    unsigned char hasSkin = 0;
    if (!readUint8(&hasSkin))
        return _refusal.fail(READ_MODEL, "Failed to load whether model with mesh '%s' has a mesh skin in bundle '%s'.",
                             meshId, _path.c_str());
    // With no model (a skipped record) readMeshSkin still parses the skin's bytes but keeps
    // nothing.
    if (hasSkin && !readMeshSkin(model.get()))
        return Refusal();

    unsigned int materialCount = 0;
    if (!readUint32(&materialCount))
        return _refusal.fail(READ_MODEL, "Failed to load material count for model with mesh '%s' in bundle '%s'.",
                             meshId, _path.c_str());
    for (unsigned int i = 0; i < materialCount; ++i)
    {
        std::string name;
        if (!readString(&name))
            return Refusal();
        // Material names are always read to stay aligned, but applied only to a made model, and
        // only when a material file exists beside the bundle.
        if (!model || getMaterialPath().empty())
            continue;
        Material* loaded = nullptr;
        LoadError error;
        if (!Material::parse((_materialPath + "#" + name).c_str(), &loaded, &error))
            return _refusal.fail(std::move(error));
        RefPtr<Material> material = adoptRef(loaded);
        // Material i goes to part i when the mesh has parts; with none, index -1 sets it on the
        // whole model.
        if (material)
            model->setMaterial(material.get(), model->getMesh()->getPartCount() > 0 ? static_cast<int>(i) : -1);
    }
    return model.take();
}

bool Bundle::readMeshSkin(Model* model)
{
    // The skin and its data are built even when parsing only. Either may be discarded on any
    // return before the hand-off below.
    std::unique_ptr<MeshSkin> skin(model ? new MeshSkin() : nullptr);
    std::unique_ptr<MeshSkinData> data(new MeshSkinData());

    float bindShape[16];
    if (!readMatrix(bindShape))
        return _refusal.fail(READ_MESH_SKIN, "Failed to load bind shape for mesh skin in bundle '%s'.", _path.c_str());
    if (skin)
        skin->setBindShape(bindShape);
    unsigned int jointCount = 0;
    if (!readUint32(&jointCount))
        return _refusal.fail(READ_MESH_SKIN, "Failed to load joint count for mesh skin in bundle '%s'.", _path.c_str());
    // A zero count is refused, so resolveRootJoint can always ask the skin for joint 0.
    if (jointCount == 0)
        return _refusal.fail(READ_MESH_SKIN,
                             "Invalid joint count (must be greater than 0) for mesh skin in bundle '%s'.",
                             _path.c_str());
    // Each joint id takes at least four bytes; the count sizes the skin's joints and palette.
    if (jointCount > static_cast<unsigned long>(bytesLeft()) / 4)
        return _refusal.fail(READ_MESH_SKIN,
                             "Invalid joint count (%u) for mesh skin in bundle '%s': the file holds fewer.", jointCount,
                             _path.c_str());
    // Each joint id is a string with a 4-byte length, so a count above bytesLeft() / 4 cannot be
    // true. For example 1,000 joints need at least 4,000 bytes left.
    if (skin)
        skin->setJointCount(jointCount);
    data->joints.reserve(jointCount);
    for (unsigned int i = 0; i < jointCount; ++i)
    {
        data->joints.emplace_back();
        if (!readString(&data->joints.back()))
            return false;
    }

    unsigned int bindPoseCount = 0;
    if (!readUint32(&bindPoseCount))
        return _refusal.fail(READ_MESH_SKIN, "Failed to load number of joint bind poses in bundle '%s'.",
                             _path.c_str());
    // Any nonzero count means one matrix per joint, not `bindPoseCount` matrices. With 3 joints, 3
    // × 64 bytes are read.
    if (bindPoseCount != 0)
    {
        for (unsigned int i = 0; i < jointCount; ++i)
        {
            float m[16];
            if (!readMatrix(m))
                return _refusal.fail(READ_MESH_SKIN,
                                     "Failed to load joint bind pose matrix (for joint with index %d) in bundle '%s'.",
                                     i, _path.c_str());
            data->inverseBindPoses.emplace_back(m);
        }
    }
    // Parsing only: the data is dropped here, and nothing is queued for resolving.
    if (!model)
        return true;
    // `data->skin` is taken before release() so it keeps pointing at the skin after the model owns
    // it.
    data->skin = skin.get();
    model->setSkin(skin.release());
    data->model = model;
    model->addRef();
    _meshSkins.push_back(std::move(data));
    return true;
}

Bundle::MeshSkinData::~MeshSkinData()
{
    // Releases the reference readMeshSkin took, once the skin's joints have been resolved or the
    // list is cleared.
    if (model)
        model->release();
}

Node* Bundle::fetchNode(const std::string& id, Scene* scene, Node* root)
{
    // Searches the scene, then the root itself, then below the root. A node found gets an extra
    // reference so the caller can adopt it as it would a new one.
    Node* node = scene ? scene->findNode(id.c_str()) : nullptr;
    if (!node && root)
        node = root->getId() == id ? root : root->findNode(id.c_str());
    if (node)
    {
        node->addRef();
        return node;
    }
    // Only an id nothing loaded has is read from its own record, which moves the stream to that
    // record.
    if (!seekTo(id.c_str(), NODE))
        return Refusal();
    return readNode(scene, root);
}

bool Bundle::resolveJointReferences(Scene* scene, Node* root)
{
    // The skins' models are let go of however the resolving ends.
    struct Clear
    {
        std::vector<std::unique_ptr<MeshSkinData>>& skins;
        ~Clear() { skins.clear(); }
    } clear{_meshSkins};
    // Nodes read here may carry skins of their own; they join the end of the list and are
    // resolved in turn.
    for (size_t s = 0; s < _meshSkins.size(); ++s)
    {
        // Loops by index because `_meshSkins` grows while it runs, and a reference into it would
        // dangle. `data` is only used before the next fetch can append.
        MeshSkinData& data = *_meshSkins[s];
        // The node that carries the skin's model, the node a joint must not keep alive.
        Node* owner = data.model->getNode();
        if (!resolveJoints(data, owner, scene, root) || !resolveRootJoint(data, owner, scene, root))
            return false;
    }
    return true;
}

bool Bundle::resolveJoints(MeshSkinData& data, Node* owner, Scene* scene, Node* root)
{
    for (size_t i = 0; i < data.joints.size(); ++i)
    {
        // An entry without '#' leaves slot i empty. A node that is not a joint is also left out,
        // silently.
        if (!isNodeReference(data.joints[i]))
            continue;
        RefPtr<Node> node = adoptRef(fetchNode(data.joints[i].substr(1), scene, root));
        if (_refusal.refused())
            return false;
        if (!node || node->getType() != Node::JOINT)
            continue;
        Joint* joint = static_cast<Joint*>(node.get());
        // A joint that holds the owner would be kept alive by the owner's skin and keep it alive
        // in turn, so it is left out with a warning.
        if (owner && holds(joint, owner))
        {
            Logger::report(Logger::LEVEL_WARN, RESOLVE_JOINTS,
                           "Joint '%s' in bundle '%s' holds node '%s', whose skin names it; the joint is left out.",
                           joint->getId(), _path.c_str(), owner->getId());
            continue;
        }
        // The bind pose of index i goes to joint i. When the file stored none, the joint keeps
        // what it has.
        if (i < data.inverseBindPoses.size())
            joint->setInverseBindPose(data.inverseBindPoses[i]);
        data.skin->setJoint(joint, static_cast<unsigned int>(i));
    }
    return true;
}

bool Bundle::resolveRootJoint(MeshSkinData& data, Node* owner, Scene* scene, Node* root)
{
    MeshSkin* skin = data.skin;
    // Slot 0 may be empty when the first id was not a reference or its joint was left out, and
    // then no root joint is set.
    Joint* first = skin->getJointCount() > 0 ? skin->getJoint(0u) : nullptr;
    if (!first)
        return true;
    Joint* rootJoint = first;
    Node* top = first;
    // Climbs to the topmost loaded ancestor. `rootJoint` ends as the highest ancestor that is one
    // of this skin's joints. For a chain hips, spine, arm with joints spine and arm, root joint is
    // spine and top is hips.
    for (Node* above = first->getParent(); above; above = above->getParent())
    {
        top = above;
        if (above->getType() == Node::JOINT && skin->getJointIndex(static_cast<Joint*>(above)) >= 0)
            rootJoint = static_cast<Joint*>(above);
    }

    // The loaded tree may stop below the file's real top, so the file's parent ids are followed
    // from the topmost loaded node.
    std::string id = top->getId();
    if (!followParentIds(&id))
        return false;
    RefPtr<Node> topNode;
    // When the file's top is not the root joint, that top record is fetched. Existing nodes among
    // its children are attached rather than read again, joining the hierarchy above the joint.
    if (id != rootJoint->getId())
    {
        topNode = adoptRef(fetchNode(id, scene, root));
        if (_refusal.refused())
            return false;
    }
    // A root node above the skin's node is held without a reference; one that holds it through
    // other skins' references would make a loop of references all the same.
    Node* rootNode = rootJoint->getRootNode();
    if (owner && !isAncestorOrSelf(rootNode, owner) && holds(rootNode, owner))
    {
        Logger::report(Logger::LEVEL_WARN, RESOLVE_JOINTS,
                       "The hierarchy of root joint '%s' in bundle '%s' holds node '%s', whose skin it would "
                       "drive; the skin is left without a root joint.",
                       rootJoint->getId(), _path.c_str(), owner->getId());
        return true;
    }
    skin->setRootJoint(rootJoint);
    // Held only until the root joint is set, so the hierarchy fetched above the joint lives at
    // least that long.
    topNode.reset();

    // A root joint that sits among the scene's top-level nodes is taken out of that list and left
    // to the skin.
    if (scene)
    {
        for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        {
            if (node == rootJoint)
            {
                scene->removeNode(rootJoint);
                break;
            }
        }
    }
    return true;
}

bool Bundle::followParentIds(std::string* id)
{
    // Follow the file's parent ids above what is loaded; a chain that comes back on itself has
    // no top.
    std::set<std::string> visited;
    for (;;)
    {
        // A repeated id means the parent ids loop, for example A names B and B names A.
        if (!visited.insert(*id).second)
            return _refusal.fail(RESOLVE_JOINTS, "Node '%s' in bundle '%s' is its own ancestor.", id->c_str(),
                                 _path.c_str());
        const Reference* reference = find(id->c_str());
        if (!reference)
            return _refusal.fail(RESOLVE_JOINTS, "No object with name '%s' in bundle '%s'.", id->c_str(),
                                 _path.c_str());
        // Jumps straight to the parent id: the record's 4-byte type plus the 64-byte transform,
        // which is 68 bytes.
        if (!seekSet(reference->offset) || !skipBytes(68))
            return _refusal.fail(RESOLVE_JOINTS,
                                 "Failed to skip over node type and transform for node '%s' in bundle '%s'.",
                                 id->c_str(), _path.c_str());
        std::string parent;
        if (!readString(&parent))
            return false;
        // An empty parent id marks the top of the chain, and `*id` then holds it.
        if (parent.empty())
            return true;
        *id = std::move(parent);
    }
}

// --- animations ---------------------------------------------------------------------------------------

bool Bundle::readAnimationChannelData(std::vector<unsigned int>* keyTimes, std::vector<float>* keyValues)
{
    // The tangents and interpolations are not used (a bundle's channels interpolate linearly),
    // so they are passed over.
    return readArray(keyTimes) && readArray(keyValues) && skipArray(true) && skipArray(true) && skipArray(false);
}

bool Bundle::skipAnimationChannelData()
{
    // The same five arrays, in the same order as readAnimationChannelData: key times, key values,
    // two float arrays and a final integer array.
    for (bool floats : {false, true, true, true, false})
    {
        if (!skipArray(floats))
            return false;
    }
    return true;
}

Animation* Bundle::addAnimationChannel(Animation* animation, Node* target, const std::string& animationId,
                                       int propertyId, const std::vector<unsigned int>& keyTimes,
                                       const std::vector<float>& keyValues)
{
    // The target says how many floats the property has; -1 means it has no such property.
    const int components = target->getAnimationPropertyComponentCount(propertyId);
    const size_t keyCount = keyTimes.size();
    // The curve reads key count x component count values: fewer stored would be read past.
    if (components > 0 && keyValues.size() / static_cast<size_t>(components) < keyCount)
        return _refusal.fail(
            READ_CHANNEL,
            "Animation '%s' in bundle '%s' has %zu key values for %zu keys of %d components (target '%s').",
            animationId.c_str(), _path.c_str(), keyValues.size(), keyCount, components, target->getId());
    // The first channel of an animation creates the animation through the target's own checks.
    if (!animation)
        return target->createAnimation(animationId.c_str(), propertyId, static_cast<unsigned int>(keyCount),
                                       keyTimes.data(), keyValues.data(), Curve::LINEAR);

    // A further channel meets the checks a new animation's first channel meets.
    if (components <= 0)
    {
        Logger::report(Logger::LEVEL_WARN, READ_CHANNEL,
                       "Property ID %d is invalid for target '%s' of animation '%s'; the channel is left out.",
                       propertyId, target->getId(), animationId.c_str());
        return animation;
    }
    // The product check is divided to avoid overflow: components must be at most MAX_VALUE_COUNT /
    // keyCount. More than two keys whose last time equals the first are also left out.
    if (keyCount == 0 || keyCount > Curve::MAX_POINT_COUNT ||
        static_cast<unsigned int>(components) > Curve::MAX_VALUE_COUNT / keyCount ||
        (keyCount > 2 && keyTimes[keyCount - 1] == keyTimes[0]))
    {
        Logger::report(Logger::LEVEL_WARN, READ_CHANNEL,
                       "Animation '%s' has a channel of %zu keys on '%s' that cannot be made; it is left out.",
                       animationId.c_str(), keyCount, target->getId());
        return animation;
    }
    animation->createChannel(target, propertyId, static_cast<unsigned int>(keyCount), keyTimes.data(), keyValues.data(),
                             nullptr, nullptr, Curve::LINEAR);
    return animation;
}

bool Bundle::readAnimations(Scene* scene, const Reference& reference)
{
    // One record, read two ways: for a scene, whose channels must all target its nodes, and for
    // a node load (no scene), which takes the channels on the nodes it read and passes over the rest.
    unsigned int animationCount = 0;
    if (!readUint32(&animationCount))
    {
        if (scene)
            return _refusal.fail(READ_ANIMATIONS, "Failed to read the number of animations in the scene.");
        return _refusal.fail(LOAD_NODE, "Failed to read the number of animations for object '%s'.",
                             reference.id.c_str());
    }
    // Shared across every channel of every animation in the record, so each channel overwrites the
    // last one's keys.
    std::vector<unsigned int> keyTimes;
    std::vector<float> keyValues;
    for (unsigned int i = 0; i < animationCount; ++i)
    {
        std::string animationId;
        if (!readString(&animationId))
            return false;
        unsigned int channelCount = 0;
        if (!readUint32(&channelCount))
        {
            if (scene)
                return _refusal.fail(READ_ANIMATION, "Failed to read animation channel count for animation '%s'.",
                                     animationId.c_str());
            return _refusal.fail(LOAD_NODE, "Failed to read the number of animation channels for animation '%s'.",
                                 animationId.c_str());
        }
        // Reset per animation id. The first channel created for that id makes it, and each later
        // channel is added to it.
        Animation* animation = nullptr;
        for (unsigned int c = 0; c < channelCount; ++c)
        {
            if (!readAnimationChannel(scene, animationId, &animation, &keyTimes, &keyValues))
                return false;
        }
    }
    return true;
}

bool Bundle::readAnimationChannel(Scene* scene, const std::string& animationId, Animation** animation,
                                  std::vector<unsigned int>* keyTimes, std::vector<float>* keyValues)
{
    std::string targetId;
    if (!readString(&targetId))
        return false;
    // In a scene, every channel must name its target. In a node load, an empty id simply finds no
    // tracked node and the channel is skipped.
    if (scene && targetId.empty())
        return _refusal.fail(READ_CHANNEL, "Failed to read target id for animation '%s'.", animationId.c_str());
    // Looked up before the property id is read. The result only chooses the wording of a read
    // failure.
    Node* target = findAnimationTarget(scene, targetId);
    unsigned int propertyId = 0;
    if (!readUint32(&propertyId))
    {
        if (scene || target)
            return _refusal.fail(scene ? READ_CHANNEL : LOAD_NODE,
                                 "Failed to read target attribute for animation '%s'.", animationId.c_str());
        return _refusal.fail(LOAD_NODE, "Failed to skip over target attribute for animation '%s'.",
                             animationId.c_str());
    }
    // A node load passes over channels on nodes it did not read, skipping their data so the stream
    // stays aligned.
    if (!target)
    {
        if (scene)
            return _refusal.fail(READ_CHANNEL, "Failed to find the animation target (with id '%s') for animation '%s'.",
                                 targetId.c_str(), animationId.c_str());
        return skipAnimationChannelData();
    }
    if (!readAnimationChannelData(keyTimes, keyValues))
        return false;
    // Property 0 makes no channel, though its data has been read.
    if (propertyId != 0)
        *animation =
            addAnimationChannel(*animation, target, animationId, static_cast<int>(propertyId), *keyTimes, *keyValues);
    return !_refusal.refused();
}

Node* Bundle::findAnimationTarget(Scene* scene, const std::string& id) const
{
    if (scene)
        return scene->findNode(id.c_str());
    // Without a scene the tracked map is the lookup, so this needs a TrackNodes alive, as
    // readRootNode keeps it during readAllAnimations.
    auto tracked = _trackedNodes->find(id);
    return tracked == _trackedNodes->end() ? nullptr : tracked->second;
}

// --- meshes -------------------------------------------------------------------------------------------

Bundle::MeshData* Bundle::readMeshData()
{
    // Layout: vertex elements, vertex bytes, bounding box, bounding sphere, then parts, each with
    // its own indices.
    unsigned int elementCount = 0;
    if (!readUint32(&elementCount))
        return _refusal.fail(READ_MESH_DATA, "Failed to load vertex element count.");
    if (elementCount == 0)
        return _refusal.fail(READ_MESH_DATA,
                             "Failed to load mesh data; invalid vertex element count (must be greater than 0).");
    // Elements are gathered as they are read: the count alone sizes nothing.
    std::vector<VertexFormat::Element> elements;
    // Accumulated in 64 bits, in bytes. Elements of 3, 3 and 2 floats give a 32-byte vertex.
    uint64_t vertexSize = 0;
    for (unsigned int i = 0; i < elementCount; ++i)
    {
        unsigned int usage = 0;
        unsigned int size = 0;
        if (!readUint32(&usage))
            return _refusal.fail(READ_MESH_DATA, "Failed to load vertex usage.");
        if (!readUint32(&size))
            return _refusal.fail(READ_MESH_DATA, "Failed to load vertex size.");
        // An empty element would give an empty vertex (its count divides by the vertex size), a
        // huge one a vertex size past 32 bits.
        vertexSize += static_cast<uint64_t>(size) * sizeof(float);
        if (size == 0 || vertexSize > std::numeric_limits<unsigned int>::max())
            return _refusal.fail(READ_MESH_DATA,
                                 "Failed to load mesh data; invalid size %u of vertex element %u in bundle '%s'.", size,
                                 i, _path.c_str());
        // Any usage is kept: one that names no attribute feeds none when bound, and its bytes
        // are stepped over.
        elements.emplace_back(static_cast<VertexFormat::Usage>(usage), size);
    }
    // The vertex format is built from the elements gathered above, so it matches exactly what the
    // file declared.
    std::unique_ptr<MeshData> data(new MeshData(VertexFormat(elements.data(), elementCount)));

    unsigned int vertexByteCount = 0;
    if (!readUint32(&vertexByteCount))
        return _refusal.fail(READ_MESH_DATA, "Failed to load vertex byte count.");
    if (vertexByteCount == 0)
        return _refusal.fail(READ_MESH_DATA, "Failed to load mesh data; invalid vertex byte count of 0.");
    // Any bytes that do not fill a whole vertex are kept in vertexData but counted in no vertex.
    // 100 bytes with a 32-byte vertex make 3 vertices.
    data->vertexCount = vertexByteCount / data->vertexFormat.getVertexSize();
    // The check comes after the division but before the resize, so a lying count allocates
    // nothing.
    if (vertexByteCount > static_cast<unsigned long>(bytesLeft()))
        return _refusal.fail(READ_MESH_DATA, "Failed to load vertex data.");
    data->vertexData.resize(vertexByteCount);
    if (!readBytes(data->vertexData.data(), vertexByteCount))
        return _refusal.fail(READ_MESH_DATA, "Failed to load vertex data.");

    // The box is six floats, taken as two corners; the sphere is a center and a radius.
    float box[6];
    if (!readFloats(box, 6))
        return _refusal.fail(READ_MESH_DATA, "Failed to load mesh bounding box.");
    data->boundingBox.set(Vector3(box[0], box[1], box[2]), Vector3(box[3], box[4], box[5]));
    float sphere[4];
    if (!readFloats(sphere, 4))
        return _refusal.fail(READ_MESH_DATA, "Failed to load mesh bounding sphere.");
    data->boundingSphere.set(Vector3(sphere[0], sphere[1], sphere[2]), sphere[3]);

    unsigned int partCount = 0;
    if (!readUint32(&partCount))
        return _refusal.fail(READ_MESH_DATA, "Failed to load mesh part count.");
    for (unsigned int i = 0; i < partCount; ++i)
    {
        MeshPartData part;
        unsigned int byteCount = 0;
        if (!readUint32(&part.primitiveType))
            return _refusal.fail(READ_MESH_DATA, "Failed to load primitive type for mesh part with index %d.", i);
        // Only the primitive types accepted by isPrimitiveType pass here, and indexSize gives 0
        // for a format it does not know.
        if (!isPrimitiveType(part.primitiveType))
            return _refusal.fail(READ_MESH_DATA, "Unsupported primitive type (%u) for mesh part with index %d.",
                                 part.primitiveType, i);
        if (!readUint32(&part.indexFormat))
            return _refusal.fail(READ_MESH_DATA, "Failed to load index format for mesh part with index %d.", i);
        if (!readUint32(&byteCount))
            return _refusal.fail(READ_MESH_DATA, "Failed to load index byte count for mesh part with index %d.", i);
        const unsigned int size = indexSize(part.indexFormat);
        if (size == 0)
            return _refusal.fail(READ_MESH_DATA, "Unsupported index format for mesh part with index %d.", i);
        if (byteCount > static_cast<unsigned long>(bytesLeft()))
            return _refusal.fail(READ_MESH_DATA, "Failed to read index data for mesh part with index %d.", i);
        // A trailing partial index is not counted. Seven bytes of 2-byte indices make 3 indices.
        part.indexCount = byteCount / size;
        part.indexData.resize(byteCount);
        if (!readBytes(part.indexData.data(), byteCount))
            return _refusal.fail(READ_MESH_DATA, "Failed to read index data for mesh part with index %d.", i);
        // Drawing and collision shapes follow the indices into the vertices.
        for (size_t k = 0; k < part.indexCount; ++k)
        {
            const unsigned int index = indexAt(part.indexData.data(), size, k);
            if (index >= data->vertexCount)
                return _refusal.fail(
                    READ_MESH_DATA,
                    "Index %u of mesh part with index %d is beyond the %u vertices of its mesh in bundle '%s'.", index,
                    i, data->vertexCount, _path.c_str());
        }
        // Each part is kept only after every one of its indices has been checked against the
        // vertex count.
        data->parts.push_back(std::move(part));
    }
    return data.release();
}

Mesh* Bundle::loadMesh(const char* id)
{
    return loadOrReport<Mesh>([&](Mesh** mesh, LoadError* error) { return parseMesh(id, mesh, error); });
}

bool Bundle::parseMesh(const char* id, Mesh** mesh, LoadError* error)
{
    *mesh = readMesh(id);
    return _refusal.take(error);
}

Mesh* Bundle::readMesh(const char* id)
{
    // Called from readModel in the middle of a node record, so the position is saved here and
    // restored before returning.
    const long saved = _position;
    if (saved < 0)
        return _refusal.fail(LOAD_MESH, "Failed to save the current file position before loading mesh '%s'.", id);
    if (!seekTo(id, MESH))
        return Refusal();
    std::unique_ptr<MeshData> data(readMeshData());
    if (!data)
        return Refusal();

    RefPtr<Mesh> mesh = adoptRef(Mesh::createMesh(data->vertexFormat, data->vertexCount, false));
    if (!mesh)
        return _refusal.fail(LOAD_MESH, "Failed to create mesh '%s'.", id);
    // The mesh records where it came from as "bundle path#mesh id".
    mesh->_url = _path + "#" + id;
    if (data->vertexCount > 0)
        mesh->setVertexData(data->vertexData.data(), 0, data->vertexCount);
    mesh->setBoundingBox(data->boundingBox);
    mesh->setBoundingSphere(data->boundingSphere);
    for (size_t i = 0; i < data->parts.size(); ++i)
    {
        const MeshPartData& partData = data->parts[i];
        MeshPart* part =
            mesh->addPart(static_cast<Mesh::PrimitiveType>(partData.primitiveType),
                          static_cast<Mesh::IndexFormat>(partData.indexFormat), partData.indexCount, false);
        if (!part)
            return _refusal.fail(LOAD_MESH, "Failed to create mesh part (with index %d) for mesh '%s'.",
                                 static_cast<int>(i), id);
        if (partData.indexCount > 0)
            part->setIndexData(partData.indexData.data(), 0, partData.indexCount);
    }
    data.reset();
    // Restored only on success. A refusal ends the load anyway, so no later read depends on the
    // position after a failure.
    if (!seekSet(saved))
        return _refusal.fail(LOAD_MESH, "Failed to restore file pointer after loading mesh '%s'.", id);
    return mesh.take();
}

Bundle::MeshData* Bundle::readMeshData(const char* url)
{
    return loadOrReport<MeshData>([&](MeshData** data, LoadError* error) { return parseMeshData(url, data, error); });
}

bool Bundle::parseMeshData(const char* url, MeshData** data, LoadError* error)
{
    *data = nullptr;
    FirstRefusal refusal;
    // The URL is "bundle#id": the path is everything before the first '#', the mesh id everything
    // after it.
    const char* hash = url ? std::strchr(url, '#') : nullptr;
    if (!url || url[0] == '\0')
        refusal.fail(READ_MESH_DATA, "Mesh data URL must be non-empty.");
    else if (!hash)
        refusal.fail(READ_MESH_DATA, "Invalid mesh data URL '%s' (must be of the form 'bundle#id').", url);
    if (refusal.refused())
        return refusal.take(error);

    const std::string path(url, hash);
    Bundle* opened = nullptr;
    // open may share an already open bundle. Either way the reference it returns is adopted, so it
    // is released when this call ends.
    if (!open(path.c_str(), &opened, error))
        return false;
    RefPtr<Bundle> bundle = adoptRef(opened);
    // open returns true with null when the file cannot be opened, which this turns into a refusal.
    if (!bundle)
    {
        refusal.fail(READ_MESH_DATA, "Failed to load bundle '%s'.", path.c_str());
        return refusal.take(error);
    }
    // A failed seekTo leaves its report on the bundle's refusal, which is handed back just like a
    // mesh data failure.
    if (bundle->seekTo(hash + 1, MESH))
        *data = bundle->readMeshData();
    return bundle->_refusal.take(error);
}

// --- fonts ----------------------------------------------------------------------------------------------

Font* Bundle::loadFont(const char* id)
{
    return loadOrReport<Font>([&](Font** font, LoadError* error) { return parseFont(id, font, error); });
}

bool Bundle::parseFont(const char* id, Font** font, LoadError* error)
{
    *font = readFont(id);
    return _refusal.take(error);
}

Font* Bundle::readFont(const char* id)
{
    if (!seekTo(id, FONT))
        return Refusal();
    std::string family;
    if (!readString(&family))
        return Refusal();
    if (family.empty())
        return _refusal.fail(LOAD_FONT, "Failed to read font family for font '%s'.", id);
    unsigned int style = 0;
    if (!readUint32(&style))
        return _refusal.fail(LOAD_FONT, "Failed to read style for font '%s'.", id);
    // Files before minor version 4 store a single size with no count.
    unsigned int sizeCount = 1;
    if (_minor >= 4 && !readUint32(&sizeCount))
        return _refusal.fail(LOAD_FONT, "Failed to read font size count for font '%s'.", id);

    RefPtr<Font> result;
    // The first size read becomes the returned font, and each later size is added to it as a
    // variant. A size that yields no font is skipped.
    for (unsigned int s = 0; s < sizeCount; ++s)
    {
        Font* font = readFontSize(family, id);
        if (_refusal.refused())
            return Refusal();
        if (!font)
            continue;
        font->setPath(_path.c_str());
        font->setId(id);
        // The RefPtr adopts the first font, so a refusal on a later size frees it.
        if (!result)
            result = adoptRef(font);
        else
            result->addSizeVariant(font);
    }
    return result.take();
}

Font* Bundle::readFontSize(const std::string& family, const char* id)
{
    unsigned int size = 0;
    if (!readUint32(&size))
        return _refusal.fail(LOAD_FONT, "Failed to read size for font '%s'.", id);
    // The character set: the glyphs say which characters there are.
    if (!skipString())
        return Refusal();
    unsigned int glyphCount = 0;
    if (!readUint32(&glyphCount))
        return _refusal.fail(LOAD_FONT, "Failed to read glyph count for font '%s'.", id);
    if (glyphCount == 0)
        return _refusal.fail(LOAD_FONT, "Invalid glyph count (must be greater than 0) for font '%s'.", id);
    // A glyph is a 4-byte code, a 4-byte width and four 4-byte UVs: 24 bytes. A glyph count above
    // bytesLeft() / 24 cannot fit in the file.
    if (glyphCount > static_cast<unsigned long>(bytesLeft()) / 24)
        return _refusal.fail(LOAD_FONT, "Failed to read glyphs for font '%s'.", id);
    std::vector<Font::Glyph> glyphs(glyphCount);
    for (Font::Glyph& glyph : glyphs)
    {
        if (!readUint32(&glyph.code) || !readUint32(&glyph.width) || !readFloats(glyph.uvs, 4))
            return _refusal.fail(LOAD_FONT, "Failed to read glyphs for font '%s'.", id);
    }
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int byteCount = 0;
    if (!readUint32(&width))
        return _refusal.fail(LOAD_FONT, "Failed to read texture width for font '%s'.", id);
    if (!readUint32(&height))
        return _refusal.fail(LOAD_FONT, "Failed to read texture height for font '%s'.", id);
    if (!readUint32(&byteCount))
        return _refusal.fail(LOAD_FONT, "Failed to read texture byte count for font '%s'.", id);
    // One byte per texel, compared in 64 bits so the product cannot wrap. A 65536 by 65536 texture
    // would wrap to 0 in 32 bits and match a byte count of 0.
    if (static_cast<uint64_t>(byteCount) != static_cast<uint64_t>(width) * height)
        return _refusal.fail(LOAD_FONT, "Invalid texture byte count for font '%s'.", id);
    if (byteCount > static_cast<unsigned long>(bytesLeft()))
        return _refusal.fail(LOAD_FONT, "Failed to read texture data for font '%s'.", id);
    std::vector<unsigned char> texels(byteCount);
    if (!readBytes(texels.data(), byteCount))
        return _refusal.fail(LOAD_FONT, "Failed to read texture data for font '%s'.", id);
    unsigned int format = Font::BITMAP;
    // Files before minor version 3 store no format, and their fonts are bitmap fonts.
    if (_minor >= 3 && !readUint32(&format))
        return _refusal.fail(LOAD_FONT, "Failed to font format'%u'.", format);

    // The texels build an alpha texture. The RefPtr keeps it alive through Font::create and drops
    // this reference on return.
    RefPtr<Texture> texture = adoptRef(Texture::create(Texture::ALPHA, width, height, texels.data(), true));
    if (!texture)
        return _refusal.fail(LOAD_FONT, "Failed to create texture for font '%s'.", id);
    return Font::create(family.c_str(), size, glyphs.data(), glyphCount, texture.get(),
                        static_cast<Font::Format>(format));
}

} // namespace tessera
