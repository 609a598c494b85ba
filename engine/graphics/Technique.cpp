/*
 * Holds one technique's passes in order and releases each of them when the technique is destroyed.
 * Lookup, node binding and cloning all walk the passes in their stored order.
 */
#include "graphics/Technique.h"

#include "graphics/Material.h"
#include "graphics/Pass.h"

#include <cstring>

namespace tessera
{

Technique::Technique(const char* id, Material* material) : _material(material), _id(id ? id : "")
{
    _parent = material;
}

Technique::~Technique()
{
    for (Pass* pass : _passes)
        pass->release();
}

const char* Technique::getId() const
{
    return _id.c_str();
}

Pass* Technique::getPass(const char* id) const
{
    // A null id matches nothing. Otherwise the first pass whose id is equal wins, so a later pass
    // with a duplicate id is never found.
    if (!id)
        return nullptr;
    for (Pass* pass : _passes)
        if (std::strcmp(pass->getId(), id) == 0)
            return pass;
    return nullptr;
}

void Technique::setNodeBinding(Node* node)
{
    RenderState::setNodeBinding(node);
    // The technique's own state is bound first, and then each pass is bound to the same node.
    for (Pass* pass : _passes)
        pass->setNodeBinding(node);
}

Technique* Technique::clone(Material* material, NodeCloneContext& context) const
{
    Technique* technique = new Technique(_id.c_str(), material);
    for (const Pass* pass : _passes)
        technique->_passes.push_back(pass->clone(technique, context));
    RenderState::cloneInto(technique, context);
    return technique;
}

} // namespace tessera
