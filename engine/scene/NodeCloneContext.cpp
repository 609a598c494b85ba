#include "scene/NodeCloneContext.h"

namespace tessera
{

Animation* NodeCloneContext::findClonedAnimation(const Animation* animation) const
{
    auto found = _clonedAnimations.find(animation);
    return found == _clonedAnimations.end() ? nullptr : found->second;
}

void NodeCloneContext::registerClonedAnimation(const Animation* original, Animation* clone)
{
    _clonedAnimations[original] = clone;
}

Node* NodeCloneContext::findClonedNode(const Node* node) const
{
    auto found = _clonedNodes.find(node);
    return found == _clonedNodes.end() ? nullptr : found->second;
}

void NodeCloneContext::registerClonedNode(const Node* original, Node* clone)
{
    _clonedNodes[original] = clone;
}

} // namespace tessera
