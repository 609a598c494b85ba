#include "bindings/Bindings.h"

#include "bindings/TargetMembers.h"
#include "graphics/Effect.h"
#include "graphics/HeightField.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"
#include "graphics/VertexAttributeBinding.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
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

/** A caller's array of `count` elements handed over by a script, checked against its length. */
template <class E>
bool holds(const LuaArray<E>& array, unsigned int count)
{
    if (array.holds(count))
        return true;
    Logger::report(Logger::LEVEL_WARN, "tessera::MaterialParameter::setValue",
                   "The array holds %u values where %u are needed.", static_cast<unsigned int>(array.size()), count);
    return false;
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
        .method("setFloatArray",
                [](MaterialParameter* self, Floats values, unsigned int count)
                {
                    if (holds(values, count))
                        self->setFloatArray(values.get(), count, true);
                })
        .method("setIntArray",
                [](MaterialParameter* self, Ints values, unsigned int count)
                {
                    if (holds(values, count))
                        self->setIntArray(values.get(), count, true);
                })
        .method("setVector2Array", [](MaterialParameter* self, LuaArray<Vector2> values, unsigned int count)
                { self->setVector2Array(values.get(), holds(values, count) ? count : 0, true); })
        .method("setVector3Array", [](MaterialParameter* self, LuaArray<Vector3> values, unsigned int count)
                { self->setVector3Array(values.get(), holds(values, count) ? count : 0, true); })
        .method("setVector4Array", [](MaterialParameter* self, LuaArray<Vector4> values, unsigned int count)
                { self->setVector4Array(values.get(), holds(values, count) ? count : 0, true); })
        .method("setMatrixArray", [](MaterialParameter* self, LuaArray<Matrix> values, unsigned int count)
                { self->setMatrixArray(values.get(), holds(values, count) ? count : 0, true); })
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

} // namespace

void bindGraphicsClasses(lua_State* L)
{
    bindHeightField(L);
    bindRenderState(L);
    bindMaterialParameter(L);
    bindMaterial(L);
    bindVertexAttributeBinding(L);
}

} // namespace tessera
