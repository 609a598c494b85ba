#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "graphics/Texture.h"
#include "math/BoundingBox.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "scene/NodeAttachment.h"
#include "scene/Transform.h"

#include <string>
#include <vector>

namespace tessera
{

class HeightField;
struct LoadError;
class Node;
class Properties;
class TerrainPatch;
struct TerrainFile;

/**
 * A height-field landscape attached to a node: the heights scaled to a world size and cut into
 * square patches, each with its levels of detail and its own material of texture layers.
 * The owner draws it (the engine's render path does not).
 */
class Terrain final : public Ref, public Transform::Listener, public NodeAttachment
{
    friend class TerrainPatch;
    friend class TerrainAutoBindingResolver;

public:
    enum Flags
    {
        DEBUG_PATCHES = 1,
        FRUSTUM_CULLING = 2,
        LEVEL_OF_DETAIL = 8
    };

    /** The most patches one terrain is cut into; a finer cut is refused. */
    static constexpr unsigned int MAX_PATCHES = 65536;

    /** The material every patch uses when none is named. */
    static const char* const DEFAULT_MATERIAL;

    /**
     * From a terrain file; a problem with the file warns and gives null. What the load must
     * refuse (a value that is no number, a height map the image reader refuses) is fatal.
     */
    static Terrain* create(const char* path);

    /** From a terrain namespace (or, when its name is empty, the first namespace below it). */
    static Terrain* create(Properties* properties);

    /** As create(properties), into `*terrain`; a refusal is false with the report create would make. */
    static bool parse(Properties* properties, Terrain** terrain, LoadError* error);

    /**
     * A terrain without layers over the field, which it takes the caller's reference of (and
     * releases when destroyed). A patch size of 0 means min(columns, 32, rows); detail levels
     * stop where a coarser step would sample a patch no differently. Null, with a warning and
     * the reference left with the caller, for no field or one that would need more than
     * MAX_PATCHES patches.
     */
    static Terrain* create(HeightField* heightField, const Vector3& scale = Vector3::one(), unsigned int patchSize = 32,
                           unsigned int detailLevels = 1, float skirtScale = 0.0f, const char* normalMapPath = nullptr,
                           const char* materialPath = nullptr);

    Node* getNode() const override { return _node; }

    /** The height at a position in world axes; the node's translation takes no part. */
    float getHeight(float x, float z) const;

    unsigned int getPatchCount() const { return static_cast<unsigned int>(_patches.size()); }
    /** Null past the last patch. */
    TerrainPatch* getPatch(unsigned int index) const;
    /** The box of every patch, in the terrain's local space. */
    const BoundingBox& getBoundingBox() const { return _boundingBox; }

    HeightField* getHeightField() const { return _heightField; }
    /** World units per grid step in x and z, per height unit in y. */
    const Vector3& getLocalScale() const { return _localScale; }
    const char* getMaterialPath() const { return _materialPath.c_str(); }
    Texture::Sampler* getNormalMap() const { return _normalMap; }

    /** Whether every bit of `flag` is set. */
    bool isFlagSet(Flags flag) const;
    /** Turns on only when none of the bits is set, off only when all are. */
    void setFlag(Flags flag, bool on);

    /**
     * Gives the patches at (row, column), -1 meaning any, a texture layer in place of their
     * layer of the same index. False when no texture is named or some patch could not take it.
     */
    bool applyLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                    int blendChannel, int row = -1, int column = -1);

    /** Draws every patch the active camera of the node's scene sees; the sum of their counts. */
    unsigned int draw(bool wireframe = false);

    void transformChanged(Transform* transform, intptr_t cookie) override;

private:
    Terrain();
    ~Terrain() override;
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    /** The terrain a read terrain file describes, with its layers; the file's field is taken. */
    static Terrain* create(TerrainFile& file);
    /** parse, with the path the warnings quote. */
    static bool parse(Properties* properties, const char* filePath, Terrain** terrain, LoadError* error);

    /** Node::setTerrain's half: listens to the node and binds the patch materials to it. */
    void setNode(Node* node) override;
    /** The sphere about the box of every patch. */
    bool getLocalBounds(BoundingSphere* bounds) const override;
    Ref* attachmentRef() override { return this; }
    const Matrix& getInverseWorldMatrix() const;

    std::string _materialPath;
    HeightField* _heightField = nullptr;
    Node* _node = nullptr;
    Vector3 _localScale;
    std::vector<TerrainPatch*> _patches;
    Texture::Sampler* _normalMap = nullptr;
    unsigned int _flags = FRUSTUM_CULLING | LEVEL_OF_DETAIL;
    mutable Matrix _inverseWorldMatrix;
    mutable bool _inverseWorldMatrixDirty = true;
    BoundingBox _boundingBox;
};

template <>
const EnumTable& enumTable<Terrain::Flags>();

} // namespace tessera
