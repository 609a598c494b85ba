#include "bindings/Bindings.h"

#include "bindings/TargetMembers.h"
#include "graphics/Effect.h"
#include "graphics/Font.h"
#include "graphics/HeightField.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshBatch.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Technique.h"
#include "graphics/Terrain.h"
#include "graphics/TerrainPatch.h"
#include "graphics/Texture.h"
#include "graphics/VertexAttributeBinding.h"
#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Node.h"

namespace tessera
{
namespace
{

/** The members every level of render state shares, bound again for each derived class. */
template <class T>
void renderStateMembers(ClassBinding<T>& c)
{
    c.method("getParameter", [](T* self, const char* name) { return self->getParameter(name); })
        .method("getParameterCount", [](T* self) { return self->getParameterCount(); })
        .method("getParameterByIndex", [](T* self, unsigned int index) { return self->getParameterByIndex(index); })
        .method("addParameter", [](T* self, MaterialParameter* parameter) { self->addParameter(parameter); })
        .method("removeParameter", [](T* self, const char* name) { self->removeParameter(name); })
        // The text form covers the enumerators too: their names are the automatic-binding names.
        .method("setParameterAutoBinding",
                [](T* self, const char* name, const char* binding) { self->setParameterAutoBinding(name, binding); })
        .method("setNodeBinding", [](T* self, Node* node) { self->setNodeBinding(node); })
        .method("getStateBlock", [](T* self) { return self->getStateBlock(); })
        .method("setStateBlock", [](T* self, RenderState::StateBlock* block) { self->setStateBlock(block); });
}

void bindRenderState(lua_State* L)
{
    ClassBinding<RenderState::StateBlock>(L, "RenderState::StateBlock")
        .base<Ref>()
        .members(refMembers<RenderState::StateBlock>)
        .staticMethod("create", []() { return owned(RenderState::StateBlock::create()); })
        .staticMethod("restore", &RenderState::StateBlock::restore)
        .method("bind", &RenderState::StateBlock::bind)
        .method("setBlend", &RenderState::StateBlock::setBlend)
        .method("setBlendSrc", &RenderState::StateBlock::setBlendSrc)
        .method("setBlendDst", &RenderState::StateBlock::setBlendDst)
        .method("setCullFace", &RenderState::StateBlock::setCullFace)
        .method("setCullFaceSide", &RenderState::StateBlock::setCullFaceSide)
        .method("setFrontFace", &RenderState::StateBlock::setFrontFace)
        .method("setDepthTest", &RenderState::StateBlock::setDepthTest)
        .method("setDepthWrite", &RenderState::StateBlock::setDepthWrite)
        .method("setDepthFunction", &RenderState::StateBlock::setDepthFunction)
        .method("setStencilTest", &RenderState::StateBlock::setStencilTest)
        .method("setStencilWrite", &RenderState::StateBlock::setStencilWrite)
        .method("setStencilFunction", &RenderState::StateBlock::setStencilFunction)
        .method("setStencilOperation", &RenderState::StateBlock::setStencilOperation)
        .method("setState", &RenderState::StateBlock::setState);

    ClassBinding<RenderState>(L, "RenderState")
        .base<Ref>()
        .members(refMembers<RenderState>)
        .members(renderStateMembers<RenderState>)
        .enumeration<RenderState::AutoBinding>()
        .enumeration<RenderState::Blend>()
        .enumeration<RenderState::DepthFunction>()
        .enumeration<RenderState::StencilFunction>()
        .enumeration<RenderState::CullFaceSide>()
        .enumeration<RenderState::FrontFace>()
        .enumeration<RenderState::StencilOperation>();
}

void bindMaterialParameter(lua_State* L)
{
    using Floats = LuaArray<float>;
    using Ints = LuaArray<int>;
    ClassBinding<MaterialParameter>(L, "MaterialParameter")
        .base<AnimationTarget>()
        .base<Ref>()
        .members(refMembers<MaterialParameter>)
        .members(animationTargetMembers<MaterialParameter>)
        .method("getName", &MaterialParameter::getName)
        .method(
            "getSampler", [](const MaterialParameter* self) { return self->getSampler(); },
            [](const MaterialParameter* self, unsigned int index) { return self->getSampler(index); })
        // Overloads are told apart by the Lua type of each argument, not by class, so vectors,
        // matrices and samplers go through their own setters.
        .method(
            "setValue", [](MaterialParameter* self, float value) { self->setValue(value); },
            [](MaterialParameter* self, const char* path, bool mipmap) { return self->setValue(path, mipmap); })
        .method("setFloat", &MaterialParameter::setFloat)
        .method("setInt", &MaterialParameter::setInt)
        .method("setVector2", &MaterialParameter::setVector2)
        .method("setVector3", &MaterialParameter::setVector3)
        .method("setVector4", &MaterialParameter::setVector4)
        .method("setMatrix", &MaterialParameter::setMatrix)
        // A table arrives as a temporary copy: the parameter keeps its own.
        .method("setFloatArray", [](MaterialParameter* self, Floats values, unsigned int count)
                { self->setFloatArray(checkedArray(values, count, 1), count, true); })
        .method("setIntArray", [](MaterialParameter* self, Ints values, unsigned int count)
                { self->setIntArray(checkedArray(values, count, 1), count, true); })
        .method("setVector2Array", [](MaterialParameter* self, LuaArray<Vector2> values, unsigned int count)
                { self->setVector2Array(checkedArray(values, count, 1), count, true); })
        .method("setVector3Array", [](MaterialParameter* self, LuaArray<Vector3> values, unsigned int count)
                { self->setVector3Array(checkedArray(values, count, 1), count, true); })
        .method("setVector4Array", [](MaterialParameter* self, LuaArray<Vector4> values, unsigned int count)
                { self->setVector4Array(checkedArray(values, count, 1), count, true); })
        .method("setMatrixArray", [](MaterialParameter* self, LuaArray<Matrix> values, unsigned int count)
                { self->setMatrixArray(checkedArray(values, count, 1), count, true); })
        .method(
            "setSampler",
            [](MaterialParameter* self, const char* path, bool mipmap) { return self->setSampler(path, mipmap); },
            [](MaterialParameter* self, Texture::Sampler* sampler) { self->setSampler(sampler); })
        .method("bindValue",
                [](MaterialParameter* self, Node* node, const char* binding) { self->bindValue(node, binding); })
        .method("bind", &MaterialParameter::bind)
        .enumeration<MaterialParameter::Type>();
}

void bindMaterial(lua_State* L)
{
    ClassBinding<Material>(L, "Material")
        .base<RenderState>()
        .base<Ref>()
        .members(refMembers<Material>)
        .members(renderStateMembers<Material>)
        .staticMethod(
            "create", [](const char* url) { return owned(Material::create(url)); },
            [](Properties* properties) { return owned(Material::create(properties)); },
            [](const char* vshPath, const char* fshPath) { return owned(Material::create(vshPath, fshPath)); },
            [](const char* vshPath, const char* fshPath, const char* defines)
            { return owned(Material::create(vshPath, fshPath, defines)); })
        .method("getTechniqueCount", &Material::getTechniqueCount)
        .method("getTechniqueByIndex", &Material::getTechniqueByIndex)
        .method(
            "getTechnique", [](const Material* self) { return self->getTechnique(); },
            [](const Material* self, const char* id) { return self->getTechnique(id); })
        .method("setTechnique", &Material::setTechnique);

    ClassBinding<Technique>(L, "Technique")
        .base<RenderState>()
        .base<Ref>()
        .members(refMembers<Technique>)
        .members(renderStateMembers<Technique>)
        .method("getId", &Technique::getId)
        .method("getPassCount", &Technique::getPassCount)
        .method("getPassByIndex", &Technique::getPassByIndex)
        .method("getPass", &Technique::getPass);

    ClassBinding<Pass>(L, "Pass")
        .base<RenderState>()
        .base<Ref>()
        .members(refMembers<Pass>)
        .members(renderStateMembers<Pass>)
        .method("getId", &Pass::getId)
        .method("getEffect", &Pass::getEffect)
        .method("getVertexAttributeBinding", &Pass::getVertexAttributeBinding)
        .method("setVertexAttributeBinding", &Pass::setVertexAttributeBinding)
        .method("bind", [](Pass* self) { self->bind(); })
        .method("unbind", &Pass::unbind);
}

void bindVertexAttributeBinding(lua_State* L)
{
    ClassBinding<VertexAttributeBinding>(L, "VertexAttributeBinding")
        .base<Ref>()
        .members(refMembers<VertexAttributeBinding>)
        .staticMethod("create",
                      [](Mesh* mesh, Effect* effect) { return owned(VertexAttributeBinding::create(mesh, effect)); })
        .method("bind", &VertexAttributeBinding::bind)
        .method("unbind", &VertexAttributeBinding::unbind);
}

void bindHeightField(lua_State* L)
{
    ClassBinding<HeightField>(L, "HeightField")
        .staticMethod("create",
                      [](unsigned int columns, unsigned int rows) { return owned(HeightField::create(columns, rows)); })
        .staticMethod(
            "createFromImage", [](const char* path) { return owned(HeightField::createFromImage(path)); },
            [](const char* path, float heightMin, float heightMax)
            { return owned(HeightField::createFromImage(path, heightMin, heightMax)); })
        .staticMethod(
            "createFromRAW",
            [](const char* path, unsigned int width, unsigned int height)
            { return owned(HeightField::createFromRAW(path, width, height)); },
            [](const char* path, unsigned int width, unsigned int height, float heightMin, float heightMax)
            { return owned(HeightField::createFromRAW(path, width, height, heightMin, heightMax)); })
        .method("getColumnCount", &HeightField::getColumnCount)
        .method("getRowCount", &HeightField::getRowCount)
        .method("getHeight", &HeightField::getHeight);
}

void bindTerrain(lua_State* L)
{
    ClassBinding<Terrain>(L, "Terrain")
        .base<Transform::Listener>()
        .staticMethod(
            "create", [](const char* path) { return owned(Terrain::create(path)); },
            [](Properties* properties) { return owned(Terrain::create(properties)); },
            [](HeightField* field, const Vector3& scale, unsigned int patchSize, unsigned int detailLevels,
               float skirtScale, const char* normalMapPath, const char* materialPath)
            {
                // The terrain takes a reference of its own, so the script keeps the one it has.
                if (field)
                    field->addRef();
                Terrain* terrain =
                    Terrain::create(field, scale, patchSize, detailLevels, skirtScale, normalMapPath, materialPath);
                if (!terrain && field)
                    field->release();
                return owned(terrain);
            })
        .method("getNode", &Terrain::getNode)
        .method("getHeight", &Terrain::getHeight)
        .method("getPatchCount", &Terrain::getPatchCount)
        .method("getPatch", &Terrain::getPatch)
        .method("getBoundingBox", [](const Terrain* self) { return self->getBoundingBox(); })
        .method("getHeightField", &Terrain::getHeightField)
        .method("getLocalScale", [](const Terrain* self) { return self->getLocalScale(); })
        .method("isFlagSet", &Terrain::isFlagSet)
        .method("setFlag", &Terrain::setFlag)
        .method(
            "applyLayer",
            [](Terrain* self, int index, const char* texturePath, const Vector2& repeat, const char* blendPath,
               int blendChannel) { return self->applyLayer(index, texturePath, repeat, blendPath, blendChannel); },
            [](Terrain* self, int index, const char* texturePath, const Vector2& repeat, const char* blendPath,
               int blendChannel, int row, int column)
            { return self->applyLayer(index, texturePath, repeat, blendPath, blendChannel, row, column); })
        .method(
            "draw", [](Terrain* self) { return self->draw(); },
            [](Terrain* self, bool wireframe) { return self->draw(wireframe); })
        .enumeration<Terrain::Flags>();

    ClassBinding<TerrainPatch>(L, "TerrainPatch")
        .base<Camera::Listener>()
        .method("getIndex", &TerrainPatch::getIndex)
        .method("getRow", &TerrainPatch::getRow)
        .method("getColumn", &TerrainPatch::getColumn)
        .method("getMaterialCount", &TerrainPatch::getMaterialCount)
        .method(
            "getMaterial", [](TerrainPatch* self) { return self->getMaterial(); },
            [](TerrainPatch* self, int index) { return self->getMaterial(index); })
        .method("getBoundingBox",
                [](const TerrainPatch* self, bool worldSpace) { return self->getBoundingBox(worldSpace); })
        .method("cameraChanged", &TerrainPatch::cameraChanged);
}

void bindMeshBatch(lua_State* L)
{
    using Floats = LuaArray<float>;
    using Indices = LuaArray<unsigned short>;
    ClassBinding<MeshBatch>(L, "MeshBatch")
        .method("getCapacity", &MeshBatch::getCapacity)
        .method("setCapacity", &MeshBatch::setCapacity)
        .method("getMaterial", &MeshBatch::getMaterial)
        .method("isStarted", &MeshBatch::isStarted)
        .method("start", &MeshBatch::start)
        .method("finish", &MeshBatch::finish)
        .method("draw", &MeshBatch::draw)
        .method("resize", &MeshBatch::resize)
        // A table's length is checked against what the batch would read from it.
        .method(
            "add",
            [](MeshBatch* self, Floats vertices, unsigned int vertexCount)
            {
                const size_t floats = static_cast<size_t>(vertexCount) * self->getVertexFormat().getVertexSize() / 4;
                self->add(checkedArray(vertices, floats, 1), vertexCount);
            },
            [](MeshBatch* self, Floats vertices, unsigned int vertexCount, Indices indices, unsigned int indexCount)
            {
                const size_t floats = static_cast<size_t>(vertexCount) * self->getVertexFormat().getVertexSize() / 4;
                self->add(checkedArray(vertices, floats, 1), vertexCount, checkedArray(indices, indexCount, 3),
                          indexCount);
            });
}

void bindSpriteBatch(lua_State* L)
{
    using Floats = LuaArray<float>;
    ClassBinding<SpriteBatch>(L, "SpriteBatch")
        .staticMethod(
            "create", [](const char* path) { return owned(SpriteBatch::create(path)); },
            [](const char* path, unsigned int initialCapacity)
            { return owned(SpriteBatch::create(path, nullptr, initialCapacity)); })
        .method("start", &SpriteBatch::start)
        .method("isStarted", &SpriteBatch::isStarted)
        .method("finish", &SpriteBatch::finish)
        .method(
            "draw", [](SpriteBatch* self, const Rectangle& dst, const Rectangle& src) { self->draw(dst, src); },
            [](SpriteBatch* self, const Rectangle& dst, const Rectangle& src, const Vector4& color)
            { self->draw(dst, src, color); },
            [](SpriteBatch* self, const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color)
            { self->draw(dst, src, scale, color); },
            [](SpriteBatch* self, float x, float y, float z, float width, float height, float u1, float v1, float u2,
               float v2, const Vector4& color) { self->draw(x, y, z, width, height, u1, v1, u2, v2, color); },
            [](SpriteBatch* self, float x, float y, float z, float width, float height, float u1, float v1, float u2,
               float v2, const Vector4& color, bool positionIsCenter)
            { self->draw(x, y, z, width, height, u1, v1, u2, v2, color, positionIsCenter); },
            [](SpriteBatch* self, float x, float y, float width, float height, float u1, float v1, float u2, float v2,
               const Vector4& color, const Rectangle& clip)
            { self->draw(x, y, width, height, u1, v1, u2, v2, color, clip); },
            [](SpriteBatch* self, float x, float y, float z, float width, float height, float u1, float v1, float u2,
               float v2, const Vector4& color, const Rectangle& clip)
            { self->draw(x, y, z, width, height, u1, v1, u2, v2, color, clip); },
            [](SpriteBatch* self, float x, float y, float z, float width, float height, float u1, float v1, float u2,
               float v2, const Vector4& color, const Vector2& rotationPoint, float rotationAngle)
            { self->draw(x, y, z, width, height, u1, v1, u2, v2, color, rotationPoint, rotationAngle); },
            [](SpriteBatch* self, float x, float y, float z, float width, float height, float u1, float v1, float u2,
               float v2, const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter)
            {
                self->draw(x, y, z, width, height, u1, v1, u2, v2, color, rotationPoint, rotationAngle,
                           positionIsCenter);
            },
            [](SpriteBatch* self, const Vector3& position, const Vector3& right, const Vector3& forward, float width,
               float height, float u1, float v1, float u2, float v2, const Vector4& color, const Vector2& rotationPoint,
               float rotationAngle) {
                self->draw(position, right, forward, width, height, u1, v1, u2, v2, color, rotationPoint,
                           rotationAngle);
            })
        .method("getMaterial", &SpriteBatch::getMaterial)
        .method("getStateBlock", &SpriteBatch::getStateBlock)
        .method("getProjectionMatrix", &SpriteBatch::getProjectionMatrix)
        .method("setProjectionMatrix", &SpriteBatch::setProjectionMatrix)
        .method("getBatch", &SpriteBatch::getBatch)
        // The out array takes one quad: its table must hold QUAD_FLOATS numbers.
        .staticMethod("fillQuadVertices",
                      [](float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                         const Vector4& color, Floats out)
                      {
                          SpriteBatch::fillQuadVertices(x, y, width, height, u1, v1, u2, v2, color,
                                                        checkedArray(out, SpriteBatch::QUAD_FLOATS, 10));
                      });
}

void bindFont(lua_State* L)
{
    ClassBinding<Font>(L, "Font")
        .base<Ref>()
        .members(refMembers<Font>)
        .staticMethod(
            "create", [](const char* path) { return owned(Font::create(path)); },
            [](const char* path, const char* id) { return owned(Font::create(path, id)); })
        .staticMethod("getJustify", &Font::getJustify)
        .method("getPath", &Font::getPath)
        .method("getId", &Font::getId)
        .method("getFamily", &Font::getFamily)
        .method("getStyle", &Font::getStyle)
        .method("getFormat", &Font::getFormat)
        .method(
            "getSize", [](const Font* self) { return self->getSize(); },
            [](const Font* self, unsigned int index) { return self->getSize(index); })
        .method("getSizeCount", &Font::getSizeCount)
        .method("findClosestSize", &Font::findClosestSize)
        .method(
            "getSpriteBatch", [](const Font* self) { return self->getSpriteBatch(); },
            [](const Font* self, unsigned int size) { return self->getSpriteBatch(size); })
        .method("isCharacterSupported", &Font::isCharacterSupported)
        .method("getCharacterSpacing", &Font::getCharacterSpacing)
        .method("setCharacterSpacing", &Font::setCharacterSpacing)
        .method("start", &Font::start)
        .method("finish", &Font::finish)
        .method(
            "drawText", [](Font* self, Font::Text* text) { self->drawText(text); },
            [](Font* self, const char* text, int x, int y, const Vector4& color) { self->drawText(text, x, y, color); },
            [](Font* self, const char* text, int x, int y, const Vector4& color, unsigned int size)
            { self->drawText(text, x, y, color, size); },
            [](Font* self, const char* text, int x, int y, const Vector4& color, unsigned int size, bool rightToLeft)
            { self->drawText(text, x, y, color, size, rightToLeft); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Font::Justify justify, bool wrap, bool rightToLeft)
            { self->drawText(text, area, color, size, justify, wrap, rightToLeft); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Font::Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
            { self->drawText(text, area, color, size, justify, wrap, rightToLeft, clip); })
        .method(
            "createText",
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Font::Justify justify, bool wrap, bool rightToLeft)
            { return owned(self->createText(text, area, color, size, justify, wrap, rightToLeft)); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Font::Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
            { return owned(self->createText(text, area, color, size, justify, wrap, rightToLeft, clip)); })
        // Scripts get the measures back as results rather than through out-parameters.
        .method(
            "measureText",
            [](Font* self, const char* text, unsigned int size)
            {
                unsigned int width = 0;
                unsigned int height = 0;
                self->measureText(text, size, &width, &height);
                return Vector2(static_cast<float>(width), static_cast<float>(height));
            },
            [](Font* self, const char* text, const Rectangle& clip, unsigned int size, Font::Justify justify, bool wrap,
               bool ignoreClip)
            {
                Rectangle out;
                self->measureText(text, clip, size, &out, justify, wrap, ignoreClip);
                return out;
            })
        .method(
            "getIndexAtLocation",
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
               Vector2* outLocation, Font::Justify justify, bool wrap, bool rightToLeft)
            { return self->getIndexAtLocation(text, area, size, inLocation, outLocation, justify, wrap, rightToLeft); })
        .method(
            "getLocationAtIndex",
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
               unsigned int destIndex, Font::Justify justify, bool wrap, bool rightToLeft)
            { return self->getLocationAtIndex(text, area, size, outLocation, destIndex, justify, wrap, rightToLeft); })
        .enumeration<Font::Format>()
        .enumeration<Font::Style>()
        .enumeration<Font::Justify>();

    ClassBinding<Font::Text>(L, "Font::Text")
        .method("getText", &Font::Text::getText)
        .method("getFont", &Font::Text::getFont)
        .method("getVertexCount", &Font::Text::getVertexCount)
        .method("getIndexCount", &Font::Text::getIndexCount);
}

} // namespace

void bindGraphicsClasses(lua_State* L)
{
    bindHeightField(L);
    bindRenderState(L);
    bindMaterialParameter(L);
    bindMaterial(L);
    bindVertexAttributeBinding(L);
    bindTerrain(L);
    bindMeshBatch(L);
    bindSpriteBatch(L);
    bindFont(L);
}

} // namespace tessera
