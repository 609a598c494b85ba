#pragma once

#include <functional>
#include <map>
#include <vector>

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

    /**
     * Runs `step` once the tree being copied is whole: when the outermost Node::clone running
     * with this context returns, or at once when none is running.
     */
    void whenTreeIsCloned(std::function<void()> step);

private:
    friend class Node;

    NodeCloneContext(const NodeCloneContext&) = delete;
    NodeCloneContext& operator=(const NodeCloneContext&) = delete;

    // Node::clone counts itself in and out, and the outermost call runs the steps left for the end.
    void enterTree();
    void leaveTree();

    std::map<const Animation*, Animation*> _clonedAnimations;
    std::map<const Node*, Node*> _clonedNodes;
    unsigned int _treeDepth = 0;
    std::vector<std::function<void()>> _treeSteps;
};

} // namespace tessera
