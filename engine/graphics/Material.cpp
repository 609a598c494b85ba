/*
 * Builds materials: each holds techniques, each technique holds passes, and material, technique
 * and pass are each a render state whose parameters, samplers and states loadLevel sets from a
 * parsed material file. A URL is parsed to properties, the properties to a MaterialFile, and that
 * file to the tree; a refusal anywhere releases what was built and leaves the result null. The
 * other forms make one unnamed technique with one pass, from an effect or from shader paths. The
 * material owns its techniques by reference, released when it is destroyed, and the first
 * technique starts as current.
 */
#include "graphics/Material.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/DrawRecord.h"
#include "graphics/Effect.h"
#include "graphics/MaterialFile.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Pass.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"
#include "math/Vector2.h"
#include "math/Vector3.h"

#include <cstring>
#include <memory>

namespace tessera
{

namespace
{

// The file form warns under the name callers know, whichever function reads the file.
const char* const MATERIAL_FROM_FILE_REPORTER = "tessera::Material::create";

/** Sets the level up on `state`; false with the refusal of a sampler's texture. */
bool loadLevel(RenderState* state, const MaterialFile::Level& level, LoadError* error)
{
    // Each value goes to the parameter of its name by its type; a type that is no value is taken
    // as the name of an auto binding.
    for (const MaterialFile::Parameter& p : level.parameters)
    {
        switch (p.type)
        {
        case Properties::NUMBER:
            state->getParameter(p.name.c_str())->setValue(p.number);
            break;
        case Properties::VECTOR2:
            state->getParameter(p.name.c_str())->setValue(Vector2(p.vector.x, p.vector.y));
            break;
        case Properties::VECTOR3:
            state->getParameter(p.name.c_str())->setValue(Vector3(p.vector.x, p.vector.y, p.vector.z));
            break;
        case Properties::VECTOR4:
            state->getParameter(p.name.c_str())->setValue(p.vector);
            break;
        case Properties::MATRIX:
            state->getParameter(p.name.c_str())->setValue(p.matrix);
            break;
        default:
            state->setParameterAutoBinding(p.name.c_str(), p.autoBinding.c_str());
            break;
        }
    }

    for (const MaterialFile::Sampler& s : level.samplers)
    {
        MaterialParameter* parameter = state->getParameter(s.uniform.c_str());
        // The uniform is emptied first, so a texture that fails to load leaves it with no sampler
        // rather than one from before.
        parameter->setValue(static_cast<const Texture::Sampler*>(nullptr));
        Texture* texture = nullptr;
        if (!Texture::parse(s.path.c_str(), s.mipmap, &texture, error))
            return false;
        Texture::Sampler* sampler = Texture::Sampler::create(texture);
        // The sampler is made from the texture; the references this loop took to texture and
        // sampler are given up once each is handed on.
        texture->release();
        sampler->setWrapMode(s.wrapS, s.wrapT);
        sampler->setFilterMode(s.minFilter, s.magFilter);
        parameter->setValue(sampler);
        sampler->release();
    }

    // Each state is a name and value pair set on the level's state block.
    for (const auto& state_ : level.states)
        state->getStateBlock()->setState(state_.first.c_str(), state_.second.c_str());
    return true;
}

} // namespace

Material::~Material()
{
    for (Technique* technique : _techniques)
        technique->release();
}

Material* Material::create(const char* url, PassCallback callback, void* cookie)
{
    return loadOrReport<Material>([&](Material** material, LoadError* error)
                                  { return parse(url, material, error, callback, cookie); });
}

bool Material::parse(const char* url, Material** material, LoadError* error, PassCallback callback, void* cookie)
{
    *material = nullptr;
    Properties* text = nullptr;
    if (!Properties::parse(url, &text, error))
        return false;
    std::unique_ptr<Properties> properties(text);
    // Properties::parse may succeed with nothing: that is a warning, and true with *material still
    // null.
    if (!properties)
    {
        Logger::report(Logger::LEVEL_WARN, MATERIAL_FROM_FILE_REPORTER, "Failed to create material from file: %s",
                       url ? url : "");
        return true;
    }
    Properties* space = properties.get();
    // A root without a namespace name stands for the file; the material is then read from the next
    // namespace.
    if (!*space->getNamespace())
        space = space->getNextNamespace();
    return parse(space, material, error, callback, cookie);
}

Material* Material::create(Properties* materialProperties, PassCallback callback, void* cookie)
{
    return loadOrReport<Material>([&](Material** material, LoadError* error)
                                  { return parse(materialProperties, material, error, callback, cookie); });
}

bool Material::parse(Properties* materialProperties, Material** result, LoadError* error, PassCallback callback,
                     void* cookie)
{
    *result = nullptr;
    MaterialFile file;
    if (!MaterialFile::read(materialProperties, &file, error))
        return false;

    // What is built so far goes with a refusal: the pass and technique under way are not yet
    // their owners'.
    RefPtr<Material> material = adoptRef(new Material());
    // A level that refuses stops the build: returning drops the RefPtr, releasing the material
    // with the techniques already taken into it.
    if (!loadLevel(material, file.level, error))
        return false;
    for (const MaterialFile::Technique& t : file.techniques)
    {
        RefPtr<Technique> technique = adoptRef(new Technique(t.id.c_str(), material));
        if (!loadLevel(technique, t.level, error))
            return false;
        for (const MaterialFile::Pass& p : t.passes)
        {
            RefPtr<Pass> pass = adoptRef(new Pass(p.id.c_str(), technique));
            if (!loadLevel(pass, p.level, error))
                return false;
            // The callback's defines join the file's with a semicolon: "SKINNING" and "LIGHTS 2"
            // give "SKINNING;LIGHTS 2"; with no file defines only the callback's are used, and an
            // empty result adds nothing.
            std::string defines = p.defines;
            if (callback)
            {
                const std::string more = callback(pass, cookie);
                if (!more.empty())
                    defines += defines.empty() ? more : ";" + more;
            }
            if (!pass->parseEffect(p.vertexShader.c_str(), p.fragmentShader.c_str(), defines.c_str(), error))
                return false;
            // take moves the reference into the list, so the technique owns the pass from here and
            // the RefPtr no longer releases it.
            technique->_passes.push_back(pass.take());
        }
        material->_techniques.push_back(technique.take());
    }
    // A file with no techniques gives a material with no current technique.
    material->_currentTechnique = material->_techniques.empty() ? nullptr : material->_techniques.front();
    *result = material.take();
    return true;
}

Material* Material::create(Effect* effect)
{
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    pass->_effect = effect;
    // A reference is added for the pass; a null effect is stored as it is.
    if (effect)
        effect->addRef();
    technique->_passes.push_back(pass);
    material->_currentTechnique = technique;
    return material;
}

Material* Material::create(const char* vshPath, const char* fshPath, const char* defines)
{
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    technique->_passes.push_back(pass);
    material->_currentTechnique = technique;
    // A pass that fails to initialise releases the whole material, techniques included, and null
    // is returned.
    if (!pass->initialize(vshPath, fshPath, defines))
    {
        material->release();
        return nullptr;
    }
    return material;
}

unsigned int Material::getTechniqueCount() const
{
    return static_cast<unsigned int>(_techniques.size());
}

Technique* Material::getTechniqueByIndex(unsigned int index) const
{
    // An index past the end is null rather than out of range.
    return index < _techniques.size() ? _techniques[index] : nullptr;
}

Technique* Material::getTechnique(const char* id) const
{
    // Ids are compared exactly; a null id finds nothing.
    if (!id)
        return nullptr;
    for (Technique* technique : _techniques)
        if (std::strcmp(technique->getId(), id) == 0)
            return technique;
    return nullptr;
}

void Material::setTechnique(const char* id)
{
    // An unknown id leaves the current technique and the draw records alone.
    if (Technique* technique = getTechnique(id))
    {
        _currentTechnique = technique;
        // Models gather the passes of the current technique.
        DrawRecord::invalidateAll();
    }
}

void Material::setNodeBinding(Node* node)
{
    RenderState::setNodeBinding(node);
    // The binding reaches every technique, not only the current one.
    for (Technique* technique : _techniques)
        technique->setNodeBinding(node);
}

Material* Material::clone(NodeCloneContext& context) const
{
    Material* material = new Material();
    // The material's own level is copied first, then each technique; the copy's current technique
    // is the clone of this one's, at the same place in the list.
    RenderState::cloneInto(material, context);
    for (const Technique* technique : _techniques)
    {
        Technique* copy = technique->clone(material, context);
        material->_techniques.push_back(copy);
        if (technique == _currentTechnique)
            material->_currentTechnique = copy;
    }
    return material;
}

} // namespace tessera
