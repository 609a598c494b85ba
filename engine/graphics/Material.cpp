#include "graphics/Material.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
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

void loadLevel(RenderState* state, const MaterialFile::Level& level)
{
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
        parameter->setValue(static_cast<const Texture::Sampler*>(nullptr));
        Texture* texture = Texture::create(s.path.c_str(), s.mipmap);
        Texture::Sampler* sampler = Texture::Sampler::create(texture);
        texture->release();
        sampler->setWrapMode(s.wrapS, s.wrapT);
        sampler->setFilterMode(s.minFilter, s.magFilter);
        parameter->setValue(sampler);
        sampler->release();
    }

    for (const auto& state_ : level.states)
        state->getStateBlock()->setState(state_.first.c_str(), state_.second.c_str());
}

} // namespace

Material::~Material()
{
    for (Technique* technique : _techniques)
        technique->release();
}

Material* Material::create(const char* url, PassCallback callback, void* cookie)
{
    Material* material = nullptr;
    LoadError error;
    if (!parse(url, &material, &error, callback, cookie))
        error.report();
    return material;
}

bool Material::parse(const char* url, Material** material, LoadError* error, PassCallback callback, void* cookie)
{
    *material = nullptr;
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        Logger::report(Logger::LEVEL_WARN, MATERIAL_FROM_FILE_REPORTER, "Failed to create material from file: %s",
                       url ? url : "");
        return true;
    }
    Properties* space = properties.get();
    if (!*space->getNamespace())
        space = space->getNextNamespace();
    *material = parse(space, error, callback, cookie);
    return *material != nullptr;
}

Material* Material::create(Properties* materialProperties, PassCallback callback, void* cookie)
{
    LoadError error;
    Material* material = parse(materialProperties, &error, callback, cookie);
    if (!material)
        error.report();
    return material;
}

Material* Material::parse(Properties* materialProperties, LoadError* error, PassCallback callback, void* cookie)
{
    MaterialFile file;
    MaterialFile::Error fileError;
    if (!MaterialFile::read(materialProperties, &file, &fileError))
    {
        *error = LoadError::of(fileError.reporter.c_str(), "%s", fileError.message.c_str());
        return nullptr;
    }

    Material* material = new Material();
    loadLevel(material, file.level);
    for (const MaterialFile::Technique& t : file.techniques)
    {
        Technique* technique = new Technique(t.id.c_str(), material);
        loadLevel(technique, t.level);
        for (const MaterialFile::Pass& p : t.passes)
        {
            Pass* pass = new Pass(p.id.c_str(), technique);
            loadLevel(pass, p.level);
            std::string defines = p.defines;
            if (callback)
            {
                const std::string more = callback(pass, cookie);
                if (!more.empty())
                    defines += defines.empty() ? more : ";" + more;
            }
            pass->initialize(p.vertexShader.c_str(), p.fragmentShader.c_str(), defines.c_str());
            technique->_passes.push_back(pass);
        }
        material->_techniques.push_back(technique);
    }
    material->_currentTechnique = material->_techniques.empty() ? nullptr : material->_techniques.front();
    return material;
}

Material* Material::create(Effect* effect)
{
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    pass->_effect = effect;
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
    return index < _techniques.size() ? _techniques[index] : nullptr;
}

Technique* Material::getTechnique(const char* id) const
{
    if (!id)
        return nullptr;
    for (Technique* technique : _techniques)
        if (std::strcmp(technique->getId(), id) == 0)
            return technique;
    return nullptr;
}

void Material::setTechnique(const char* id)
{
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
    for (Technique* technique : _techniques)
        technique->setNodeBinding(node);
}

Material* Material::clone(NodeCloneContext& context) const
{
    Material* material = new Material();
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
