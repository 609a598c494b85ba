#pragma once

#include "assets/FirstRefusal.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

class Bundle;
class Node;
class Properties;
class Scene;

/**
 * Builds a Scene from a text scene file: a "scene" namespace whose "node" namespaces name their
 * attachments inline or by URL into other Properties files, may be stitched from nodes of
 * binary bundles, carry tags, and whose "animations" and "physics" namespaces add property
 * animations and physics settings. One loader serves one load (Scene::load makes it on its
 * stack) and keeps nothing afterwards.
 */
class SceneLoader
{
public:
    SceneLoader();
    ~SceneLoader();

    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    /**
     * Reads the scene the URL ("file" or "file#scene-id") describes into `scene`, with one
     * reference for the caller (null, after a warning, when the scene's main bundle cannot be
     * read), or returns false with the error of the load's fatal report: the refusals of the
     * cameras, lights, materials, emitters, terrains, audio sources, collision objects and their
     * shapes, textures, animations and constraints it reads included, and what is refused far
     * below them (a value that is no number, see LoadRefusals).
     */
    bool parse(const char* url, Scene** scene, LoadError* error);

    /**
     * Splits a URL into its file and id: an empty URL leaves both untouched; a URL without any
     * '.' is all id; otherwise the last '#' separates file from id, and without one it is all file.
     */
    static void splitURL(const std::string& url, std::string* file, std::string* id);

    /** What a node key or attachment namespace stands for; the values are bits of a mask. */
    enum PropertyType
    {
        AUDIO = 1,
        MATERIAL = 2,
        PARTICLE = 4,
        TERRAIN = 8,
        LIGHT = 16,
        CAMERA = 32,
        COLLISION_OBJECT = 64,
        TRANSLATE = 128,
        ROTATE = 256,
        SCALE = 512,
        URL = 1024
    };

private:
    struct SceneNodeProperty
    {
        PropertyType type;
        std::string value;
        /** The mesh part of a material, -1 for the whole model; 0 for other types. */
        int index;
    };

    /** One "node" namespace, nested as the namespaces are. */
    struct SceneNode
    {
        std::string id;
        /** False when the node's "url" ends in '*': it then stands for every node of that prefix. */
        bool exactMatch = true;
        /** The nodes this record stands for (held by the loader while it lives). */
        std::vector<Node*> nodes;
        std::vector<SceneNode> children;
        std::vector<SceneNodeProperty> properties;
        std::map<std::string, std::string> tags;
        /** The record's own namespace in the scene file (for the keys read late). */
        Properties* space = nullptr;
    };

    struct SceneAnimation
    {
        std::string animationId;
        std::string targetId;
        std::string url;
    };

    Scene* readScene(const char* url);
    Properties* openScene(const char* url);
    bool buildReferenceTables(Properties* sceneProperties);
    bool parseNode(Properties* space, SceneNode* parent, const std::string& keyPrefix);
    void addSceneNodeProperty(SceneNode& record, PropertyType type, const char* value, bool mayBeFile, int index = 0);
    void addSceneAnimation(const char* animationId, const char* targetId, const char* url);
    bool loadReferencedFiles();
    Scene* loadMainSceneData();
    Bundle* openBundle(const std::string& path);
    Node* loadBundleNode(Bundle* bundle, const std::string& id, Scene* scene);
    bool applySceneNodes();
    void applySceneSettings(Properties* sceneProperties);
    // A record's nodes (those its URL names, or the node of its id), then its children's below each.
    bool applyNodeUrls(SceneNode& record, Node* parent);
    bool takeNodes(SceneNode& record, Node* parent);
    bool stitchFromBundle(SceneNode& record, Node* parent, const std::string& file, const std::string& objectId);
    bool stitchBundleNodes(SceneNode& record, Node* parent, Bundle* bundle, const std::string& file,
                           const std::string& prefix);
    bool takeSceneNode(SceneNode& record, Node* parent, const std::string& objectId);
    bool takeSceneNodes(SceneNode& record, Node* parent, const std::string& prefix);
    void placeNode(Node* node, Node* parent);
    Node* findNodeUnder(const std::string& id, Node* parent);
    void dropUrls(SceneNode& record);
    bool applyNodeProperties(int typeFlags);
    bool applyNodeProperties(SceneNode& record, int typeFlags);
    bool applyNodeProperty(SceneNode& record, Node* node, const SceneNodeProperty& property);
    bool applyCollisionObject(SceneNode& record, Node* node, Properties* space);
    void applyTags(SceneNode& record);
    bool createAnimations();
    bool loadPhysics(Properties* physics);

    /** Keeps a node alive until the load ends, whatever the tree does with it meanwhile. */
    Node* hold(Node* node);

    /** Files read by URL, by file path (null for one that could not be read); each tried once per load. */
    std::map<std::string, std::unique_ptr<Properties>> _files;
    /** URL (or a key made up for an inline namespace) to its namespace; null until loaded. */
    std::map<std::string, Properties*> _namespaces;
    std::vector<SceneAnimation> _animations;
    std::vector<SceneNode> _sceneNodes;
    std::string _bundlePath;
    std::string _sceneFile;
    std::unique_ptr<Properties> _sceneProperties;
    Scene* _scene = nullptr;
    std::vector<Node*> _heldNodes;
    /** The nodes the records have taken, each weighed by the keys and tags its record applies, and their bound. */
    size_t _nodeWork = 0;
    size_t _nodeWorkLimit = 0;
    /** The refusal of the load, for parse to hand back. */
    FirstRefusal _refusal;
};

} // namespace tessera
