#pragma once

#include "graphics/RenderState.h"
#include "graphics/Texture.h"
#include "math/BoundingBox.h"
#include "math/Vector2.h"
#include "scene/Camera.h"

#include <map>
#include <string>
#include <vector>

namespace tessera
{

class Material;
class Model;
class Node;
class Pass;
class Terrain;

/**
 * One rectangular piece of a terrain: a model per level of detail (level 0 the finest), the
 * texture layers that apply to it with the sampler slots they use, and the material built for
 * them. It picks the level to draw from its size on screen.
 */
class TerrainPatch : public Camera::Listener
{
    friend class Terrain;
    friend class TerrainAutoBindingResolver;

public:
    /**
     * The most layer textures and blend maps one patch binds: every GL 3 driver offers at least
     * 16 texture units to a fragment shader, and the terrain's normal map takes one of them.
     */
    static constexpr unsigned int MAX_SAMPLERS = 15;

    ~TerrainPatch() override;

    unsigned int getIndex() const { return _index; }
    unsigned int getRow() const { return _row; }
    unsigned int getColumn() const { return _column; }

    /** The number of levels of detail. */
    unsigned int getMaterialCount() const { return static_cast<unsigned int>(_levels.size()); }
    /**
     * The material of a level; -1 means the level for the active camera of the terrain node's
     * scene (level 0 without one), which becomes the patch's level. Null for a level it lacks.
     */
    Material* getMaterial(int index = -1);

    /** The box of the finest level, in the terrain's local space or in world space. */
    const BoundingBox& getBoundingBox(bool worldSpace) const;

    void cameraChanged(Camera* camera) override;

    /** The defines the terrain material's passes are built with for this patch. */
    std::string buildDefines(Pass* pass) const;

private:
    struct Level
    {
        Model* model = nullptr;
    };

    struct Layer
    {
        int index = 0;
        int row = -1;
        int column = -1;
        int textureIndex = -1;
        Vector2 textureRepeat;
        int blendIndex = -1;
        int blendChannel = 0;
    };

    struct Slot
    {
        Texture::Sampler* sampler = nullptr;
        /** Layers using the slot; the slot's one sampler reference goes with the last of them. */
        unsigned int uses = 0;
    };

    enum DirtyBits
    {
        DIRTY_MATERIAL = 1,
        DIRTY_BOUNDS = 2,
        DIRTY_LEVEL = 4
    };

    TerrainPatch() = default;
    TerrainPatch(const TerrainPatch&) = delete;
    TerrainPatch& operator=(const TerrainPatch&) = delete;

    static TerrainPatch* create(Terrain* terrain, unsigned int index, unsigned int row, unsigned int column,
                                const float* heights, unsigned int columns, unsigned int rows, unsigned int x1,
                                unsigned int z1, unsigned int x2, unsigned int z2, float xOffset, float zOffset,
                                unsigned int maxStep, float skirtScale);
    void addLOD(const float* heights, unsigned int columns, unsigned int rows, unsigned int x1, unsigned int z1,
                unsigned int x2, unsigned int z2, float xOffset, float zOffset, unsigned int step, float skirtScale);

    /** A slot holding the texture of `path` (shared when one already does); -1 on failure. */
    int acquireSampler(const char* path);
    void releaseSampler(int slot);
    /** A new layer over the texture (and blend map); false, with nothing added, when a slot fails. */
    bool addLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                  int blendChannel);
    /** Takes the layer away with its uses of the sampler slots. */
    void removeLayer(int layerIndex);

    bool updateMaterial();
    void updateNodeBindings();
    unsigned int draw(bool wireframe);
    unsigned int chooseLevel(Camera* camera, const BoundingBox& worldBox);
    void setCamera(Camera* camera);
    Camera* activeCamera() const;
    void setMaterialDirty() { _bits |= DIRTY_MATERIAL; }
    /** The terrain's node moved or changed: the world box and the level are computed again. */
    void placeChanged();

    /** The slots' samplers in slot order, for the layer-maps binding. */
    std::vector<const Texture::Sampler*> samplers() const;

    static std::string passDefines(Pass* pass, void* cookie);

    Terrain* _terrain = nullptr;
    unsigned int _index = 0;
    unsigned int _row = 0;
    unsigned int _column = 0;
    std::vector<Level> _levels;
    std::map<int, Layer> _layers;
    std::vector<Slot> _slots;
    BoundingBox _boundingBox;
    mutable BoundingBox _boundingBoxWorld;
    Camera* _camera = nullptr;
    mutable unsigned int _level = 0;
    mutable int _bits = DIRTY_MATERIAL | DIRTY_BOUNDS | DIRTY_LEVEL;
};

/**
 * Answers the terrain's automatic bindings (TERRAIN_LAYER_MAPS, TERRAIN_NORMAL_MAP, TERRAIN_ROW,
 * TERRAIN_COLUMN) for the patch whose materials are being built or bound.
 */
class TerrainAutoBindingResolver : public RenderState::AutoBindingResolver
{
public:
    TerrainAutoBindingResolver() = default;
    bool resolveAutoBinding(const char* autoBinding, Node* node, MaterialParameter* parameter) override;
};

} // namespace tessera
