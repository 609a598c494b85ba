/*
 * Registers the script classes for render state, materials and their parameters, vertex bindings,
 * height fields, terrain, mesh and sprite batches, and fonts. renderStateMembers is written once
 * and added to RenderState, Material, Technique and Pass, each of which also gets refMembers.
 * Table arguments arrive as LuaArray values and pass through checkedArray with the number of
 * elements the call reads and the table's position among the script's arguments, not counting
 * self. Engine buffers going the other way are copied into new number tables by small push
 * functions. Where the engine keeps its own reference to an object a script passes, the binding
 * adds that reference first.
 */
#include "bindings/Bindings.h"

#include "bindings/BindingChecks.h"
#include "bindings/BindingHelpers.h"
#include "bindings/CoreResults.h"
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
#include "graphics/StateBlock.h"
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
#include "scene/NodeCloneContext.h"
#include "script/ScriptValues.h"

#include <string>
#include <vector>

namespace tessera
{
namespace
{

/** The members every level of render state shares, compiled once for all levels. */
void renderStateMembers(SharedMembers<RenderState>& c)
{
    // Each member takes a RenderState* and calls through it, so the same lambdas serve every class
    // they are added to. bind is called as RenderState::bind, a qualified call that skips any
    // override, so on a Pass this runs the RenderState version with the pass given. Pass's own
    // no-argument bind is bound separately.
    c.method("getParameter", [](RenderState* self, const char* name) { return self->getParameter(name); })
        .method("getParameterCount", [](RenderState* self) { return self->getParameterCount(); })
        .method("getParameterByIndex",
                [](RenderState* self, unsigned int index) { return self->getParameterByIndex(index); })
        .method("addParameter", [](RenderState* self, MaterialParameter* parameter) { self->addParameter(parameter); })
        .method("removeParameter", [](RenderState* self, const char* name) { self->removeParameter(name); })
        // The text form covers the enumerators too: their names are the automatic-binding names.
        .method("setParameterAutoBinding", [](RenderState* self, const char* name, const char* binding)
                { self->setParameterAutoBinding(name, binding); })
        .method("setNodeBinding", [](RenderState* self, Node* node) { self->setNodeBinding(node); })
        .method("getStateBlock", [](RenderState* self) { return self->getStateBlock(); })
        .method("setStateBlock", [](RenderState* self, RenderState::StateBlock* block) { self->setStateBlock(block); })
        .method("bind", [](RenderState* self, Pass* pass) { self->RenderState::bind(pass); });
}

/** Raises the state block's own report as the script's error instead of ending the game. */
void setStateOrRefuse(RenderState::StateBlock* self, const char* name, const char* value)
{
    std::string reporter;
    std::string message;
    // On failure the message from trySetState becomes the script's error text. reporter receives
    // the other report and goes no further.
    if (!self->trySetState(name, value, &reporter, &message))
        throw binding::ArgumentError{message};
}

void bindRenderState(lua_State* L)
{
    // setState raises an error for an unknown key or value, while trySetState returns false for
    // it.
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
        // A key or value the block does not know is the script's error, not a fatal report.
        .method("setState", &setStateOrRefuse)
        .method("trySetState",
                [](RenderState::StateBlock* self, const char* name, const char* value)
                {
                    // This makes the same call as setState, but a failure comes back as false and
                    // the report is dropped.
                    std::string reporter;
                    std::string message;
                    return self->trySetState(name, value, &reporter, &message);
                })
        .method("getOverrideBits", &RenderState::StateBlock::getOverrideBits)
        .method("getBlend", &RenderState::StateBlock::getBlend)
        .method("getBlendSrc", &RenderState::StateBlock::getBlendSrc)
        .method("getBlendDst", &RenderState::StateBlock::getBlendDst)
        .method("getCullFace", &RenderState::StateBlock::getCullFace)
        .method("getCullFaceSide", &RenderState::StateBlock::getCullFaceSide)
        .method("getFrontFace", &RenderState::StateBlock::getFrontFace)
        .method("getDepthTest", &RenderState::StateBlock::getDepthTest)
        .method("getDepthWrite", &RenderState::StateBlock::getDepthWrite)
        .method("getDepthFunction", &RenderState::StateBlock::getDepthFunction)
        .method("getStencilTest", &RenderState::StateBlock::getStencilTest)
        .method("getStencilWrite", &RenderState::StateBlock::getStencilWrite)
        .method("getStencilFunction", &RenderState::StateBlock::getStencilFunction)
        .method("getStencilFunctionRef", &RenderState::StateBlock::getStencilFunctionRef)
        .method("getStencilFunctionMask", &RenderState::StateBlock::getStencilFunctionMask)
        .method("getStencilOpSfail", &RenderState::StateBlock::getStencilOpSfail)
        .method("getStencilOpDpfail", &RenderState::StateBlock::getStencilOpDpfail)
        .method("getStencilOpDppass", &RenderState::StateBlock::getStencilOpDppass)
        .staticMethod("getDefault", &RenderState::StateBlock::getDefault)
        .staticMethod("enableDepthWrite", &RenderState::StateBlock::enableDepthWrite)
        .enumeration<RenderState::StateBlock::OverrideBits>();

    // The parameter arrives as a reference and is passed to the resolver as a pointer.
    ClassBinding<RenderState::AutoBindingResolver>(L, "RenderState::AutoBindingResolver")
        .method("resolveAutoBinding",
                [](RenderState::AutoBindingResolver* self, const char* autoBinding, Node* node,
                   MaterialParameter& parameter) { return self->resolveAutoBinding(autoBinding, node, &parameter); });

    // RenderState gets the shared members plus the enumerations its nested types use.
    ClassBinding<RenderState>(L, "RenderState")
        .base<Ref>()
        .members(refMembers<RenderState>)
        .members(renderStateMembers)
        .enumeration<RenderState::AutoBinding>()
        .enumeration<RenderState::Blend>()
        .enumeration<RenderState::DepthFunction>()
        .enumeration<RenderState::StencilFunction>()
        .enumeration<RenderState::CullFaceSide>()
        .enumeration<RenderState::FrontFace>()
        .enumeration<RenderState::StencilOperation>();
}

/**
 * setSamplerArray(samplers, count[, copy]) from a table of samplers (nil entries kept): the
 * table must hold `count` entries. The parameter always keeps its own copy of the array, since
 * the one made from the table is gone after the call.
 */
int setSamplerArrayFromScript(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // refSelf reports its own failure through error; a null result ends the call with -1.
    ScriptUtil::LuaObject* self = binding::refSelf<MaterialParameter>(L, error);
    if (!self)
        return -1;
    // The table is stack slot 2, after self. Messages count from the first argument after self,
    // hence 'Parameter 1'.
    if (!lua_istable(L, 2))
    {
        ScriptUtil::fail(L, error, "Parameter 1 must be a table of samplers, got '%s'.", luaL_typename(L, 2));
        return -1;
    }
    const lua_Number requested = lua_tonumber(L, 3);
    const size_t length = lua_rawlen(L, 2);
    // lua_tonumber gives a double, and !(requested >= 0) refuses both negatives and NaN. A count
    // above the table's length is refused too: with 3 entries, 4 fails and 2 uses the first two.
    if (!(requested >= 0) || requested > static_cast<lua_Number>(length))
    {
        ScriptUtil::fail(L, error, "Parameter 1 holds %zu values where %.0f are needed.", length, requested);
        return -1;
    }
    // A fractional count is truncated by the cast, so 2.5 becomes 2.
    const auto count = static_cast<unsigned int>(requested);
    std::vector<const Texture::Sampler*> samplers(count);
    const char* metatable = binding::ClassInfo<Texture::Sampler>::metatable();
    for (unsigned int i = 0; i < count; ++i)
    {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        bool ok = false;
        // Each entry is pushed, converted from the top of the stack and popped before its result
        // is tested, so the stack is back to its old height on both paths.
        void* sampler = ScriptUtil::getObjectPointer(L, lua_gettop(L), metatable, false, &ok, 1);
        lua_pop(L, 1);
        if (!ok)
        {
            ScriptUtil::fail(L, error, "Failed to convert parameter %d to type '%s'.", 1, metatable);
            return -1;
        }
        samplers[i] = static_cast<const Texture::Sampler*>(sampler);
    }
    static_cast<MaterialParameter*>(self->instance)->setSamplerArray(samplers.data(), count, true);
    return 0;
}

bool acceptsSamplerArray(lua_State* L)
{
    const int top = lua_gettop(L);
    // The count of 3 or 4 is set by the two overload entries. This test checks the types:
    // userdata, table, number, and a boolean only when a fourth argument is present.
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TTABLE && lua_type(L, 3) == LUA_TNUMBER &&
           (top < 4 || lua_type(L, 4) == LUA_TBOOLEAN);
}

void bindMaterialParameter(lua_State* L)
{
    // The Effect reference is passed on to setValue as a pointer.
    ClassBinding<MaterialParameter::MethodBinding>(L, "MaterialParameter::MethodBinding")
        .method("setValue", [](MaterialParameter::MethodBinding* self, Effect& effect) { self->setValue(&effect); });

    using Floats = LuaArray<float>;
    using Ints = LuaArray<int>;
    // MaterialParameter has two bases, AnimationTarget and Ref, and takes the member sets of both.
    // Both setSamplerArray entries use the same function, for 3 and 4 arguments counting self. In
    // every array setter, 1 is the table's position after self.
    ClassBinding<MaterialParameter>(L, "MaterialParameter")
        .base<AnimationTarget>()
        .base<Ref>()
        .members(refMembers<MaterialParameter>)
        .members(animationTargetMembers<MaterialParameter>)
        // The engine keeps the name as text: a parameter needs one.
        .staticMethod("new",
                      [](const char* name)
                      {
                          // A null name is refused before the constructor runs.
                          if (!name)
                              throw binding::ArgumentError{"Parameter 1: a material parameter needs a name."};
                          return owned(new MaterialParameter(name));
                      })
        .method("getName", &MaterialParameter::getName)
        .method("getType", &MaterialParameter::getType)
        .method("getCount", &MaterialParameter::getCount)
        .method(
            "getSampler", [](const MaterialParameter* self) { return self->getSampler(); },
            [](const MaterialParameter* self, unsigned int index) { return self->getSampler(index); })
        // Overloads are told apart by the Lua type of each argument, not by class, so vectors,
        // matrices and samplers go through their own setters.
        .method(
            "setValue", [](MaterialParameter* self, float value) { self->setValue(value); },
            [](MaterialParameter* self, const char* path, bool mipmap) { return self->setValue(path, mipmap); })
        .overload("setSamplerArray", ScriptUtil::Overload{3, &acceptsSamplerArray, &setSamplerArrayFromScript, nullptr})
        .overload("setSamplerArray", ScriptUtil::Overload{4, &acceptsSamplerArray, &setSamplerArrayFromScript, nullptr})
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
        .method("cloneInto", [](const MaterialParameter* self, MaterialParameter& target) { self->cloneInto(&target); })
        .enumeration<MaterialParameter::Type>();
    // Constants are set on the class table after the class binding.
    binding::setConstant(L, "MaterialParameter", "ANIMATE_UNIFORM", MaterialParameter::ANIMATE_UNIFORM);
    binding::setConstant(L, "MaterialParameter", "MAX_SAMPLER_ARRAY", MaterialParameter::MAX_SAMPLER_ARRAY);
}

void bindMaterial(lua_State* L)
{
    // A one-argument create takes a URL string, an Effect or a Properties object. The string is
    // separated by its Lua type, while Exactly<Effect> separates the Effect form from the
    // Properties one. Two or three strings give the vertex and fragment shader paths, then the
    // defines.
    ClassBinding<Material>(L, "Material")
        .base<RenderState>()
        .base<Ref>()
        .members(refMembers<Material>)
        .members(renderStateMembers)
        .staticMethod(
            "create", [](const char* url) { return owned(Material::create(url)); },
            [](Exactly<Effect> effect) { return owned(Material::create(effect.pointer)); },
            [](Properties* properties) { return owned(Material::create(properties)); },
            [](const char* vshPath, const char* fshPath) { return owned(Material::create(vshPath, fshPath)); },
            [](const char* vshPath, const char* fshPath, const char* defines)
            { return owned(Material::create(vshPath, fshPath, defines)); })
        .method("getTechniqueCount", &Material::getTechniqueCount)
        .method("getTechniqueByIndex", &Material::getTechniqueByIndex)
        .method(
            "getTechnique", [](const Material* self) { return self->getTechnique(); },
            [](const Material* self, const char* id) { return self->getTechnique(id); })
        .method("setTechnique", &Material::setTechnique)
        .method("clone", [](const Material* self, NodeCloneContext& context) { return owned(self->clone(context)); });

    // Technique reaches the shared render-state members through its RenderState base, plus its own
    // id and pass lookups.
    ClassBinding<Technique>(L, "Technique")
        .base<RenderState>()
        .base<Ref>()
        .members(refMembers<Technique>)
        .members(renderStateMembers)
        .method("getId", &Technique::getId)
        .method("getPassCount", &Technique::getPassCount)
        .method("getPassByIndex", &Technique::getPassByIndex)
        .method("getPass", &Technique::getPass);

    // Pass binds its own no-argument bind after the shared members, which include a bind that
    // takes a pass.
    ClassBinding<Pass>(L, "Pass")
        .base<RenderState>()
        .base<Ref>()
        .members(refMembers<Pass>)
        .members(renderStateMembers)
        .method("getId", &Pass::getId)
        .method("getEffect", &Pass::getEffect)
        .method("getVertexAttributeBinding", &Pass::getVertexAttributeBinding)
        .method("setVertexAttributeBinding", &Pass::setVertexAttributeBinding)
        .method("bind", [](Pass* self) { self->bind(); })
        .method("unbind", &Pass::unbind);
}

void bindVertexAttributeBinding(lua_State* L)
{
    // setVertexArrayObjectsAllowed is static; the other members act on one binding.
    ClassBinding<VertexAttributeBinding>(L, "VertexAttributeBinding")
        .base<Ref>()
        .members(refMembers<VertexAttributeBinding>)
        .staticMethod("create",
                      [](Mesh* mesh, Effect* effect) { return owned(VertexAttributeBinding::create(mesh, effect)); })
        .method("bind", &VertexAttributeBinding::bind)
        .method("unbind", &VertexAttributeBinding::unbind)
        .method("usesVertexArrayObject", &VertexAttributeBinding::usesVertexArrayObject)
        .staticMethod("setVertexArrayObjectsAllowed", &VertexAttributeBinding::setVertexArrayObjectsAllowed);
}

int pushHeights(lua_State* L, HeightField* self)
{
    // The count is columns x rows, so a 4 x 3 field pushes 12 numbers.
    binding::pushNumbers(L, self->getArray(), static_cast<size_t>(self->getColumnCount()) * self->getRowCount());
    return 1;
}

void bindHeightField(lua_State* L)
{
    // The image and RAW forms each come with and without a height range. The RAW forms also need
    // the width and height of the data.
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
        .method("getHeight", &HeightField::getHeight)
        // A copy of the heights, row by row: columns x rows numbers.
        .overload("getArray", binding::resultsMember<HeightField, &pushHeights>(1, &binding::acceptsObject));
}

void bindTerrain(lua_State* L)
{
    // Terrain is bound with Transform::Listener as its base. create takes a path, a Properties
    // object, or the full seven-argument form.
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
                // If create fails, the extra reference is given back. A field the script holds
                // once goes to 2 after addRef and returns to 1 here; on success the terrain keeps
                // the second reference.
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
        .method("getMaterialPath", &Terrain::getMaterialPath)
        .method("getNormalMap", &Terrain::getNormalMap)
        .method("transformChanged",
                [](Terrain* self, Transform* transform, long cookie) { self->transformChanged(transform, cookie); })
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
    // Both constants are set on the Terrain class table after its binding.
    binding::setConstant(L, "Terrain", "MAX_PATCHES", Terrain::MAX_PATCHES);
    binding::setConstant(L, "Terrain", "DEFAULT_MATERIAL", Terrain::DEFAULT_MATERIAL);

    // TerrainPatch is bound with Camera::Listener as its base. getMaterial has forms with and
    // without an index.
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
        .method("cameraChanged", &TerrainPatch::cameraChanged)
        .method("buildDefines", &TerrainPatch::buildDefines);
    // MAX_SAMPLERS is exposed on the TerrainPatch class table.
    binding::setConstant(L, "TerrainPatch", "MAX_SAMPLERS", TerrainPatch::MAX_SAMPLERS);

    // The terrain registers the one resolver its patches need; scripts may ask it as any resolver.
    ClassBinding<TerrainAutoBindingResolver>(L, "TerrainAutoBindingResolver")
        .base<RenderState::AutoBindingResolver>()
        .method("resolveAutoBinding",
                [](TerrainAutoBindingResolver* self, const char* autoBinding, Node* node, MaterialParameter& parameter)
                { return self->resolveAutoBinding(autoBinding, node, &parameter); });
}

// What a batch holds, copied: its vertices as floats (the batch's format is all floats) and its indices.
int pushBatchVertices(lua_State* L, MeshBatch* self)
{
    // Dividing by 4 turns the vertex size into floats, so 10 vertices of 36 bytes push 10 * 36 / 4
    // = 90 numbers.
    const size_t floats = static_cast<size_t>(self->getVertexCount()) * self->getVertexFormat().getVertexSize() / 4;
    binding::pushNumbers(L, reinterpret_cast<const float*>(self->getVertices()), floats);
    return 1;
}

int pushBatchIndices(lua_State* L, MeshBatch* self)
{
    // A batch without indices pushes a count of 0 instead of getIndexCount.
    binding::pushNumbers(L, self->getIndices(), self->isIndexed() ? self->getIndexCount() : 0u);
    return 1;
}

void bindMeshBatch(lua_State* L)
{
    using Floats = LuaArray<float>;
    using Indices = LuaArray<unsigned short>;
    // add has a vertices-only form and a form that adds indices, told apart by argument count.
    ClassBinding<MeshBatch>(L, "MeshBatch")
        .method("getCapacity", &MeshBatch::getCapacity)
        .method("setCapacity", &MeshBatch::setCapacity)
        .method("getMaterial", &MeshBatch::getMaterial)
        .method("isStarted", &MeshBatch::isStarted)
        .method("start", &MeshBatch::start)
        .method("finish", &MeshBatch::finish)
        .method("draw", &MeshBatch::draw)
        .method("resize", &MeshBatch::resize)
        .method("getVertexCount", &MeshBatch::getVertexCount)
        .method("getIndexCount", &MeshBatch::getIndexCount)
        .method("getVertexCapacity", &MeshBatch::getVertexCapacity)
        .method("getIndexCapacity", &MeshBatch::getIndexCapacity)
        .overload("getVertices", binding::resultsMember<MeshBatch, &pushBatchVertices>(1, &binding::acceptsObject))
        .overload("getIndices", binding::resultsMember<MeshBatch, &pushBatchIndices>(1, &binding::acceptsObject))
        .method("getVertexFormat", &MeshBatch::getVertexFormat)
        .method("isIndexed", &MeshBatch::isIndexed)
        // A table's length is checked against what the batch would read from it.
        .method(
            "add",
            [](MeshBatch* self, Floats vertices, unsigned int vertexCount)
            {
                // The table must hold the same number of floats that getVertices would push for
                // vertexCount vertices; 1 is its position after self.
                const size_t floats = static_cast<size_t>(vertexCount) * self->getVertexFormat().getVertexSize() / 4;
                self->add(checkedArray(vertices, floats, 1), vertexCount);
            },
            [](MeshBatch* self, Floats vertices, unsigned int vertexCount, Indices indices, unsigned int indexCount)
            {
                const size_t floats = static_cast<size_t>(vertexCount) * self->getVertexFormat().getVertexSize() / 4;
                // The index table is argument 3 and must hold indexCount entries.
                self->add(checkedArray(vertices, floats, 1), vertexCount, checkedArray(indices, indexCount, 3),
                          indexCount);
            });
}

void bindSpriteBatch(lua_State* L)
{
    using Floats = LuaArray<float>;
    // Path forms pass the path through checkedText as argument 1, and the path form with a
    // capacity passes no effect. Among the draw forms, those of one size differ by Lua type. With
    // 10 arguments after self, the 9-float form has a number at position 9 where the 8-float clip
    // form has its colour. With 11, position 11 is a boolean in one form and the clip rectangle in
    // the other.
    ClassBinding<SpriteBatch>(L, "SpriteBatch")
        .staticMethod(
            "create", [](const char* path) { return owned(SpriteBatch::create(binding::checkedText(path, 1))); },
            [](const char* path, unsigned int initialCapacity)
            { return owned(SpriteBatch::create(binding::checkedText(path, 1), nullptr, initialCapacity)); },
            [](const char* path, Effect* effect, unsigned int initialCapacity)
            { return owned(SpriteBatch::create(binding::checkedText(path, 1), effect, initialCapacity)); },
            [](Texture* texture) { return owned(SpriteBatch::create(texture)); },
            [](Texture* texture, Effect* effect) { return owned(SpriteBatch::create(texture, effect)); },
            [](Texture* texture, Effect* effect, unsigned int initialCapacity)
            { return owned(SpriteBatch::create(texture, effect, initialCapacity)); })
        .method("start", &SpriteBatch::start)
        .method("isStarted", &SpriteBatch::isStarted)
        .method("finish", &SpriteBatch::finish)
        // The position-and-scale form first: it has the arity of the rectangles-and-colour form.
        .method(
            "draw",
            [](SpriteBatch* self, Exactly<Vector3> dst, const Rectangle& src, const Vector2& scale)
            { self->draw(*dst.pointer, src, scale); },
            [](SpriteBatch* self, const Rectangle& dst, const Rectangle& src) { self->draw(dst, src); },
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
                // This form is the only one with 13 arguments after self, one more than the
                // rotation form before it.
                self->draw(x, y, z, width, height, u1, v1, u2, v2, color, rotationPoint, rotationAngle,
                           positionIsCenter);
            },
            [](SpriteBatch* self, const Vector3& position, const Vector3& right, const Vector3& forward, float width,
               float height, float u1, float v1, float u2, float v2, const Vector4& color, const Vector2& rotationPoint,
               float rotationAngle) {
                // Like the rotation form above, this one takes 12 arguments after self; its first
                // argument is a vector where that one has the number x.
                self->draw(position, right, forward, width, height, u1, v1, u2, v2, color, rotationPoint,
                           rotationAngle);
            })
        .method("getSampler", &SpriteBatch::getSampler)
        .method("getMaterial", &SpriteBatch::getMaterial)
        .method("getStateBlock", &SpriteBatch::getStateBlock)
        .method("getProjectionMatrix", &SpriteBatch::getProjectionMatrix)
        .method("setProjectionMatrix", &SpriteBatch::setProjectionMatrix)
        .method("getBatch", &SpriteBatch::getBatch)
        // The out array takes one quad: its table must hold QUAD_FLOATS numbers.
        .staticMethod(
            "fillQuadVertices",
            [](float x, float y, float width, float height, float u1, float v1, float u2, float v2,
               const Vector4& color, Floats out)
            {
                // 10 is out's position after the nine numbers and colour; in the clip form it is
                // 11. This form returns nothing, while the clip form returns the engine's result.
                SpriteBatch::fillQuadVertices(x, y, width, height, u1, v1, u2, v2, color,
                                              checkedArray(out, SpriteBatch::QUAD_FLOATS, 10));
            },
            [](float x, float y, float width, float height, float u1, float v1, float u2, float v2,
               const Vector4& color, const Rectangle& clip, Floats out)
            {
                return SpriteBatch::fillQuadVertices(x, y, width, height, u1, v1, u2, v2, color, clip,
                                                     checkedArray(out, SpriteBatch::QUAD_FLOATS, 11));
            });
    // Both constants are set on the SpriteBatch class table.
    binding::setConstant(L, "SpriteBatch", "VERTEX_FLOATS", SpriteBatch::VERTEX_FLOATS);
    binding::setConstant(L, "SpriteBatch", "QUAD_FLOATS", SpriteBatch::QUAD_FLOATS);
}

int pushTextVertices(lua_State* L, Font::Text* self)
{
    // The count is vertexCount x SpriteBatch::VERTEX_FLOATS numbers.
    binding::pushNumbers(L, self->getVertices(),
                         static_cast<size_t>(self->getVertexCount()) * SpriteBatch::VERTEX_FLOATS);
    return 1;
}

int pushTextIndices(lua_State* L, Font::Text* self)
{
    // getIndexCount numbers are copied into the table.
    binding::pushNumbers(L, self->getIndices(), self->getIndexCount());
    return 1;
}

/** A glyph's texture rectangle: s1, t1, s2, t2 at indices 0 to 3. */
void bindGlyph(lua_State* L)
{
    using Glyph = Font::Glyph;
    // The count comes from the array type itself, so the index checks follow the size of uvs.
    constexpr size_t uvCount = sizeof(Glyph::uvs) / sizeof(Glyph::uvs[0]);
    // Each field is one name with two forms: with self alone it reads the field, with a value it
    // writes it.
    ClassBinding<Glyph>(L, "Font::Glyph")
        .constructor<>()
        .method(
            "code", [](const Glyph* self) { return self->code; },
            [](Glyph* self, unsigned int code) { self->code = code; })
        .method(
            "width", [](const Glyph* self) { return self->width; },
            [](Glyph* self, unsigned int width) { self->width = width; })
        .method(
            "uvs",
            [](const Glyph* self, unsigned int index)
            {
                // Indices are 0-based and checked against uvCount before the array is read; 1 is
                // the index's position after self.
                binding::checkedIndex(index, uvCount, 1, "texture coordinates");
                return self->uvs[index];
            },
            [](Glyph* self, unsigned int index, float value)
            {
                binding::checkedIndex(index, uvCount, 1, "texture coordinates");
                self->uvs[index] = value;
            });
}

void bindFont(lua_State* L)
{
    // Font::Glyph is bound first, ahead of the Font create forms whose tables hold glyphs.
    bindGlyph(L);
    using Justify = Font::Justify;
    // drawText and createText tell their forms apart by count and by the type of argument 2 after
    // self: a number x for the position forms, a Rectangle for the area forms. For example, (text,
    // x, y, color, size, rightToLeft) and (text, area, color, size, justify, wrap) have the same
    // count and differ there.
    ClassBinding<Font>(L, "Font")
        .base<Ref>()
        .members(refMembers<Font>)
        .staticMethod(
            "create", [](const char* path) { return owned(Font::create(path)); },
            [](const char* path, const char* id) { return owned(Font::create(path, id)); },
            // The glyph table must hold glyphCount glyphs; the font copies them.
            [](const char* family, unsigned int size, LuaArray<Font::Glyph> glyphs, unsigned int glyphCount,
               Texture* texture)
            { return owned(Font::create(family, size, checkedArray(glyphs, glyphCount, 3), glyphCount, texture)); },
            [](const char* family, unsigned int size, LuaArray<Font::Glyph> glyphs, unsigned int glyphCount,
               Texture* texture, Font::Format format) {
                // With a format this form takes six arguments; the glyph table is still argument
                // 3.
                return owned(
                    Font::create(family, size, checkedArray(glyphs, glyphCount, 3), glyphCount, texture, format));
            })
        .staticMethod("getJustify", &Font::getJustify)
        .method("getPath", &Font::getPath)
        .method("setPath", &Font::setPath)
        .method("getId", &Font::getId)
        .method("setId", &Font::setId)
        // The font takes a reference of its own: the script keeps the one it has.
        .method("addSizeVariant",
                [](Font* self, Font& variant)
                {
                    // Adding a font to itself is ignored, before any reference is taken.
                    if (&variant == self)
                        return;
                    // A variant the script holds once is at 2 after this: one reference for the
                    // script and one for the font.
                    variant.addRef();
                    self->addSizeVariant(&variant);
                })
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
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color)
            { self->drawText(text, area, color); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size)
            { self->drawText(text, area, color, size); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Justify justify) { self->drawText(text, area, color, size, justify); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Justify justify, bool wrap) { self->drawText(text, area, color, size, justify, wrap); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Font::Justify justify, bool wrap, bool rightToLeft)
            { self->drawText(text, area, color, size, justify, wrap, rightToLeft); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Font::Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
            { self->drawText(text, area, color, size, justify, wrap, rightToLeft, clip); })
        .method(
            "createText",
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color)
            { return owned(self->createText(text, area, color)); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size)
            { return owned(self->createText(text, area, color, size)); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Justify justify) { return owned(self->createText(text, area, color, size, justify)); },
            [](Font* self, const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
               Justify justify, bool wrap) { return owned(self->createText(text, area, color, size, justify, wrap)); },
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
                // Width and height start at 0 and come back as a Vector2 of floats, x the width
                // and y the height.
                self->measureText(text, size, &width, &height);
                return Vector2(static_cast<float>(width), static_cast<float>(height));
            },
            [](Font* self, const char* text, const Rectangle& clip, unsigned int size)
            {
                Rectangle out;
                // The Rectangle forms return the area that measureText writes into out.
                self->measureText(text, clip, size, &out);
                return out;
            },
            [](Font* self, const char* text, const Rectangle& clip, unsigned int size, Justify justify)
            {
                Rectangle out;
                self->measureText(text, clip, size, &out, justify);
                return out;
            },
            [](Font* self, const char* text, const Rectangle& clip, unsigned int size, Justify justify, bool wrap)
            {
                Rectangle out;
                self->measureText(text, clip, size, &out, justify, wrap);
                return out;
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
               Vector2* outLocation) { return self->getIndexAtLocation(text, area, size, inLocation, outLocation); },
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
               Vector2* outLocation, Justify justify)
            { return self->getIndexAtLocation(text, area, size, inLocation, outLocation, justify); },
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
               Vector2* outLocation, Justify justify, bool wrap)
            { return self->getIndexAtLocation(text, area, size, inLocation, outLocation, justify, wrap); },
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
               Vector2* outLocation, Font::Justify justify, bool wrap, bool rightToLeft)
            { return self->getIndexAtLocation(text, area, size, inLocation, outLocation, justify, wrap, rightToLeft); })
        .method(
            "getLocationAtIndex",
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
               unsigned int destIndex) { return self->getLocationAtIndex(text, area, size, outLocation, destIndex); },
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
               unsigned int destIndex, Justify justify)
            { return self->getLocationAtIndex(text, area, size, outLocation, destIndex, justify); },
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
               unsigned int destIndex, Justify justify, bool wrap)
            { return self->getLocationAtIndex(text, area, size, outLocation, destIndex, justify, wrap); },
            [](Font* self, const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
               unsigned int destIndex, Font::Justify justify, bool wrap, bool rightToLeft)
            { return self->getLocationAtIndex(text, area, size, outLocation, destIndex, justify, wrap, rightToLeft); })
        .enumeration<Font::Format>()
        .enumeration<Font::Style>()
        .enumeration<Font::Justify>();

    // Font::Text exposes its text, font and counts. getVertices and getIndices copy the buffers
    // into number tables.
    ClassBinding<Font::Text>(L, "Font::Text")
        .method("getText", &Font::Text::getText)
        .method("getFont", &Font::Text::getFont)
        .method("getVertexCount", &Font::Text::getVertexCount)
        .method("getIndexCount", &Font::Text::getIndexCount)
        .overload("getVertices", binding::resultsMember<Font::Text, &pushTextVertices>(1, &binding::acceptsObject))
        .overload("getIndices", binding::resultsMember<Font::Text, &pushTextIndices>(1, &binding::acceptsObject));
}

} // namespace

void bindGraphicsClasses(lua_State* L)
{
    // RenderState is registered before Material, Technique and Pass name it as a base, and
    // Font::Glyph is bound inside bindFont ahead of Font.
    bindHeightField(L);
    bindRenderState(L);
    bindMaterialParameter(L);
    bindMaterial(L);
    bindVertexAttributeBinding(L);
    bindTerrain(L);
    bindMeshBatch(L);
    bindSpriteBatch(L);
    bindFont(L);
    // A patch is part of its terrain: the values scripts were lent of it empty when the terrain goes.
    // An emitter replaces its sprite batch when its texture changes.
    scriptValues::track(L, binding::ClassInfo<TerrainPatch>::metatable());
    scriptValues::track(L, binding::ClassInfo<SpriteBatch>::metatable());
}

} // namespace tessera
