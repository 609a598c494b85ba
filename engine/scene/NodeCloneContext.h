#pragma once

#include <map>

namespace tessera
{

class Animation;
class Node;

/**
 * What one clone of a node tree has copied so far: each source animation and node mapped to its
 * copy, so that references inside the copied tree point at copies. Holds no references.
 */
class NodeCloneContext
{
public:
    NodeCloneContext() = default;
    ~NodeCloneContext() = default;

    /** The copy of the animation, or null. */
    Animation* findClonedAnimation(const Animation* animation) const;
    /** Records (or replaces) the copy of an animation. */
    void registerClonedAnimation(const Animation* original, Animation* clone);

    /** The copy of the node, or null. */
    Node* findClonedNode(const Node* node) const;
    /** Records (or replaces) the copy of a node. */
    void registerClonedNode(const Node* original, Node* clone);

private:
    NodeCloneContext(const NodeCloneContext&) = delete;
    NodeCloneContext& operator=(const NodeCloneContext&) = delete;

    std::map<const Animation*, Animation*> _clonedAnimations;
    std::map<const Node*, Node*> _clonedNodes;
};

} // namespace tessera
