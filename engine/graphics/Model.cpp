#include "graphics/Model.h"

#include "foundation/Logger.h"
#include "graphics/Effect.h"
#include "graphics/Joint.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/MeshSkin.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const DRAW_WIREFRAME_REPORTER = "tessera::drawWireframe";
const char* const MODEL_SET_MATERIAL_REPORTER = "tessera::Model::setMaterial";
const char* const MODEL_CLONE_REPORTER = "tessera::Model::clone";

template <class Visit>
void forEachPass(Material* material, Visit visit)
{
    for (unsigned int t = 0; t < material->getTechniqueCount(); ++t)
    {
        Technique* technique = material->getTechniqueByIndex(t);
        for (unsigned int p = 0; technique && p < technique->getPassCount(); ++p)
        {
            if (Pass* pass = technique->getPassByIndex(p))
                visit(pass);
        }
    }
}

/** Triangles as line loops; false for any other primitive, which then draws as it is. */
bool drawWireframe(Mesh* mesh)
{
    const unsigned int vertexCount = mesh->getVertexCount();
    switch (mesh->getPrimitiveType())
    {
    case Mesh::TRIANGLES:
        for (unsigned int i = 0; i + 2 < vertexCount; i += 3)
            glDrawArrays(GL_LINE_LOOP, static_cast<GLint>(i), 3);
        return true;
    case Mesh::TRIANGLE_STRIP:
        for (unsigned int i = 2; i < vertexCount; ++i)
            glDrawArrays(GL_LINE_LOOP, static_cast<GLint>(i - 2), 3);
        return true;
    default:
        return false;
    }
}

bool drawWireframe(MeshPart* part)
{
    const unsigned int indexCount = part->getIndexCount();
    std::uintptr_t indexSize = 0;
    switch (part->getIndexFormat())
    {
    case Mesh::INDEX8:
        indexSize = 1;
        break;
    case Mesh::INDEX16:
        indexSize = 2;
        break;
    case Mesh::INDEX32:
        indexSize = 4;
        break;
    default:
        Logger::fatal(DRAW_WIREFRAME_REPORTER, "Unsupported index format (%d).",
                      static_cast<int>(part->getIndexFormat()));
    }
    const GLenum format = static_cast<GLenum>(part->getIndexFormat());

    switch (part->getPrimitiveType())
    {
    case Mesh::TRIANGLES:
    {
        // The last triangle of a count that is not a multiple of three reads no index past the
        // buffer: its loop is cut to the indices there are.
        const unsigned int triangles = (indexCount + 2) / 3;
        for (unsigned int i = 0; i < triangles; ++i)
        {
            const GLsizei count = static_cast<GLsizei>(std::min(3u, indexCount - i * 3));
            glDrawElements(GL_LINE_LOOP, count, format, reinterpret_cast<const void*>(i * 3 * indexSize));
        }
        return true;
    }
    case Mesh::TRIANGLE_STRIP:
        for (unsigned int i = 2; i < indexCount; ++i)
            glDrawElements(GL_LINE_LOOP, 3, format, reinterpret_cast<const void*>((i - 2) * indexSize));
        return true;
    default:
        return false;
    }
}

/**
 * The node the draw's matrices come from, all of it: a draw reads its transform, and GL's work
 * between two draws leaves little of what the scene's walk asked for still in the cache.
 */
void prefetchNode(const Node* node)
{
    if (!node)
        return;
    for (size_t offset = 0; offset < sizeof(Node); offset += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(node) + offset);
}

} // namespace

Model::Model(Mesh* mesh) : _mesh(mesh), _partCount(mesh->getPartCount())
{
    _mesh->addRef();
}

Model::~Model()
{
    // Nodes let their model go before they die, so none can be left here; the skin's joints and
    // the materials are the model's own.
    safeRelease(_material);
    if (_partMaterials)
    {
        for (unsigned int i = 0; i < _partCount; ++i)
            safeRelease(_partMaterials[i]);
        delete[] _partMaterials;
    }
    delete _skin;
    safeRelease(_mesh);
}

Model* Model::create(Mesh* mesh)
{
    return mesh ? new Model(mesh) : nullptr;
}

unsigned int Model::getMeshPartCount() const
{
    return _mesh->getPartCount();
}

Material* Model::getMaterial(int partIndex) const
{
    if (partIndex < 0)
        return _material;
    if (static_cast<unsigned int>(partIndex) >= _partCount)
        return nullptr;
    if (_partMaterials && _partMaterials[partIndex])
        return _partMaterials[partIndex];
    return _material;
}

bool Model::hasMaterial(unsigned int partIndex) const
{
    return partIndex < _partCount && _partMaterials && _partMaterials[partIndex];
}

void Model::validatePartCount()
{
    const unsigned int partCount = _mesh->getPartCount();
    if (partCount == _partCount)
        return;
    if (_partMaterials)
    {
        auto** materials = new Material*[partCount]();
        const unsigned int kept = std::min(partCount, _partCount);
        std::copy(_partMaterials, _partMaterials + kept, materials);
        // Parts a mesh lost take their materials with them.
        for (unsigned int i = kept; i < _partCount; ++i)
            safeRelease(_partMaterials[i]);
        delete[] _partMaterials;
        _partMaterials = materials;
    }
    _partCount = partCount;
}

void Model::setMaterial(Material* material, int partIndex)
{
    Material* replaced = nullptr;
    if (partIndex == -1)
    {
        replaced = _material;
        _material = nullptr;
        if (material)
        {
            material->addRef();
            _material = material;
        }
    }
    else if (partIndex >= 0 && static_cast<unsigned int>(partIndex) < getMeshPartCount())
    {
        validatePartCount();
        if (!_partMaterials)
            _partMaterials = new Material*[_partCount]();
        replaced = _partMaterials[partIndex];
        _partMaterials[partIndex] = nullptr;
        if (material)
        {
            material->addRef();
            _partMaterials[partIndex] = material;
        }
    }
    else
    {
        return;
    }
    // This model's draw is gathered from its materials; no other draw is.
    _drawEpoch = 0;

    if (replaced)
    {
        unbindMaterial(replaced);
        replaced->release();
    }
    if (material)
        bindMaterial(material);
}

void Model::unbindMaterial(Material* material)
{
    forEachPass(material, [](Pass* pass) { pass->setVertexAttributeBinding(nullptr); });
}

void Model::bindMaterial(Material* material)
{
    forEachPass(material,
                [this](Pass* pass)
                {
                    VertexAttributeBinding* binding = VertexAttributeBinding::create(_mesh, pass->getEffect());
                    pass->setVertexAttributeBinding(binding);
                    safeRelease(binding);
                });
    if (_node)
        material->setNodeBinding(_node);
}

Material* Model::setMaterial(const char* vshPath, const char* fshPath, const char* defines, int partIndex)
{
    return setCreatedMaterial(Material::create(vshPath, fshPath, defines), partIndex);
}

Material* Model::setMaterial(const char* materialPath, int partIndex)
{
    return setCreatedMaterial(Material::create(materialPath), partIndex);
}

Material* Model::setCreatedMaterial(Material* material, int partIndex)
{
    if (!material)
        Logger::fatal(MODEL_SET_MATERIAL_REPORTER, "Failed to create material for model.");
    setMaterial(material, partIndex);
    // An index the model has no part for leaves the material unused: nothing to hand back.
    Material* stored = getMaterial(partIndex) == material ? material : nullptr;
    material->release();
    return stored;
}

void Model::setSkin(MeshSkin* skin)
{
    if (_skin == skin)
        return;
    delete _skin;
    _skin = skin;
    if (_skin)
    {
        _skin->_model = this;
        _skin->watchHolders(true);
        _skin->updateRootNodeHold();
    }
}

void Model::setNode(Node* node)
{
    _node = node;
    // Always re-bound: a material keeps the last node it was given, which may be another node
    // that borrowed this model for a while.
    if (_material)
        _material->setNodeBinding(node);
    if (_partMaterials)
    {
        for (unsigned int i = 0; i < _partCount; ++i)
        {
            if (_partMaterials[i])
                _partMaterials[i]->setNodeBinding(node);
        }
    }
}

void Model::attachTo(Node* node)
{
    _holders.push_back(node);
    setNode(node);
    if (_skin)
    {
        _skin->watchHolder(node, true);
        _skin->updateRootNodeHold();
    }
}

void Model::detachFrom(Node* node)
{
    auto found = std::find(_holders.rbegin(), _holders.rend(), node);
    if (found == _holders.rend())
        return;
    _holders.erase(std::next(found).base());
    if (_node == node)
        setNode(_holders.empty() ? nullptr : _holders.back());
    if (_skin)
    {
        _skin->watchHolder(node, false);
        _skin->updateRootNodeHold();
    }
}

void Model::gatherDraw()
{
    _drawParts.clear();
    _drawPartCount = _mesh->getPartCount();
    _record = DrawRecord();
    if (_drawPartCount == 0)
    {
        Technique* technique = _material ? _material->getTechnique() : nullptr;
        if (technique && technique->getPassCount() > 0)
            _drawParts.push_back({nullptr, technique->getPasses(), technique->getPassCount()});
    }
    for (unsigned int i = 0; i < _drawPartCount; ++i)
    {
        MeshPart* part = _mesh->getPart(i);
        // A part the mesh gained after the part materials were set has no slot: it uses the
        // shared material.
        Material* material = i < _partCount && _partMaterials && _partMaterials[i] ? _partMaterials[i] : _material;
        Technique* technique = material ? material->getTechnique() : nullptr;
        if (part && technique && technique->getPassCount() > 0)
            _drawParts.push_back({part, technique->getPasses(), technique->getPassCount()});
    }
    // One pass of a mesh without parts, or of a mesh's only part, as every loaded mesh with one
    // material is drawn.
    if (_drawParts.size() == 1 && _drawParts.front().passCount == 1 && _drawPartCount <= 1)
        gatherRecord(_drawParts.front().passes[0], _drawParts.front().part);
    _drawEpoch = DrawRecord::layoutEpoch();
}

void Model::gatherRecord(Pass* pass, MeshPart* part)
{
    DrawRecord record;
    if (!pass->gatherDrawRecord(&record))
        return;
    if (part)
    {
        record.mode = static_cast<unsigned short>(part->getPrimitiveType());
        record.count = static_cast<int>(part->getIndexCount());
        record.indexType = static_cast<unsigned short>(part->getIndexFormat());
        record.indexBuffer = part->getIndexBuffer();
    }
    else
    {
        record.mode = static_cast<unsigned short>(_mesh->getPrimitiveType());
        record.count = static_cast<int>(_mesh->getVertexCount());
    }
    _record = record;
}

unsigned int Model::draw(bool wireframe)
{
    if (_drawEpoch != DrawRecord::layoutEpoch())
        gatherDraw();
    if (_record.effect && !wireframe)
    {
        _record.prefetch();
        prefetchNode(_node);
        _record.draw();
        return _drawPartCount;
    }

    for (const DrawPart& drawn : _drawParts)
    {
        for (unsigned int p = 0; p < drawn.passCount; ++p)
        {
            Pass* pass = drawn.passes[p];
            pass->bind();
            if (!drawn.part)
            {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
                if (!wireframe || !drawWireframe(_mesh))
                    glDrawArrays(static_cast<GLenum>(_mesh->getPrimitiveType()), 0,
                                 static_cast<GLsizei>(_mesh->getVertexCount()));
            }
            else
            {
                MeshPart* part = drawn.part;
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer());
                if (!wireframe || !drawWireframe(part))
                    glDrawElements(static_cast<GLenum>(part->getPrimitiveType()),
                                   static_cast<GLsizei>(part->getIndexCount()),
                                   static_cast<GLenum>(part->getIndexFormat()), nullptr);
            }
            pass->unbind();
        }
    }
    return _drawPartCount;
}

Model* Model::clone(NodeCloneContext& context)
{
    Model* copy = Model::create(_mesh);
    if (!copy)
        Logger::fatal(MODEL_CLONE_REPORTER, "Failed to clone model.");
    if (_skin)
    {
        copy->setSkin(_skin->clone(context));
        // The copied skeleton may still be growing (it may hold the copy of this model's node,
        // whose children come after its model): the joints are looked up once the tree is whole.
        addRef();
        copy->addRef();
        context.whenTreeIsCloned(
            [source = this, copy]
            {
                if (source->_skin && copy->_skin)
                    copy->_skin->findClonedJoints(*source->_skin);
                copy->release();
                source->release();
            });
    }
    if (_material)
    {
        Material* material = _material->clone(context);
        if (!material)
            Logger::fatal(MODEL_CLONE_REPORTER, "Failed to clone material for model.");
        copy->setMaterial(material);
        material->release();
    }
    if (_partMaterials)
    {
        for (unsigned int i = 0; i < _partCount; ++i)
        {
            if (!_partMaterials[i])
                continue;
            Material* material = _partMaterials[i]->clone(context);
            if (!material)
                Logger::fatal(MODEL_CLONE_REPORTER, "Failed to clone material for model.");
            copy->setMaterial(material, static_cast<int>(i));
            material->release();
        }
    }
    return copy;
}

NodeAttachment* Model::cloneAttachment(NodeCloneContext& context)
{
    return clone(context);
}

bool Model::getLocalBounds(BoundingSphere* bounds) const
{
    if (!_mesh)
        return false;
    *bounds = _mesh->getBoundingSphere();
    return true;
}

Animation* Model::findAnimation(const char* id) const
{
    if (Node* rootNode = _skin ? _skin->getRootNode() : nullptr)
    {
        if (Animation* animation = rootNode->getAnimation(id))
            return animation;
    }
    if (_material)
    {
        for (unsigned int i = 0; i < _material->getParameterCount(); ++i)
        {
            if (Animation* animation = _material->getParameterByIndex(i)->getAnimation(id))
                return animation;
        }
    }
    return nullptr;
}

// --- the node's side -----------------------------------------------------------------------------

Model* Node::getModel() const
{
    return static_cast<Model*>(_model);
}

void Node::setModel(Model* model)
{
    attach(NodeAttachment::MODEL, model);
}

void Node::prefetchModel() const
{
    if (const Model* model = getModel())
        model->prefetchDraw();
}

Node* Node::skinRootNode() const
{
    MeshSkin* skin = _model ? getModel()->getSkin() : nullptr;
    Node* rootNode = skin ? skin->getRootNode() : nullptr;
    // A skeleton that holds this node is walked with the tree holding them both: going into it
    // from here would come back here.
    return rootNode && !isAncestorOrSelf(rootNode) ? rootNode : nullptr;
}

Node* Node::skinJointParent() const
{
    MeshSkin* skin = _model ? getModel()->getSkin() : nullptr;
    return skin && skin->getRootJoint() ? skin->getRootJoint()->getParent() : nullptr;
}

} // namespace tessera
