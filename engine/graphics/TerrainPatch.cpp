/*
 * Builds and draws one terrain patch. create samples the height grid once per power-of-two step up
 * to maxStep through TerrainLevelGeometry and turns each result into a Model over a triangle-strip
 * mesh. Layers take reference-counted sampler slots and mark the material dirty. draw then
 * rebuilds every level's material with buildDefines as the pass-define callback, while
 * CurrentPatch tells the file-wide resolver which patch the auto-bindings belong to. The bits in
 * _bits put off recomputing the world box, the level and the materials until they are next needed.
 */
#include "graphics/TerrainPatch.h"

#include "core/GameServices.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Model.h"
#include "graphics/Pass.h"
#include "graphics/Terrain.h"
#include "graphics/TerrainGeometry.h"
#include "math/Frustum.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/ScriptValues.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <utility>

namespace tessera
{
namespace
{

// The patch whose materials are being built or bound: the resolver answers for it.
int currentPatchIndex = -1;

// Sets currentPatchIndex for one scope and resets it to -1 on exit, so the resolver finds no patch
// outside a material build or rebind.
class CurrentPatch
{
public:
    explicit CurrentPatch(unsigned int index) { currentPatchIndex = static_cast<int>(index); }
    ~CurrentPatch() { currentPatchIndex = -1; }
    CurrentPatch(const CurrentPatch&) = delete;
    CurrentPatch& operator=(const CurrentPatch&) = delete;
};

// The element counts 3 + 3 + 2 and 3 + 2 add up to the 8 and 5 floats per vertex that
// TerrainLevelGeometry writes with and without normals.
const VertexFormat::Element WITH_NORMALS[] = {
    {VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::TEXCOORD0, 2}};
const VertexFormat::Element WITHOUT_NORMALS[] = {{VertexFormat::POSITION, 3}, {VertexFormat::TEXCOORD0, 2}};

// Joins the render state's resolvers before the program starts and leaves them at its end.
TerrainAutoBindingResolver terrainResolver;

} // namespace

// The first level that builds is the finest, and its mesh box becomes the patch's local box. A
// step whose geometry cannot be built adds no level, so a maxStep of 0 leaves the patch with no
// levels and a default box.
TerrainPatch* TerrainPatch::create(Terrain* terrain, unsigned int index, unsigned int row, unsigned int column,
                                   const float* heights, unsigned int columns, unsigned int rows, unsigned int x1,
                                   unsigned int z1, unsigned int x2, unsigned int z2, float xOffset, float zOffset,
                                   unsigned int maxStep, float skirtScale)
{
    TerrainPatch* patch = new TerrainPatch();
    patch->_terrain = terrain;
    patch->_index = index;
    patch->_row = row;
    patch->_column = column;
    // A 64-bit step stops the doubling from wrapping. With maxStep 0xFFFFFFFF, a 32-bit step would
    // go from 2^31 to 0 and never end, while this one reaches 2^32 and stops.
    for (uint64_t step = 1; step <= maxStep; step *= 2)
        patch->addLOD(heights, columns, rows, x1, z1, x2, z2, xOffset, zOffset, static_cast<unsigned int>(step),
                      skirtScale);
    if (!patch->_levels.empty())
        patch->_boundingBox = patch->_levels.front().model->getMesh()->getBoundingBox();
    return patch;
}

void TerrainPatch::addLOD(const float* heights, unsigned int columns, unsigned int rows, unsigned int x1,
                          unsigned int z1, unsigned int x2, unsigned int z2, float xOffset, float zOffset,
                          unsigned int step, float skirtScale)
{
    TerrainLevelGeometry::Source source;
    source.heights = heights;
    source.columns = columns;
    source.rows = rows;
    source.x1 = x1;
    source.z1 = z1;
    source.x2 = x2;
    source.z2 = z2;
    source.xOffset = xOffset;
    source.zOffset = zOffset;
    source.step = step;
    source.skirtScale = skirtScale;
    source.scale = _terrain->_localScale;
    // Vertices carry their own normals only when the terrain has no normal map to supply them.
    source.normals = _terrain->_normalMap == nullptr;
    TerrainLevelGeometry geometry;
    if (!geometry.build(source))
        return;

    const unsigned int indexCount = static_cast<unsigned int>(geometry.indices.size());
    // The level is still built past 65535 indices, but the stored indices are cut to 16 bits.
    if (indexCount > 65535)
        TESSERA_WARN("Index count of %d for terrain patch exceeds the limit of 65535. Please specifiy a smaller patch "
                     "size.",
                     static_cast<int>(indexCount));

    const VertexFormat format = source.normals ? VertexFormat(WITH_NORMALS, 3) : VertexFormat(WITHOUT_NORMALS, 2);
    // width x height counts the skirt vertices as well, matching the vertex array build filled.
    Mesh* mesh = Mesh::createMesh(format, geometry.width * geometry.height);
    mesh->setVertexData(geometry.vertices.data());
    mesh->setBoundingBox(geometry.box);
    const Vector3 center = geometry.box.getCenter();
    // The sphere is centred on the box and reaches its max corner, which is half the box diagonal,
    // so it encloses the whole box. Skirts lie outside both.
    mesh->setBoundingSphere(BoundingSphere(center, center.distance(geometry.box.max)));
    // When addPart yields no part, the mesh is kept without index data.
    if (MeshPart* part = mesh->addPart(Mesh::TRIANGLE_STRIP, Mesh::INDEX16, indexCount))
        part->setIndexData(geometry.indices.data(), 0, indexCount);
    Level level;
    level.model = Model::create(mesh);
    // The reference from createMesh is released once the model has been made from the mesh.
    mesh->release();
    _levels.push_back(level);
}

// Each slot holds one sampler reference however many layers use it, so it is released once per
// slot. Clearing the camera removes this patch as a listener, so the camera no longer calls a
// destroyed patch.
TerrainPatch::~TerrainPatch()
{
    // Scripts may have been lent it: their values empty rather than dangle.
    scriptValues::forget(this);
    for (Level& level : _levels)
        level.model->release();
    for (Slot& slot : _slots)
        slot.sampler->release();
    _slots.clear();
    _layers.clear();
    setCamera(nullptr);
}

Material* TerrainPatch::getMaterial(int index)
{
    // -1 runs the level choice, which also registers the active camera. With no camera the patch
    // falls back to level 0.
    if (index == -1)
    {
        Camera* camera = activeCamera();
        _level = camera ? chooseLevel(camera, getBoundingBox(true)) : 0;
        index = static_cast<int>(_level);
    }
    if (index < 0 || static_cast<size_t>(index) >= _levels.size())
        return nullptr;
    return _levels[static_cast<size_t>(index)].model->getMaterial();
}

const BoundingBox& TerrainPatch::getBoundingBox(bool worldSpace) const
{
    if (!worldSpace)
        return _boundingBox;
    // The world box is recomputed only after placeChanged, and the fields involved are mutable so
    // this const getter can cache it. Without a node, the world box equals the local box.
    if (_bits & DIRTY_BOUNDS)
    {
        _bits &= ~DIRTY_BOUNDS;
        _boundingBoxWorld = _boundingBox;
        if (Node* node = _terrain->_node)
            _boundingBoxWorld.transform(node->getWorldMatrix());
    }
    return _boundingBoxWorld;
}

void TerrainPatch::cameraChanged(Camera* /*camera*/)
{
    _bits |= DIRTY_LEVEL;
}

void TerrainPatch::placeChanged()
{
    _bits |= DIRTY_BOUNDS | DIRTY_LEVEL;
}

// Returns the slot index. A new slot is always appended, so its index is the old slot count.
int TerrainPatch::acquireSampler(const char* path)
{
    // A layer's texture the reader refuses is fatal, or the refusal of the load under way.
    Texture* texture = nullptr;
    LoadError error;
    if (!Texture::parse(path, true, &texture, &error))
    {
        LoadRefusals::refuse(std::move(error));
        return -1;
    }
    if (!texture)
        return -1;
    // A slot is shared only when parse hands back the same Texture object a slot already holds.
    // The extra reference parse returned is then dropped.
    for (size_t i = 0; i < _slots.size(); ++i)
    {
        if (_slots[i].sampler->getTexture() == texture)
        {
            ++_slots[i].uses;
            texture->release();
            return static_cast<int>(i);
        }
    }
    // The cap keeps one texture unit free for the terrain's normal map.
    if (_slots.size() >= MAX_SAMPLERS)
    {
        TESSERA_WARN("Terrain patch %u already binds %u textures, the most its material can; '%s' is refused.", _index,
                     MAX_SAMPLERS, path);
        texture->release();
        return -1;
    }
    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    texture->release();
    // REPEAT wrapping lets a layer's textureRepeat tile the texture across the patch.
    sampler->setWrapMode(Texture::REPEAT, Texture::REPEAT);
    sampler->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    Slot slot;
    slot.sampler = sampler;
    slot.uses = 1;
    _slots.push_back(slot);
    return static_cast<int>(_slots.size() - 1);
}

void TerrainPatch::releaseSampler(int slot)
{
    // Out-of-range slots are ignored, and this covers -1 for a layer without a blend map.
    if (slot < 0 || static_cast<size_t>(slot) >= _slots.size())
        return;
    if (--_slots[static_cast<size_t>(slot)].uses > 0)
        return;
    // The slots stay packed: the layers past the emptied slot move down with their samplers, so
    // the array handed to the effect never holds a hole.
    _slots[static_cast<size_t>(slot)].sampler->release();
    _slots.erase(_slots.begin() + slot);
    // Closes the gap left by the erased slot. With slots [A, B, C], releasing 1 leaves [A, C], and
    // a layer pointing at 2 now points at 1.
    for (auto& entry : _layers)
    {
        Layer& layer = entry.second;
        if (layer.textureIndex > slot)
            --layer.textureIndex;
        if (layer.blendIndex > slot)
            --layer.blendIndex;
    }
    // The slot indices are baked into the defines, so the material has to be rebuilt.
    _bits |= DIRTY_MATERIAL;
}

bool TerrainPatch::addLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                            int blendChannel)
{
    const int textureIndex = acquireSampler(texturePath);
    if (textureIndex < 0)
        return false;
    int blendIndex = -1;
    if (blendPath && *blendPath)
    {
        blendIndex = acquireSampler(blendPath);
        if (blendIndex < 0)
        {
            // Undoes the texture slot taken above, so a failed blend map leaves the slot uses as
            // they were.
            releaseSampler(textureIndex);
            return false;
        }
    }
    Layer layer;
    layer.index = index;
    layer.textureIndex = textureIndex;
    layer.textureRepeat = textureRepeat;
    layer.blendIndex = blendIndex;
    layer.blendChannel = blendChannel;
    // Layers are keyed by index. Ascending key order is the order buildDefines numbers them in.
    _layers[index] = layer;
    _bits |= DIRTY_MATERIAL;
    return true;
}

void TerrainPatch::removeLayer(int layerIndex)
{
    auto found = _layers.find(layerIndex);
    if (found == _layers.end())
        return;
    const Layer layer = found->second;
    _layers.erase(found);
    // The higher slot first, so that packing the slots cannot move the other one.
    releaseSampler(std::max(layer.textureIndex, layer.blendIndex));
    releaseSampler(std::min(layer.textureIndex, layer.blendIndex));
    _bits |= DIRTY_MATERIAL;
}

std::vector<const Texture::Sampler*> TerrainPatch::samplers() const
{
    std::vector<const Texture::Sampler*> result;
    // The snapshot is in slot order, so TEXTURE_INDEX and BLEND_INDEX values index straight into
    // it.
    result.reserve(_slots.size());
    for (const Slot& slot : _slots)
        result.push_back(slot.sampler);
    return result;
}

std::string TerrainPatch::passDefines(Pass* pass, void* cookie)
{
    // The cookie is the patch that updateMaterial passes as `this`.
    return static_cast<TerrainPatch*>(cookie)->buildDefines(pass);
}

std::string TerrainPatch::buildDefines(Pass* pass) const
{
    // The layer maps and the normal map are bound only where the shaders declare them, so that
    // no pass looks for a uniform its defines left out.
    if (pass && !_layers.empty())
        pass->setParameterAutoBinding("u_layerMaps", "TERRAIN_LAYER_MAPS");
    if (pass && _terrain->_normalMap)
        pass->setParameterAutoBinding("u_normalMap", "TERRAIN_NORMAL_MAP");

    std::ostringstream defines;
    // Output for one layer on slot 0 with repeat (4, 4) and no normal map: "LAYER_COUNT
    // 1;SAMPLER_COUNT 1;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(4,4)".
    defines << "LAYER_COUNT " << _layers.size() << ";SAMPLER_COUNT " << _slots.size();
    if (_terrain->isFlagSet(Terrain::DEBUG_PATCHES))
    {
        defines << ";DEBUG_PATCHES";
        if (pass)
        {
            // With a pass, the debug row and column are set straight on its parameters.
            pass->getParameter("u_row")->setValue(static_cast<float>(_row));
            pass->getParameter("u_column")->setValue(static_cast<float>(_column));
        }
    }
    if (_terrain->_normalMap)
        defines << ";NORMAL_MAP";
    unsigned int i = 0;
    for (const auto& entry : _layers)
    {
        const Layer& layer = entry.second;
        defines << ";TEXTURE_INDEX_" << i << " " << layer.textureIndex;
        defines << ";TEXTURE_REPEAT_" << i << " vec2(" << layer.textureRepeat.x << "," << layer.textureRepeat.y << ")";
        // The first layer is the base and gets no blend defines. Layers are numbered i in map
        // order, not by their keys.
        if (i > 0)
        {
            defines << ";BLEND_INDEX_" << i << " " << layer.blendIndex;
            defines << ";BLEND_CHANNEL_" << i << " " << layer.blendChannel;
        }
        ++i;
    }
    return defines.str();
}

bool TerrainPatch::updateMaterial()
{
    if (!(_bits & DIRTY_MATERIAL))
        return true;
    // The bit is cleared before parsing. If a level fails, the bit stays clear and no retry
    // happens until something marks the material dirty again. Levels already handled keep their
    // new materials.
    _bits &= ~DIRTY_MATERIAL;
    // Keeps currentPatchIndex set during parsing, so the auto-bindings resolve for this patch.
    CurrentPatch current(_index);
    for (Level& level : _levels)
    {
        // A material the reader refuses is fatal, or the refusal of the load under way.
        Material* material = nullptr;
        LoadError error;
        // Each level parses its own material from the same path, with defines from passDefines.
        if (!Material::parse(_terrain->_materialPath.c_str(), &material, &error, &TerrainPatch::passDefines, this))
        {
            LoadRefusals::refuse(std::move(error));
            return false;
        }
        if (!material)
        {
            TESSERA_WARN("Failed to load material for terrain patch: %s", _terrain->_materialPath.c_str());
            return false;
        }
        material->setNodeBinding(_terrain->_node);
        level.model->setMaterial(material, -1);
        // The parse reference is released once the model has been given the material.
        material->release();
    }
    return true;
}

void TerrainPatch::updateNodeBindings()
{
    // Rebinding runs auto-bindings again, so the resolver needs this patch marked as current.
    CurrentPatch current(_index);
    for (Level& level : _levels)
        if (Material* material = level.model->getMaterial())
            material->setNodeBinding(_terrain->_node);
}

Camera* TerrainPatch::activeCamera() const
{
    Node* node = _terrain->_node;
    Scene* scene = node ? node->getScene() : nullptr;
    // Null when the terrain has no node, the node no scene, or the scene no active camera.
    return scene ? scene->getActiveCamera() : nullptr;
}

void TerrainPatch::setCamera(Camera* camera)
{
    // Same camera: nothing to rewire and the level stays valid.
    if (camera == _camera)
        return;
    if (_camera)
    {
        _camera->removeListener(this);
        _camera->release();
    }
    _camera = camera;
    if (_camera)
    {
        _camera->addRef();
        _camera->addListener(this);
    }
    _bits |= DIRTY_LEVEL;
}

unsigned int TerrainPatch::chooseLevel(Camera* camera, const BoundingBox& worldBox)
{
    // The camera is registered even when level of detail is off, so its changes still reach the
    // patch.
    setCamera(camera);
    if (!_terrain->isFlagSet(Terrain::LEVEL_OF_DETAIL) || _levels.size() < 2)
        return 0;
    if (!(_bits & DIRTY_LEVEL))
        return _level;
    _bits &= ~DIRTY_LEVEL;

    const double width = gameServices::width();
    const double height = gameServices::height();
    // m is read column-major: row i of the matrix is m[i], m[i+4], m[i+8], m[i+12]. Each corner
    // becomes a screen pixel with y flipped, and their min and max give the screen rectangle of
    // the box.
    const float* m = camera->getViewProjectionMatrix().m;
    Vector3 corners[8];
    worldBox.getCorners(corners);
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const Vector3& c : corners)
    {
        const double w = double(m[3]) * c.x + double(m[7]) * c.y + double(m[11]) * c.z + m[15];
        const double sx =
            ((double(m[0]) * c.x + double(m[4]) * c.y + double(m[8]) * c.z + m[12]) / w + 1.0) * 0.5 * width;
        const double sy =
            (1.0 - ((double(m[1]) * c.x + double(m[5]) * c.y + double(m[9]) * c.z + m[13]) / w + 1.0) * 0.5) * height;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    const double area = (maxX - minX) * (maxY - minY);
    // Compares a tenth of the screen with the patch's screen area. On a 1920x1080 screen the tenth
    // is 207,360 px², so a patch covering 103,680 px² gets ratio 2. With 4 levels, last is 3 and
    // level 2 is chosen. A NaN area fails the area > 0.0 test and takes the last level.
    const double ratio = width * height / 10.0 / area;
    // A patch that covers no area on screen (or whose corners project nowhere) takes the
    // coarsest level, as a vanishing area would ask for: never a division left unchecked.
    const unsigned int last = static_cast<unsigned int>(_levels.size() - 1);
    _level = area > 0.0 && ratio < last ? static_cast<unsigned int>(ratio) : last;
    return _level;
}

unsigned int TerrainPatch::draw(bool wireframe)
{
    Camera* camera = activeCamera();
    if (!camera || _levels.empty())
        return 0;
    const BoundingBox& box = getBoundingBox(true);
    // Culling comes before updateMaterial, so patches outside the frustum build no materials.
    if (_terrain->isFlagSet(Terrain::FRUSTUM_CULLING) && !box.intersects(camera->getFrustum()))
        return 0;
    if (!updateMaterial())
        return 0;
    // The level is chosen after the material update so that it indexes a level that draw then
    // checks for a material.
    _level = chooseLevel(camera, box);
    Model* model = _levels[_level].model;
    // A level whose material failed to build draws nothing until one is built.
    if (!model->getMaterial())
        return 0;
    return model->draw(wireframe);
}

bool TerrainAutoBindingResolver::resolveAutoBinding(const char* autoBinding, Node* node, MaterialParameter* parameter)
{
    Terrain* terrain = node ? node->getTerrain() : nullptr;
    TerrainPatch* patch =
        terrain && currentPatchIndex >= 0 ? terrain->getPatch(static_cast<unsigned int>(currentPatchIndex)) : nullptr;
    const std::string name(autoBinding ? autoBinding : "");
    if (name == "TERRAIN_LAYER_MAPS")
    {
        if (patch && !patch->_layers.empty())
        {
            // The parameter keeps a copy: the patch's slots change with its layers.
            std::vector<const Texture::Sampler*> samplers = patch->samplers();
            parameter->setSamplerArray(samplers.data(), static_cast<unsigned int>(samplers.size()), true);
        }
        // Each of the four names answers true even when nothing was set. Any other name answers
        // false.
        return true;
    }
    if (name == "TERRAIN_NORMAL_MAP")
    {
        if (terrain && terrain->_normalMap)
            parameter->setValue(static_cast<const Texture::Sampler*>(terrain->_normalMap));
        return true;
    }
    if (name == "TERRAIN_ROW" || name == "TERRAIN_COLUMN")
    {
        if (patch)
            parameter->setValue(static_cast<float>(name == "TERRAIN_ROW" ? patch->_row : patch->_column));
        return true;
    }
    return false;
}

} // namespace tessera
