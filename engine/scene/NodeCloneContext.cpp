/*
 * Maps, for one clone of a node tree, each source animation and node to its copy, and holds back
 * steps until the tree is whole. Node::clone brackets its work with enterTree and leaveTree, and
 * the outermost leaveTree runs the queued steps.
 */
#include "scene/NodeCloneContext.h"

namespace tessera
{

// Anything not copied yet answers null; registering the same original again overwrites its earlier
// copy.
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

void NodeCloneContext::whenTreeIsCloned(std::function<void()> step)
{
    // A depth of zero means no clone is running, so the step cannot wait.
    if (_treeDepth == 0)
        step();
    else
        _treeSteps.push_back(std::move(step));
}

void NodeCloneContext::enterTree()
{
    ++_treeDepth;
}

void NodeCloneContext::leaveTree()
{
    if (--_treeDepth != 0)
        return;
    // A step may leave steps of its own.
    while (!_treeSteps.empty())
    {
        // The list is swapped out before running, so steps queued meanwhile land in a fresh list
        // and run in the next round.
        std::vector<std::function<void()>> steps;
        steps.swap(_treeSteps);
        for (std::function<void()>& step : steps)
            step();
    }
}

} // namespace tessera
