/*
 * Builds a Scene from a properties scene file. openScene parses the file and finds its "scene"
 * namespace. buildReferenceTables turns its node and animation namespaces into a tree of SceneNode
 * records and a table from URL to namespace, and loadReferencedFiles fills that table from the
 * files the URLs name. The main scene then comes from the bundle named by "path", or starts empty,
 * and the records are applied to it in passes: first nodes taken or stitched, then attachments and
 * transforms, then collision objects, then tags. Animations and physics constraints come after
 * that. The first refusal is kept in _refusal for parse to hand back; some failures only log a
 * warning and leave a null scene with nothing refused.
 */
#include "assets/SceneLoader.h"

#include "animation/AnimationTarget.h"
#include "assets/Bundle.h"
#include "audio/AudioSource.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/Material.h"
#include "graphics/Model.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/Terrain.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsConstraintReader.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// A refusal under the enclosing function's qualified name, the name its fatal report is made under.
#define REFUSE(...) _refusal.fail(__PRETTY_FUNCTION__, __VA_ARGS__)

namespace tessera
{

namespace
{

// The reporters of refusals made by functions that read for another: the report names the
// function the engine's developers know it by.
const char* const LOAD_INTERNAL = "tessera::SceneLoader::loadInternal";
const char* const APPLY_NODE_URLS = "tessera::SceneLoader::applyNodeUrls";

// A record below a prefix match is applied once for each node matched above it, so nested
// prefix matches multiply: a few lines of a file could ask for billions of nodes. The nodes a
// load takes, each counted with the keys and tags its record then applies, stay within this,
// and within a share of each node the main scene brought, so that a record may still act on
// every node of a big scene.
constexpr size_t NODE_WORK = size_t(1) << 16;
// The limit is NODE_WORK plus this many units per node of the main scene: a bundle scene of 10,000
// nodes allows 65,536 + 160,000 = 225,536 units.
constexpr size_t NODE_WORK_PER_SCENE_NODE = 16;

// Walks every top-level node and all of its descendants depth first, using an explicit stack so
// that the depth of the tree never grows the call stack.
size_t countNodes(const Scene* scene)
{
    size_t count = 0;
    std::vector<const Node*> pending;
    for (const Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        pending.push_back(node);
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        ++count;
        for (const Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
    return count;
}

// Pairs a namespace or key name with the property type it adds to a record.
struct AttachmentName
{
    const char* name;
    SceneLoader::PropertyType type;
};

// The attachments a node names, inline as child namespaces or by URL as keys; "material" keys
// may also carry a part index and are told apart by their prefix.
const AttachmentName ATTACHMENTS[] = {
    {"audio", SceneLoader::AUDIO},
    {"material", SceneLoader::MATERIAL},
    {"particle", SceneLoader::PARTICLE},
    {"terrain", SceneLoader::TERRAIN},
    {"light", SceneLoader::LIGHT},
    {"camera", SceneLoader::CAMERA},
    {"collisionObject", SceneLoader::COLLISION_OBJECT},
};

// Exact-name linear search; null means the name is not an attachment, and each caller then tries
// its other cases.
const AttachmentName* findAttachment(const char* name)
{
    for (const AttachmentName& attachment : ATTACHMENTS)
    {
        if (std::strcmp(attachment.name, name) == 0)
            return &attachment;
    }
    return nullptr;
}

// An empty prefix matches every text, so a prefix match with nothing after the '#' takes every
// entry or node.
bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

/**
 * The mesh part a "material" key names: the digits between its '[' and its last character
 * ("material[2]" is part 2), -1 (the whole model) without them. A number beyond an int is
 * pinned to the int's range, which names no part.
 */
int materialPartIndex(const char* key)
{
    const char* bracket = std::strchr(key, '[');
    // "[" alone or "[]" has fewer than three characters from the bracket on and so names the whole
    // model.
    if (!bracket || std::strlen(bracket) < 3)
        return -1;
    // Takes everything between the '[' and the last character: for "material[12]" the bracket text
    // is "[12]" (4 characters), so the inner text is "12". strtol stops at the first non-digit,
    // and an inner text with no leading digits gives part 0.
    const std::string inner(bracket + 1, std::strlen(bracket) - 2);
    const long value = std::strtol(inner.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

/** The namespace a file URL gives: a whole file stands for its first namespace. */
Properties* definitionOf(Properties* space)
{
    space->rewind();
    // A namespace with a name is itself the definition.
    if (*space->getNamespace() != '\0')
        return space;
    // An unnamed root is a whole file; its first namespace stands in for it. Both are then rewound
    // so that later readers iterate from the start. The result is null for a file with no
    // namespaces.
    Properties* first = space->getNextNamespace();
    space->rewind();
    if (first)
        first->rewind();
    return first;
}

} // namespace

SceneLoader::SceneLoader() = default;

// Drops the one reference hold took for each take, and the scene's reference when readScene did
// not reach its end (it clears _scene when it hands the scene out).
SceneLoader::~SceneLoader()
{
    for (Node* node : _heldNodes)
        node->release();
    if (_scene)
        _scene->release();
}

// Each take adds its own reference, so a node taken by several records, or once for each parent,
// is held once per take.
Node* SceneLoader::hold(Node* node)
{
    node->addRef();
    _heldNodes.push_back(node);
    return node;
}

void SceneLoader::splitURL(const std::string& url, std::string* file, std::string* id)
{
    Properties::splitURL(url, file, id);
}

bool SceneLoader::parse(const char* url, Scene** scene, LoadError* error)
{
    // What the readers below refuse far below their own parse (a value that is no number) is
    // this load's refusal too.
    return parseRefusingInto(scene, error,
                             [&](Scene** read, LoadError* e)
                             {
                                 *read = readScene(url);
                                 // A null scene with nothing refused is a failure that has already
                                 // been warned about, such as a main scene the bundle could not
                                 // give; take returns true then.
                                 return _refusal.take(e);
                             });
}

Scene* SceneLoader::readScene(const char* url)
{
    // Null only after openScene has refused.
    Properties* sceneProperties = openScene(url);
    if (!sceneProperties)
        return Refusal();
    // The "path" key names the bundle of the main scene; without it the scene starts empty, under
    // the id of the scene namespace.
    std::string path;
    if (sceneProperties->getPath("path", &path))
        _bundlePath = path;

    // Every definition must be in _namespaces before any record is applied, because
    // applyNodeProperty and createAnimations only look definitions up there.
    if (!buildReferenceTables(sceneProperties) || !loadReferencedFiles())
        return Refusal();

    if (!_bundlePath.empty())
    {
        _scene = loadMainSceneData();
        // loadMainSceneData returns null both when it refuses and after a plain warning; refused()
        // tells the two apart.
        if (_refusal.refused())
            return Refusal();
        if (!_scene)
        {
            Logger::report(Logger::LEVEL_WARN, LOAD_INTERNAL, "Failed to load main scene from bundle.");
            return nullptr;
        }
    }
    else
    {
        _scene = Scene::create(sceneProperties->getId());
    }

    // Nodes come first, because activeCamera, animation targets and constraint bodies are all
    // looked up by the ids that the records create or rename.
    if (!applySceneNodes())
        return Refusal();
    applySceneSettings(sceneProperties);
    if (!createAnimations())
        return Refusal();

    sceneProperties->rewind();
    // Only the first "physics" namespace is read; any later one is accepted by
    // buildReferenceTables but is never applied.
    while (Properties* child = sceneProperties->getNextNamespace())
    {
        if (std::strcmp(child->getNamespace(), "physics") == 0)
        {
            if (!loadPhysics(child))
                return Refusal();
            break;
        }
    }
    sceneProperties->rewind();

    // The caller takes the scene's reference; clearing _scene keeps the destructor from releasing
    // it.
    Scene* scene = _scene;
    _scene = nullptr;
    return scene;
}

Properties* SceneLoader::openScene(const char* url)
{
    // A null url gives empty text for splitting and for messages, while the parse itself still
    // receives url as it was.
    const std::string text = url ? url : "";
    std::string objectId;
    // _sceneFile becomes the prefix of the keys given to inline attachments.
    splitURL(text, &_sceneFile, &objectId);

    Properties* read = nullptr;
    LoadError error;
    // A false result from Properties::parse is its own refusal; a true result with nothing read is
    // refused here under LOAD_INTERNAL.
    if (!Properties::parse(url, &read, &error))
        return _refusal.fail(std::move(error));
    _sceneProperties.reset(read);
    if (!_sceneProperties)
        return _refusal.fail(LOAD_INTERNAL, "Failed to load scene file '%s'.", text.c_str());
    Properties* sceneProperties = _sceneProperties.get();
    // An unnamed root is the whole file, so its first namespace must be the "scene" one.
    if (*sceneProperties->getNamespace() == '\0')
        sceneProperties = sceneProperties->getNextNamespace();
    if (!sceneProperties || std::strcmp(sceneProperties->getNamespace(), "scene") != 0)
        return _refusal.fail(LOAD_INTERNAL,
                             "Failed to load scene from properties object: must be non-null object and have namespace "
                             "equal to 'scene'.");
    return sceneProperties;
}

bool SceneLoader::applySceneNodes()
{
    // Recomputed from the scene as loaded, before any record takes nodes.
    _nodeWorkLimit = NODE_WORK + NODE_WORK_PER_SCENE_NODE * countNodes(_scene);
    // Top-level records are applied with no parent, so they search, create or stitch at the top of
    // the scene; applyNodeUrls recurses into their children.
    for (SceneNode& record : _sceneNodes)
    {
        if (!applyNodeUrls(record, nullptr))
            return false;
    }
    // Dropped only now: a record below a prefix match is applied once for each node matched,
    // and each of those applications follows the record's URL.
    for (SceneNode& record : _sceneNodes)
        dropUrls(record);

    // Collision objects come last, once every model, material and transform is in place.
    if (!applyNodeProperties(AUDIO | MATERIAL | PARTICLE | TERRAIN | LIGHT | CAMERA | TRANSLATE | ROTATE | SCALE) ||
        !applyNodeProperties(COLLISION_OBJECT))
        return false;

    for (SceneNode& record : _sceneNodes)
        applyTags(record);
    return true;
}

// An activeCamera naming no node, or a node without a camera, is ignored, as is an ambientColor
// that does not parse.
void SceneLoader::applySceneSettings(Properties* sceneProperties)
{
    if (const char* cameraId = sceneProperties->getString("activeCamera"))
    {
        Node* node = _scene->findNode(cameraId);
        if (node && node->getCamera())
            _scene->setActiveCamera(node->getCamera());
    }

    Vector3 ambient;
    if (Properties::parseVector3(sceneProperties->getString("ambientColor"), &ambient))
        _scene->setAmbientColor(ambient.x, ambient.y, ambient.z);
}

bool SceneLoader::buildReferenceTables(Properties* sceneProperties)
{
    sceneProperties->rewind();
    while (Properties* space = sceneProperties->getNextNamespace())
    {
        const char* name = space->getNamespace();
        if (std::strcmp(name, "node") == 0)
        {
            // An empty id would leave the record unable to name or create its node.
            if (*space->getId() == '\0')
                return REFUSE("Attempting to load a node without an ID.");
            // The prefix "file#id/" makes inline attachment keys unique by node path: node "ship"
            // in "a.scene" with an inline "material hull" gets the key
            // "a.scene#ship/material/hull".
            if (!parseNode(space, nullptr, _sceneFile + "#" + space->getId() + "/"))
                return false;
        }
        else if (std::strcmp(name, "animations") == 0)
        {
            space->rewind();
            while (Properties* animation = space->getNextNamespace())
            {
                if (std::strcmp(animation->getNamespace(), "animation") != 0)
                    return REFUSE("Unsupported child namespace (of 'animations'): %s", animation->getNamespace());
                const char* animationId = animation->getId();
                if (*animationId == '\0')
                    return REFUSE("Attempting to load an animation without an ID.");
                // Empty values are refused, so addSceneAnimation always registers a non-empty url.
                const char* animationUrl = animation->getString("url");
                if (!animationUrl || !*animationUrl)
                    return REFUSE("Attempting to load animation '%s' without a URL.", animationId);
                const char* targetId = animation->getString("target");
                if (!targetId || !*targetId)
                    return REFUSE("Attempting to load animation '%s' without a target.", animationId);
                addSceneAnimation(animationId, targetId, animationUrl);
            }
            space->rewind();
        }
        else if (std::strcmp(name, "physics") != 0)
        {
            // "physics" is accepted here and is read later by readScene through loadPhysics.
            return REFUSE("Unsupported child namespace (of 'scene'): %s", name);
        }
    }
    sceneProperties->rewind();
    return true;
}

bool SceneLoader::parseNode(Properties* space, SceneNode* parent, const std::string& keyPrefix)
{
    // The reference stays valid through the recursion below, because nested calls only append to
    // record.children and never to this sibling list.
    std::vector<SceneNode>& siblings = parent ? parent->children : _sceneNodes;
    siblings.emplace_back();
    SceneNode& record = siblings.back();
    record.id = space->getId();
    record.space = space;

    space->rewind();
    while (Properties* child = space->getNextNamespace())
    {
        const char* name = child->getNamespace();
        if (std::strcmp(name, "node") == 0)
        {
            if (!parseNode(child, &record, keyPrefix + child->getId() + "/"))
                return false;
        }
        else if (const AttachmentName* attachment = findAttachment(name))
        {
            // Inline definitions get a key of their own, so no file is ever read for them.
            const std::string key = keyPrefix + attachment->name + "/" + child->getId();
            _namespaces[key] = child;
            // An inline material applies to the whole model (index -1); other attachments carry
            // index 0, which they do not use.
            record.properties.push_back({attachment->type, key, attachment->type == MATERIAL ? -1 : 0});
        }
        else if (std::strcmp(name, "tags") == 0)
        {
            child->rewind();
            while (const char* tag = child->getNextProperty())
            {
                const char* value = child->getString();
                // A tag repeated in the same namespace keeps its last value; a tag with no value
                // becomes an empty string.
                record.tags[tag] = value ? value : "";
            }
            child->rewind();
        }
        else
        {
            return REFUSE("Unsupported child namespace '%s' of 'node' namespace.", name);
        }
    }

    // Keys are read after the child namespaces; their order is kept in record.properties, which
    // later sets the order in which they are applied.
    while (const char* key = space->getNextProperty())
    {
        const char* value = space->getString();
        if (!value)
            value = "";
        if (std::strcmp(key, "url") == 0)
            addSceneNodeProperty(record, URL, value, true);
        else if (startsWith(key, "material"))
            addSceneNodeProperty(record, MATERIAL, value, true, materialPartIndex(key));
        else if (const AttachmentName* attachment = findAttachment(key))
            addSceneNodeProperty(record, attachment->type, value, true);
        else if (std::strcmp(key, "translate") == 0)
            addSceneNodeProperty(record, TRANSLATE, value, false);
        else if (std::strcmp(key, "rotate") == 0)
            addSceneNodeProperty(record, ROTATE, value, false);
        else if (std::strcmp(key, "scale") == 0)
            addSceneNodeProperty(record, SCALE, value, false);
        else if (std::strcmp(key, "rigidBodyModel") != 0 && std::strcmp(key, "collisionMesh") != 0)
            return REFUSE("Unsupported node property: %s = %s", key, value);
    }
    space->rewind();
    return true;
}

void SceneLoader::addSceneNodeProperty(SceneNode& record, PropertyType type, const char* value, bool mayBeFile,
                                       int index)
{
    std::string text = value;
    // Registers a value to be loaded from a file only when it may name a file, is non-empty,
    // contains a '.', contains no ".qmf" (bundles are opened elsewhere), and is not already a key.
    // "props/hull.material#steel" is registered, "ships.qmf#hull" is not, and an inline key keeps
    // its namespace. Transforms pass false, because a value like "1.5, 0, 0" also contains a '.'.
    if (mayBeFile && !text.empty() && text.find('.') != std::string::npos && text.find(".qmf") == std::string::npos &&
        _namespaces.find(text) == _namespaces.end())
        _namespaces[text] = nullptr;

    // A trailing '*' on a url makes it a prefix match: "ships.qmf#hull*" is stored as
    // "ships.qmf#hull" with exactMatch false. A lone "*" is shorter than two characters and stays
    // an exact id.
    if (type == URL && text.size() >= 2 && text.back() == '*')
    {
        text.pop_back();
        record.exactMatch = false;
    }
    record.properties.push_back({type, text, index});
}

void SceneLoader::addSceneAnimation(const char* animationId, const char* targetId, const char* url)
{
    if (*url && _namespaces.find(url) == _namespaces.end())
        _namespaces[url] = nullptr;
    _animations.push_back({animationId, targetId, url});
}

bool SceneLoader::loadReferencedFiles()
{
    for (auto& entry : _namespaces)
    {
        // Inline definitions are already set and need no file.
        if (entry.second)
            continue;
        const std::string& url = entry.first;
        std::string file;
        std::vector<std::string> path;
        // The URL is split into its file part and the namespace path inside that file.
        Properties::splitNamespacePath(url, &file, &path);

        auto loaded = _files.find(file);
        if (loaded == _files.end())
        {
            // An empty file part names no file: it is refused like any file that cannot be read.
            // A refusal is remembered too, so each file is tried once however many URLs name it.
            Properties* properties = nullptr;
            LoadError error;
            if (!file.empty() && !Properties::parse(file.c_str(), &properties, &error))
                return _refusal.fail(std::move(error));
            // A parse that succeeds but gives nothing is only warned about. The null stored for it
            // leaves every URL of that file unresolved, and those URLs are refused later, when a
            // record or animation uses one of them.
            if (!properties)
                TESSERA_WARN("Failed to load referenced properties file '%s'.", file.c_str());
            loaded = _files.emplace(file, std::unique_ptr<Properties>(properties)).first;
        }
        if (!loaded->second)
            continue;

        // A path the file does not hold leaves the entry null; as with a failed file, the refusal
        // comes when the URL is used.
        Properties* space = Properties::getPropertiesFromNamespacePath(loaded->second.get(), path);
        if (!space)
        {
            TESSERA_WARN("Failed to load referenced properties from url '%s'.", url.c_str());
            continue;
        }
        entry.second = space;
    }
    return true;
}

Scene* SceneLoader::loadMainSceneData()
{
    // adoptRef takes the reference that openBundle returned, so the bundle is released when this
    // function returns.
    RefPtr<Bundle> bundle = adoptRef(openBundle(_bundlePath));
    if (_refusal.refused())
        return Refusal();
    if (!bundle)
    {
        TESSERA_WARN("Failed to load scene QMF file '%s'.", _bundlePath.c_str());
        return nullptr;
    }
    Scene* scene = nullptr;
    LoadError error;
    // A null id reads the first scene of the bundle.
    if (!bundle->parseScene(nullptr, &scene, &error))
        return _refusal.fail(std::move(error));
    return scene;
}

// The result is null in two cases: with a refusal set, or after Bundle::open has warned with
// nothing refused. Callers use refused() to tell which.
Bundle* SceneLoader::openBundle(const std::string& path)
{
    Bundle* bundle = nullptr;
    LoadError error;
    if (!Bundle::open(path.c_str(), &bundle, &error))
        return _refusal.fail(std::move(error));
    return bundle;
}

// The result is null both after a refusal and when parseNode gives no node; callers tell the two
// apart with refused().
Node* SceneLoader::loadBundleNode(Bundle* bundle, const std::string& id, Scene* scene)
{
    Node* node = nullptr;
    LoadError error;
    if (!bundle->parseNode(id.c_str(), scene, &node, &error))
        return _refusal.fail(std::move(error));
    return node;
}

bool SceneLoader::applyNodeUrls(SceneNode& record, Node* parent)
{
    // A record below a prefix match gathers the nodes of every parent in turn: only those taken
    // for this parent get the child records now, the earlier ones had theirs.
    const size_t first = record.nodes.size();
    if (!takeNodes(record, parent))
        return false;
    // Each node taken costs one unit for itself, one per key and one per tag: a record with 3 keys
    // and 2 tags costs 6 per node.
    const size_t perNode = 1 + record.properties.size() + record.tags.size();
    const size_t taken = record.nodes.size() - first;
    // Dividing the remaining budget avoids overflowing taken * perNode, and since _nodeWork never
    // passes the limit, the subtraction cannot wrap. With 65,530 of 65,536 used and perNode 6, the
    // remainder allows only one node, so taking 2 is refused.
    if (taken > (_nodeWorkLimit - _nodeWork) / perNode)
        return _refusal.fail(APPLY_NODE_URLS, "The scene's records would place more than %zu nodes and keys.",
                             _nodeWorkLimit);
    _nodeWork += taken * perNode;
    // The child records run once for each node taken here, which is how nested matches multiply:
    // 10 matches with 10 child matches under each give 100 child nodes.
    for (size_t i = first; i < record.nodes.size(); ++i)
    {
        for (SceneNode& child : record.children)
        {
            if (!applyNodeUrls(child, record.nodes[i]))
                return false;
        }
    }
    return true;
}

bool SceneLoader::takeNodes(SceneNode& record, Node* parent)
{
    // The last "url" key of the record is the one that counts.
    auto url = std::find_if(record.properties.rbegin(), record.properties.rend(),
                            [](const SceneNodeProperty& property) { return property.type == URL; });
    // A record with no url names its node by its own id under parent (or at the top of the scene),
    // and a missing node is created there.
    if (url == record.properties.rend())
    {
        Node* node = findNodeUnder(record.id, parent);
        if (!node)
        {
            RefPtr<Node> created = adoptRef(Node::create(record.id.c_str()));
            placeNode(created.get(), parent);
            node = created.get();
        }
        record.nodes.push_back(hold(node));
        return true;
    }

    std::string file, objectId;
    splitURL(url->value, &file, &objectId);
    // A url with a file part stitches nodes from that bundle. Without a file part, the node comes
    // from the main scene: "#ship" takes one node by its exact id, and "#ship_*" takes every node
    // whose id starts with the prefix.
    if (!file.empty())
        return stitchFromBundle(record, parent, file, objectId);
    if (record.exactMatch)
        return takeSceneNode(record, parent, objectId);
    return takeSceneNodes(record, parent, objectId);
}

bool SceneLoader::stitchFromBundle(SceneNode& record, Node* parent, const std::string& file,
                                   const std::string& objectId)
{
    RefPtr<Bundle> bundle = adoptRef(openBundle(file));
    // openBundle may already have refused; a plain null is refused here under APPLY_NODE_URLS
    // instead.
    if (_refusal.refused())
        return false;
    if (!bundle)
        return _refusal.fail(APPLY_NODE_URLS, "Failed to load QMF file '%s' for node stitching.", file.c_str());
    if (!record.exactMatch)
        return stitchBundleNodes(record, parent, bundle.get(), file, objectId);

    // Reading into _scene means that when the scene already holds a node of that id, that node is
    // returned instead of a new one.
    RefPtr<Node> node = adoptRef(loadBundleNode(bundle.get(), objectId, _scene));
    if (_refusal.refused())
        return false;
    if (!node)
        return _refusal.fail(APPLY_NODE_URLS, "Could not load node '%s' from QMF file '%s'.", objectId.c_str(),
                             file.c_str());
    node->setId(record.id.c_str());
    placeNode(node.get(), parent);
    record.nodes.push_back(hold(node.get()));
    return true;
}

bool SceneLoader::stitchBundleNodes(SceneNode& record, Node* parent, Bundle* bundle, const std::string& file,
                                    const std::string& prefix)
{
    // Ids are copied first: loading may not keep the bundle's own texts where they were.
    std::vector<std::string> matches;
    // Every table entry whose id starts with the prefix is tried, of whatever type; an entry that
    // yields no node is skipped below.
    const unsigned int count = bundle->getObjectCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        const char* entryId = bundle->getObjectId(i);
        if (entryId && startsWith(entryId, prefix.c_str()))
            matches.emplace_back(entryId);
    }
    const size_t first = record.nodes.size();
    for (const std::string& entryId : matches)
    {
        // No scene is given, so each match is read as a new node.
        RefPtr<Node> node = adoptRef(loadBundleNode(bundle, entryId, nullptr));
        if (_refusal.refused())
            return false;
        if (!node)
            continue;
        // The matched part of the id is replaced by the record id: record "crate", prefix "box_"
        // and entry "box_03" give "crate03".
        node->setId((record.id + entryId.substr(prefix.size())).c_str());
        placeNode(node.get(), parent);
        record.nodes.push_back(hold(node.get()));
    }
    // Refused only when no match yielded a node.
    if (record.nodes.size() == first)
        return _refusal.fail(APPLY_NODE_URLS, "Could not find any nodes matching '%s' in QMF file '%s'.",
                             prefix.c_str(), file.c_str());
    return true;
}

bool SceneLoader::takeSceneNode(SceneNode& record, Node* parent, const std::string& objectId)
{
    Node* node = findNodeUnder(objectId, parent);
    if (!node)
        return _refusal.fail(APPLY_NODE_URLS, "Could not find node '%s' in main scene QMF file.", objectId.c_str());
    // The node found keeps its place in the scene but takes the record's id.
    node->setId(record.id.c_str());
    record.nodes.push_back(hold(node));
    return true;
}

bool SceneLoader::takeSceneNodes(SceneNode& record, Node* parent, const std::string& prefix)
{
    std::vector<Node*> matches;
    if (parent)
        parent->findNodes(prefix.c_str(), matches, true, false);
    else
        _scene->findNodes(prefix.c_str(), matches, true, false);
    if (matches.empty())
        return _refusal.fail(APPLY_NODE_URLS, "Could not find any nodes matching '%s' in main scene QMF file.",
                             prefix.c_str());
    for (Node* node : matches)
    {
        // The prefix is replaced by the record id: record "lamp", prefix "light" and node
        // "light_2" give "lamp_2".
        const std::string rest = std::string(node->getId()).substr(prefix.size());
        node->setId((record.id + rest).c_str());
        record.nodes.push_back(hold(node));
    }
    return true;
}

void SceneLoader::placeNode(Node* node, Node* parent)
{
    if (parent)
        parent->addChild(node);
    else
        _scene->addNode(node);
}

Node* SceneLoader::findNodeUnder(const std::string& id, Node* parent)
{
    return parent ? parent->findNode(id.c_str()) : _scene->findNode(id.c_str());
}

void SceneLoader::dropUrls(SceneNode& record)
{
    auto& properties = record.properties;
    // Only URL entries are removed, and the other entries keep their key order, which
    // applyNodeProperties follows.
    properties.erase(std::remove_if(properties.begin(), properties.end(),
                                    [](const SceneNodeProperty& property) { return property.type == URL; }),
                     properties.end());
    for (SceneNode& child : record.children)
        dropUrls(child);
}

bool SceneLoader::applyNodeProperties(int typeFlags)
{
    for (SceneNode& record : _sceneNodes)
    {
        if (!applyNodeProperties(record, typeFlags))
            return false;
    }
    return true;
}

// Each matching key is applied to every node the record took, in key order, before the record's
// children are applied.
bool SceneLoader::applyNodeProperties(SceneNode& record, int typeFlags)
{
    for (const SceneNodeProperty& property : record.properties)
    {
        if (!(property.type & typeFlags))
            continue;
        for (Node* node : record.nodes)
        {
            if (!applyNodeProperty(record, node, property))
                return false;
        }
    }
    for (SceneNode& child : record.children)
    {
        if (!applyNodeProperties(child, typeFlags))
            return false;
    }
    return true;
}

bool SceneLoader::applyNodeProperty(SceneNode& record, Node* node, const SceneNodeProperty& property)
{
    switch (property.type)
    {
    case AUDIO:
    case MATERIAL:
    case PARTICLE:
    case TERRAIN:
    case LIGHT:
    case CAMERA:
    case COLLISION_OBJECT:
    {
        auto found = _namespaces.find(property.value);
        // A URL missing from the table, or one whose file or path failed to load, resolves to null
        // and is refused below.
        Properties* space = found == _namespaces.end() || !found->second ? nullptr : definitionOf(found->second);
        // A whole file without any namespace defines nothing, as a file that failed to load.
        if (!space)
            return REFUSE("The referenced node data at url '%s' failed to load.", property.value.c_str());

        switch (property.type)
        {
        case AUDIO:
        {
            AudioSource* parsed = nullptr;
            LoadError error;
            if (!AudioSource::parse(space, &parsed, &error))
                return _refusal.fail(std::move(error));
            RefPtr<AudioSource> source = adoptRef(parsed);
            node->setAudioSource(source.get());
            break;
        }
        case MATERIAL:
        {
            Model* model = node->getModel();
            // The model must already be on the node, which in practice means from the main scene
            // or a stitched bundle node; no pass here adds one.
            if (!model)
                return REFUSE("Attempting to set a material on node '%s', which has no model.", record.id.c_str());
            Material* parsed = nullptr;
            LoadError error;
            if (!Material::parse(space, &parsed, &error))
                return _refusal.fail(std::move(error));
            RefPtr<Material> material = adoptRef(parsed);
            // Index -1 sets the whole model; any other value names a mesh part, and a value pinned
            // to INT_MAX or INT_MIN names none.
            model->setMaterial(material.get(), property.index);
            break;
        }
        case PARTICLE:
        {
            ParticleEmitter* parsed = nullptr;
            LoadError error;
            if (!ParticleEmitter::parse(space, &parsed, &error))
                return _refusal.fail(std::move(error));
            RefPtr<ParticleEmitter> emitter = adoptRef(parsed);
            node->setParticleEmitter(emitter.get());
            break;
        }
        case TERRAIN:
        {
            Terrain* parsed = nullptr;
            LoadError error;
            if (!Terrain::parse(space, &parsed, &error))
                return _refusal.fail(std::move(error));
            RefPtr<Terrain> terrain = adoptRef(parsed);
            node->setTerrain(terrain.get());
            break;
        }
        case LIGHT:
        {
            Light* parsed = nullptr;
            LoadError error;
            if (!Light::parse(space, &parsed, &error))
                return _refusal.fail(std::move(error));
            RefPtr<Light> light = adoptRef(parsed);
            node->setLight(light.get());
            break;
        }
        case CAMERA:
        {
            Camera* parsed = nullptr;
            LoadError error;
            if (!Camera::parse(space, &parsed, &error))
                return _refusal.fail(std::move(error));
            RefPtr<Camera> camera = adoptRef(parsed);
            node->setCamera(camera.get());
            break;
        }
        default:
            // Only COLLISION_OBJECT reaches here, since the outer case admits no other type.
            return applyCollisionObject(record, node, space);
        }
        break;
    }
    case TRANSLATE:
    {
        Vector3 translation;
        // Transform values that do not parse are skipped without a refusal.
        if (Properties::parseVector3(property.value.c_str(), &translation))
            node->translate(translation);
        break;
    }
    case ROTATE:
    {
        Quaternion rotation;
        if (Properties::parseAxisAngle(property.value.c_str(), &rotation))
            node->rotate(rotation);
        break;
    }
    case SCALE:
    {
        Vector3 scale;
        if (Properties::parseVector3(property.value.c_str(), &scale))
            node->scale(scale);
        break;
    }
    default:
        // URL entries and any type outside the list end up here.
        return REFUSE("Unsupported node property type (%d).", static_cast<int>(property.type));
    }
    return true;
}

bool SceneLoader::applyCollisionObject(SceneNode& record, Node* node, Properties* space)
{
    // The definition must be a "collisionObject" namespace, whatever key pointed to it.
    if (std::strcmp(space->getNamespace(), "collisionObject") != 0)
        return REFUSE("Attempting to set a physics collision object on a node using a '%s' definition.",
                      space->getNamespace());

    // The keys are read from the record's own namespace: another namespace with the same id
    // elsewhere in the file is not this node's.
    const char* lenderId = record.space->getString("rigidBodyModel");
    // rigidBodyModel wins over collisionMesh when both are given.
    if (!lenderId)
        lenderId = record.space->getString("collisionMesh");
    LoadError error;
    if (!lenderId)
        return node->parseCollisionObject(space, &error) || _refusal.fail(std::move(error));

    Node* lender = _scene->findNode(lenderId);
    if (!lender)
        return REFUSE("Node '%s' does not exist; attempting to use its model for collision object creation.", lenderId);
    Model* lent = lender->getModel();
    if (!lent)
        return REFUSE("Node '%s' does not have a model; attempting to use its model for collision object creation.",
                      lenderId);

    // The lent model is this node's only while the shape is made from it; both models then go
    // back to their own nodes (taking a model away leaves it without a node).
    Model* own = node->getModel();
    // Keeps the node's own model alive, if it has one, while the lent model stands in its place.
    RefPtr<Model> ownHeld = retainRef(own);
    node->setModel(lent);
    const bool made = node->parseCollisionObject(space, &error);
    node->setModel(own);
    // The lender's link is only restored when the swap moved the lent model away and the lender
    // still holds it.
    if (lent->getNode() != lender && lender->getModel() == lent)
        lent->setNode(lender);
    return made || _refusal.fail(std::move(error));
}

// Tags come last, so they land on nodes that have every attachment already; each tag is set on
// every node the record took.
void SceneLoader::applyTags(SceneNode& record)
{
    for (const auto& tag : record.tags)
    {
        for (Node* node : record.nodes)
            node->setTag(tag.first.c_str(), tag.second.c_str());
    }
    for (SceneNode& child : record.children)
        applyTags(child);
}

bool SceneLoader::createAnimations()
{
    for (const SceneAnimation& animation : _animations)
    {
        // Targets are looked up by final id, after records have created or renamed nodes.
        Node* target = _scene->findNode(animation.targetId.c_str());
        if (!target)
            return REFUSE("Attempting to create an animation targeting node '%s', which does not exist in the scene.",
                          animation.targetId.c_str());
        auto found = _namespaces.find(animation.url);
        Properties* space = found == _namespaces.end() || !found->second ? nullptr : definitionOf(found->second);
        if (!space)
            return REFUSE("The referenced animation data at url '%s' failed to load.", animation.url.c_str());
        Animation* created = nullptr;
        LoadError error;
        if (!target->parseAnimation(animation.animationId.c_str(), space, &created, &error))
            return _refusal.fail(std::move(error));
    }
    return true;
}

bool SceneLoader::loadPhysics(Properties* physics)
{
    PhysicsController* controller = gameServices::physicsController();
    Vector3 gravity;
    // Gravity is set only when it parses and a physics controller exists.
    if (Properties::parseVector3(physics->getString("gravity"), &gravity) && controller)
        controller->setGravity(gravity);

    physics->rewind();
    while (Properties* constraint = physics->getNextNamespace())
    {
        if (std::strcmp(constraint->getNamespace(), "constraint") != 0)
            return REFUSE("Unsupported 'physics' child namespace '%s'.", constraint->getNamespace());
        // A constraint without a type is an unsupported type of no name.
        const char* typeValue = constraint->getString("type");
        const std::string type = typeValue ? typeValue : "";

        const char* idA = constraint->getString("rigidBodyA");
        if (!idA)
            return REFUSE("Missing property 'rigidBodyA' for constraint '%s'.", constraint->getId());
        Node* nodeA = _scene->findNode(idA);
        if (!nodeA)
            return REFUSE("Node '%s' to be used as 'rigidBodyA' for constraint '%s' cannot be found.", idA,
                          constraint->getId());
        // Both bodies must be rigid bodies; B is optional and stays null when "rigidBodyB" is
        // absent.
        if (!nodeA->getCollisionObject() ||
            nodeA->getCollisionObject()->getType() != PhysicsCollisionObject::RIGID_BODY)
            return REFUSE("Node '%s' to be used as 'rigidBodyA' does not have a rigid body.", idA);
        PhysicsRigidBody* a = nodeA->getCollisionObject()->asRigidBody();

        PhysicsRigidBody* b = nullptr;
        if (const char* idB = constraint->getString("rigidBodyB"))
        {
            Node* nodeB = _scene->findNode(idB);
            if (!nodeB)
                return REFUSE("Node '%s' to be used as 'rigidBodyB' for constraint '%s' cannot be found.", idB,
                              constraint->getId());
            if (!nodeB->getCollisionObject() ||
                nodeB->getCollisionObject()->getType() != PhysicsCollisionObject::RIGID_BODY)
                return REFUSE("Node '%s' to be used as 'rigidBodyB' does not have a rigid body.", idB);
            b = nodeB->getCollisionObject()->asRigidBody();
        }

        // A missing controller is refused only after the bodies have been checked.
        if (!controller)
            return REFUSE("Failed to create physics constraint.");
        PhysicsConstraint* created = nullptr;
        LoadError error;
        bool read = true;
        if (type == "FIXED")
        {
            // A fixed constraint is created only once its bodies pass the controller's check; the
            // other types check their bodies inside their own readers.
            read = PhysicsController::checkConstraintBodies(a, b, &error);
            if (read)
                created = controller->createFixedConstraint(a, b);
        }
        else if (type == "GENERIC")
            read = readGenericConstraint(constraint, a, b, &created, &error);
        else if (type == "HINGE")
            read = readHingeConstraint(constraint, a, b, &created, &error);
        else if (type == "SOCKET")
            read = readSocketConstraint(constraint, a, b, &created, &error);
        else if (type == "SPRING")
            read = readSpringConstraint(constraint, a, b, &created, &error);
        else
            return REFUSE("Unsupported physics constraint type '%s'.", type.c_str());
        if (!read)
            return _refusal.fail(std::move(error));
        // A reader that succeeded but created nothing is refused here under this function's own
        // name.
        if (!created)
            return REFUSE("Failed to create physics constraint.");
        // breakingImpulse is optional and is set only when the key exists.
        if (constraint->exists("breakingImpulse"))
            created->setBreakingImpulse(constraint->getFloat("breakingImpulse"));
    }
    physics->rewind();
    return true;
}

} // namespace tessera
