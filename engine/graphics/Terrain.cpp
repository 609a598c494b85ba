/*
 * Builds terrains from a terrain definition or from a height field, cutting the field into patches
 * of at most patchSize grid steps a side. Definitions go through TerrainFile, which reads and
 * checks the text. create(TerrainFile&) then builds the patches, applies every layer and updates
 * each patch material. The terrain owns its patches, normal map and height field. A node change
 * through setNode or a transform change marks the cached inverse world matrix dirty and tells each
 * patch its place changed. Height queries use that matrix, and drawing sums the patches' draws.
 */
#include "graphics/Terrain.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/HeightField.h"
#include "graphics/TerrainFile.h"
#include "graphics/TerrainPatch.h"
#include "math/BoundingSphere.h"
#include "scene/Node.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tessera
{
namespace
{

// These names back enumTable<Terrain::Flags>, whose table is built once on its first call and
// shared after that.
const EnumName flagNames[] = {
    {"DEBUG_PATCHES", Terrain::DEBUG_PATCHES},
    {"FRUSTUM_CULLING", Terrain::FRUSTUM_CULLING},
    {"LEVEL_OF_DETAIL", Terrain::LEVEL_OF_DETAIL},
};

/**
 * The detail levels worth building: a step as wide as the patch already samples only its
 * corners, so coarser steps would repeat that level (and past 2^31 the step would overflow).
 */
unsigned int usefulDetailLevels(unsigned int requested, unsigned int patchSpan)
{
    // The step doubles with each added level until the requested count is reached or the step
    // reaches the patch span. With requested 5 and span 8, the steps 1, 2, 4, 8 give 4 levels, so
    // the coarsest step spans the patch once.
    unsigned int levels = 1;
    uint64_t step = 1;
    while (levels < requested && step < patchSpan)
    {
        step *= 2;
        ++levels;
    }
    return levels;
}

} // namespace

template <>
const EnumTable& enumTable<Terrain::Flags>()
{
    static const EnumTable table = makeEnumTable("Terrain::Flags", flagNames);
    return table;
}

const char* const Terrain::DEFAULT_MATERIAL = "res/materials/terrain.material";

Terrain::Terrain() = default;

Terrain::~Terrain()
{
    // Each patch is deleted here, while the normal map and the height field are released because
    // the terrain holds a reference to each.
    for (TerrainPatch* patch : _patches)
        delete patch;
    if (_normalMap)
        _normalMap->release();
    if (_heightField)
        _heightField->release();
}

Terrain* Terrain::create(const char* path)
{
    // The properties are owned here and freed on return, after the parse has read them.
    std::unique_ptr<Properties> properties(Properties::create(path));
    if (!properties)
    {
        Logger::report(Logger::LEVEL_WARN, "tessera::Terrain::create", "Failed to properties for terrain: %s",
                       path ? path : "");
        return nullptr;
    }
    return loadOrReport<Terrain>([&](Terrain** terrain, LoadError* error)
                                 { return parse(properties.get(), path, terrain, error); });
}

Terrain* Terrain::create(Properties* properties)
{
    return loadOrReport<Terrain>([&](Terrain** terrain, LoadError* error)
                                 { return parse(properties, "", terrain, error); });
}

bool Terrain::parse(Properties* properties, Terrain** terrain, LoadError* error)
{
    return parse(properties, "", terrain, error);
}

bool Terrain::parse(Properties* properties, const char* filePath, Terrain** result, LoadError* error)
{
    // The patches load the layers' textures and the material as they are made: what their
    // readers refuse is this load's refusal too.
    return parseRefusingInto(result, error,
                             [&](Terrain** terrain, LoadError* e)
                             {
                                 // A definition that reads without a height field leaves *terrain
                                 // untouched, so the load succeeds with no terrain. A refusal
                                 // inside file.parse fails the whole load.
                                 TerrainFile file;
                                 if (!file.parse(properties, filePath, e))
                                     return false;
                                 if (file.heightField)
                                     *terrain = create(file);
                                 return true;
                             });
}

Terrain* Terrain::create(TerrainFile& file)
{
    HeightField* field = file.heightField;
    // Held as a reader holds what it builds; the reference is handed on once the layers are applied.
    RefPtr<Terrain> terrain =
        adoptRef(create(field, file.localScale, file.patchSize, file.detailLevels, file.skirtScale,
                        file.normalMap.empty() ? nullptr : file.normalMap.c_str(),
                        file.material.empty() ? nullptr : file.material.c_str()));
    // On a null result the file still holds the field and releases it when destroyed, because the
    // field-taking create leaves the reference with its caller when it refuses.
    if (!terrain)
        return nullptr;
    // The terrain now holds the field, so the file gives it up to keep it from being released
    // twice.
    file.takeHeightField();
    for (const TerrainFile::Layer& layer : file.layers)
    {
        // A failed layer only warns, and the terrain is still returned.
        if (!terrain->applyLayer(layer.index, layer.texturePath.c_str(), layer.textureRepeat, layer.blendPath.c_str(),
                                 layer.blendChannel, layer.row, layer.column))
            Logger::report(Logger::LEVEL_WARN, "tessera::Terrain::create", "Failed to load terrain layer: %s",
                           layer.texturePath.c_str());
    }
    // This runs after every layer is applied, so each material is updated with all of its patch's
    // layers in place.
    for (TerrainPatch* patch : terrain->_patches)
        patch->updateMaterial();
    return terrain.take();
}

Terrain* Terrain::create(HeightField* heightField, const Vector3& scale, unsigned int patchSize,
                         unsigned int detailLevels, float skirtScale, const char* normalMapPath,
                         const char* materialPath)
{
    if (!heightField)
    {
        TESSERA_WARN("A terrain needs a height field.");
        return nullptr;
    }
    const unsigned int columns = heightField->getColumnCount();
    const unsigned int rows = heightField->getRowCount();
    // The default patch size: a 257 x 129 field gives min(257, 32, 129) = 32.
    if (patchSize == 0)
        patchSize = std::min(std::min(columns, 32u), rows);
    // This is a ceiling division of the grid steps, done in 64 bits. With 257 columns and a patch
    // size of 32, (256 + 31) / 32 = 8 bands. With 129 rows it is (128 + 31) / 32 = 4 bands, which
    // makes 32 patches.
    const uint64_t bands = (columns - 1 + uint64_t(patchSize) - 1) / patchSize;
    const uint64_t rowBands = (rows - 1 + uint64_t(patchSize) - 1) / patchSize;
    if (bands * rowBands > MAX_PATCHES)
    {
        TESSERA_WARN("A patch size of %u cuts a terrain of %u x %u heights into more than %u patches.", patchSize,
                     columns, rows, MAX_PATCHES);
        return nullptr;
    }

    RefPtr<Terrain> terrain = adoptRef(new Terrain());
    terrain->_heightField = heightField;
    // A null or empty material path falls back to DEFAULT_MATERIAL.
    terrain->_materialPath = materialPath && *materialPath ? materialPath : DEFAULT_MATERIAL;
    terrain->_localScale = scale;
    if (normalMapPath && *normalMapPath)
        terrain->_normalMap = Texture::Sampler::create(normalMapPath, true);

    // These halves become negative offsets, so the grid is centred on the terrain's local origin:
    // 257 columns give an x offset of -128.
    const float halfWidth = (columns - 1) * 0.5f;
    const float halfHeight = (rows - 1) * 0.5f;
    // The span is capped at the field's longest step count, so an oversized patch size asks for no
    // levels that sample nothing new.
    const unsigned int span = std::min(patchSize, std::max(columns, rows) - 1);
    // This is the coarsest level's step: 4 useful levels give 1 << 3 = 8. A detail level count of
    // 0 is treated as 1.
    const unsigned int maxStep = 1u << (usefulDetailLevels(std::max(detailLevels, 1u), span) - 1);
    // A negative skirt scale becomes 0, which builds no skirts.
    skirtScale = skirtScale > 0.0f ? skirtScale : 0.0f;

    const float* heights = heightField->getArray();
    unsigned int row = 0;
    // Patch bands advance by patchSize and the last band is clamped to the final grid line, so it
    // can be narrower: with 130 rows the fifth band runs from 128 to 129. Neighbouring patches
    // share their edge line.
    for (uint64_t z = 0; z < rows - 1; z += patchSize, ++row)
    {
        const unsigned int z2 = static_cast<unsigned int>(std::min<uint64_t>(z + patchSize, rows - 1));
        unsigned int column = 0;
        for (uint64_t x = 0; x < columns - 1; x += patchSize, ++column)
        {
            const unsigned int x2 = static_cast<unsigned int>(std::min<uint64_t>(x + patchSize, columns - 1));
            // Each patch gets its index in _patches, its row and column, the whole height array
            // with its size, its grid range, the centring offsets, the coarsest step and the skirt
            // scale.
            TerrainPatch* patch =
                TerrainPatch::create(terrain.get(), static_cast<unsigned int>(terrain->_patches.size()), row, column,
                                     heights, columns, rows, static_cast<unsigned int>(x), static_cast<unsigned int>(z),
                                     x2, z2, -halfWidth, -halfHeight, maxStep, skirtScale);
            terrain->_patches.push_back(patch);
            // The terrain box grows into the union of every patch's box.
            terrain->_boundingBox.merge(patch->getBoundingBox(false));
        }
    }
    return terrain.take();
}

TerrainPatch* Terrain::getPatch(unsigned int index) const
{
    return index < _patches.size() ? _patches[index] : nullptr;
}

void Terrain::setNode(Node* node)
{
    // For the same node there is nothing to do, so the listener is not moved again.
    if (_node == node)
        return;
    moveTransformListener(this, _node, node);
    _node = node;
    for (TerrainPatch* patch : _patches)
    {
        patch->placeChanged();
        // Detached, the patches' materials are built afresh for wherever the terrain goes next.
        if (!_node)
            patch->setMaterialDirty();
        patch->updateNodeBindings();
    }
    // The inverse matrix depends on the node's world matrix, so it is rebuilt on next use.
    _inverseWorldMatrixDirty = true;
}

bool Terrain::getLocalBounds(BoundingSphere* bounds) const
{
    const Vector3 center = _boundingBox.getCenter();
    *bounds = BoundingSphere(center, center.distance(_boundingBox.max));
    return true;
}

Terrain* Node::getTerrain() const
{
    return static_cast<Terrain*>(attachment(NodeAttachment::TERRAIN));
}

void Node::setTerrain(Terrain* terrain)
{
    attach(NodeAttachment::TERRAIN, terrain);
}

void Terrain::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    _inverseWorldMatrixDirty = true;
    // A moved terrain must not be culled or detailed by where it stood before.
    for (TerrainPatch* patch : _patches)
        patch->placeChanged();
}

bool Terrain::isFlagSet(Flags flag) const
{
    // This is true only when every bit of flag is set.
    return (_flags & flag) == static_cast<unsigned int>(flag);
}

void Terrain::setFlag(Flags flag, bool on)
{
    const unsigned int bits = static_cast<unsigned int>(flag);
    bool changed = false;
    // Turning on changes nothing when any bit is already set, and turning off acts only when every
    // bit is set. The changed flag makes materials rebuild only on a real change.
    if (on && (_flags & bits) == 0)
    {
        _flags |= bits;
        changed = true;
    }
    else if (!on && (_flags & bits) == bits && bits != 0)
    {
        _flags &= ~bits;
        changed = true;
    }
    // Debug patches change the generated defines, so the materials are built again.
    if (changed && flag == DEBUG_PATCHES)
        for (TerrainPatch* patch : _patches)
            patch->setMaterialDirty();
}

bool Terrain::applyLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                         int blendChannel, int row, int column)
{
    // With no texture nothing changes and the call fails.
    if (!texturePath || !*texturePath)
        return false;
    bool result = true;
    for (TerrainPatch* patch : _patches)
    {
        // A row or column of -1 matches every patch. Otherwise only the patches at that exact row
        // and column take the layer.
        if ((row != -1 && static_cast<int64_t>(patch->_row) != row) ||
            (column != -1 && static_cast<int64_t>(patch->_column) != column))
            continue;
        // The old layer at this index is removed first, so the new one replaces it. One patch
        // failing makes the result false, but the loop still goes on through the rest.
        patch->removeLayer(index);
        if (!patch->addLayer(index, texturePath, textureRepeat, blendPath, blendChannel))
            result = false;
    }
    return result;
}

const Matrix& Terrain::getInverseWorldMatrix() const
{
    if (_inverseWorldMatrixDirty)
    {
        // With no node the identity stands in for the world matrix. The local scale is applied
        // before inverting, so the result maps world units straight to grid steps.
        Matrix world = _node ? _node->getWorldMatrix() : Matrix::identity();
        world.scale(_localScale);
        world.invert(&_inverseWorldMatrix);
        _inverseWorldMatrixDirty = false;
    }
    return _inverseWorldMatrix;
}

float Terrain::getHeight(float x, float z) const
{
    Vector3 p;
    // This maps world x and z into grid steps measured from the terrain's centre.
    getInverseWorldMatrix().transformVector(Vector3(x, 0.0f, z), &p);
    // Adding half the extent turns centre-relative steps into a column and row: with 257 columns,
    // p.x = 0 is column 128.
    const float column = (_heightField->getColumnCount() - 1) * 0.5f + p.x;
    const float row = (_heightField->getRowCount() - 1) * 0.5f + p.z;
    // The sampled height is scaled by the local y scale and then by the node's world y scale,
    // because the inverse matrix only served to find the sample.
    float height = _heightField->getHeight(column, row) * _localScale.y;
    if (_node)
    {
        Vector3 scale;
        _node->getWorldMatrix().getScale(&scale);
        height *= scale.y;
    }
    return height;
}

unsigned int Terrain::draw(bool wireframe)
{
    unsigned int count = 0;
    // The result is the sum of what each patch's draw returns.
    for (TerrainPatch* patch : _patches)
        count += patch->draw(wireframe);
    return count;
}

} // namespace tessera
