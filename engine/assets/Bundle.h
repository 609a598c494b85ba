#pragma once

#include "assets/FirstRefusal.h"
#include "foundation/Ref.h"
#include "graphics/VertexFormat.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

class Animation;
class Camera;
class Font;
class Light;
class Mesh;
class MeshSkin;
class Model;
class Node;
class Scene;
class Stream;

/**
 * A binary scene bundle (".qmf"): a table of references (id, type, offset) over scenes, node
 * hierarchies with their cameras, lights, models and skins, meshes, animations and fonts.
 * Objects are read on demand by seeking to their offset. A bundle is outside input: every size
 * it stores is checked against the bytes the file holds before it sizes a read or an allocation.
 *
 * Each load has a parser under it that returns the same objects, or false with the error the
 * load reports fatally; warnings are logged as the loads log them.
 */
class Bundle : public Ref
{
public:
    /** One index buffer of a mesh as stored: values as in the file, the index bytes owned. */
    struct MeshPartData
    {
        unsigned int primitiveType = 0;
        unsigned int indexFormat = 0;
        unsigned int indexCount = 0;
        std::vector<unsigned char> indexData;
    };

    /** A mesh record as stored; the caller of readMeshData owns it. */
    struct MeshData
    {
        explicit MeshData(const VertexFormat& vertexFormat) : vertexFormat(vertexFormat) {}

        VertexFormat vertexFormat;
        unsigned int vertexCount = 0;
        std::vector<unsigned char> vertexData;
        BoundingBox boundingBox;
        BoundingSphere boundingSphere;
        std::vector<MeshPartData> parts;
    };

    /**
     * The open bundle of this path (same text) with one more reference, or a newly opened one.
     * Null after a warning when the file cannot be opened or its header or table is unreadable.
     */
    static Bundle* create(const char* path);

    /** A new scene (the caller's reference): the scene of this id, or the first for null. */
    Scene* loadScene(const char* id = nullptr);

    /**
     * The node of this id with its subtree and the animations that target it (the caller's
     * reference). When `scene` already holds a node of that id, that node is returned instead.
     */
    Node* loadNode(const char* id, Scene* scene = nullptr);

    /** A new mesh (the caller's reference); the stream is left where it was. */
    Mesh* loadMesh(const char* id);

    /** The font of this id with all its sizes (the caller's reference); null when it has no sizes. */
    Font* loadFont(const char* id);

    /** The data of the mesh at "bundle#id"; the caller deletes it. Used for collision meshes. */
    static MeshData* readMeshData(const char* url);

    /** What create gives in `bundle` (null after a warning); false with the error it reports. */
    static bool open(const char* path, Bundle** bundle, LoadError* error);
    bool parseScene(const char* id, Scene** scene, LoadError* error);
    bool parseNode(const char* id, Scene* scene, Node** node, LoadError* error);
    bool parseMesh(const char* id, Mesh** mesh, LoadError* error);
    bool parseFont(const char* id, Font** font, LoadError* error);
    static bool parseMeshData(const char* url, MeshData** data, LoadError* error);

    bool contains(const char* id) const;
    unsigned int getObjectCount() const;
    /** Null for an index at or past the count. */
    const char* getObjectId(unsigned int index) const;
    unsigned int getVersionMajor() const;
    unsigned int getVersionMinor() const;

private:
    struct Reference
    {
        std::string id;
        unsigned int type = 0;
        unsigned int offset = 0;
    };

    struct MeshSkinData;

    Bundle(const char* path, Stream* stream, long fileSize);
    ~Bundle() override;
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    // Plain reads; each moves the tracked position by what it read and says whether it was whole.
    bool readBytes(void* data, size_t size);
    bool readUint8(unsigned char* value);
    bool readUint32(unsigned int* value);
    bool readFloat(float* value);
    bool readFloats(float* values, size_t count);
    bool readMatrix(float* m);
    bool seekSet(long offset);
    bool skipBytes(long count);
    long bytesLeft() const;

    // The readers below return false or null on a refusal; where null is also a plain result
    // (no camera, a node of no known type), _refusal.refused() tells the two apart.
    bool readHeader();
    bool readString(std::string* text);
    bool skipString();
    bool readArray(std::vector<unsigned int>* values);
    bool readArray(std::vector<float>* values);
    bool skipArray(bool floats);
    const Reference* find(const char* id) const;
    const Reference* seekTo(const char* id, unsigned int type);
    const Reference* seekToFirstType(unsigned int type);
    const std::string* idAtPosition();
    const std::string& getMaterialPath();

    Scene* readScene(const char* id);
    Node* readRootNode(const char* id, Scene* scene);
    Node* readNode(Scene* scene, Node* root);
    bool readChildren(Node* node, unsigned int childCount, Scene* scene, Node* root);
    bool readAttachments(Node* node);
    bool skipNode();
    bool attachChild(Node* parent, Node* child);
    void setTransform(Node* node, const float* m);
    Camera* readCamera(bool create);
    Light* readLight(bool create);
    Model* readModel(bool create);
    bool readMeshSkin(Model* model);
    bool resolveJointReferences(Scene* scene, Node* root);
    bool resolveJoints(MeshSkinData& data, Node* owner, Scene* scene, Node* root);
    bool resolveRootJoint(MeshSkinData& data, Node* owner, Scene* scene, Node* root);
    bool followParentIds(std::string* id);
    Node* fetchNode(const std::string& id, Scene* scene, Node* root);
    bool readAllAnimations(Scene* scene, const char* reporter);
    bool readAnimations(Scene* scene, const Reference& reference);
    bool readAnimationChannel(Scene* scene, const std::string& animationId, Animation** animation,
                              std::vector<unsigned int>* keyTimes, std::vector<float>* keyValues);
    Node* findAnimationTarget(Scene* scene, const std::string& id) const;
    bool readAnimationChannelData(std::vector<unsigned int>* keyTimes, std::vector<float>* keyValues);
    bool skipAnimationChannelData();
    Animation* addAnimationChannel(Animation* animation, Node* target, const std::string& animationId, int propertyId,
                                   const std::vector<unsigned int>& keyTimes, const std::vector<float>& keyValues);
    Mesh* readMesh(const char* id);
    MeshData* readMeshData();
    Font* readFont(const char* id);
    Font* readFontSize(const std::string& family, const char* id);

    std::string _path;
    unsigned char _major = 0;
    unsigned char _minor = 0;
    std::string _materialPath;
    bool _materialPathComputed = false;
    std::vector<Reference> _references;
    // First reference of each id and of each offset, for lookups while nodes are read.
    std::map<std::string, size_t> _idIndex;
    std::map<unsigned int, size_t> _offsetIndex;
    std::unique_ptr<Stream> _stream;
    long _fileSize = 0;
    long _position = 0;
    std::vector<std::unique_ptr<MeshSkinData>> _meshSkins;
    /**
     * While one lives, every node read is kept by its id, and a record of an id read before
     * yields that node again; the nodes are let go of when it ends, however the load ends.
     */
    class TrackNodes
    {
    public:
        explicit TrackNodes(Bundle* bundle);
        ~TrackNodes();
        TrackNodes(const TrackNodes&) = delete;
        TrackNodes& operator=(const TrackNodes&) = delete;

    private:
        Bundle* _bundle;
    };
    std::unique_ptr<std::map<std::string, Node*>> _trackedNodes;
    // Nodes whose records are being read, outermost first: none of them may become a child below.
    std::vector<Node*> _readPath;
    unsigned int _skipDepth = 0;
    /** The refusal of the read under way, for its parser to hand back. */
    FirstRefusal _refusal;
};

} // namespace tessera
