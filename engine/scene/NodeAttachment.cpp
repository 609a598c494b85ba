#include "scene/NodeAttachment.h"

#include "scene/Node.h"

namespace tessera
{

void NodeAttachment::attachTo(Node* node)
{
    setNode(node);
}

void NodeAttachment::detachFrom(Node* node)
{
    // Taken by another node meanwhile, the attachment follows that one: leave it there.
    if (getNode() == node)
        setNode(nullptr);
}

NodeAttachment* NodeAttachment::cloneAttachment(NodeCloneContext& /*context*/)
{
    return nullptr;
}

bool NodeAttachment::getLocalBounds(BoundingSphere* /*bounds*/) const
{
    return false;
}

Animation* NodeAttachment::findAnimation(const char* /*id*/) const
{
    return nullptr;
}

void NodeAttachment::moveTransformListener(Transform::Listener* listener, Node* from, Node* to)
{
    if (from)
        from->removeListener(listener);
    if (to)
        to->addListener(listener, 0);
}

} // namespace tessera
