#pragma once

#include "foundation/WeakLink.h"
#include "math/Matrix.h"
#include "math/Vector4.h"
#include "scene/Transform.h"

#include <vector>

namespace tessera
{

class Joint;
class Model;
class Node;
class NodeCloneContext;

/**
 * Lets a model's vertices follow a hierarchy of joints: the joints, the bind shape and the
 * matrix palette (three rows per joint) that skinning shaders read. Owned by its model.
 *
 * The skin keeps the top of its skeleton (the root node) alive with a reference, except while
 * that node holds a node that holds the skin's model (is one, or an ancestor of one): the
 * reference would then keep itself alive. It is looked at again whenever the root joint is set,
 * the skin or its model changes hands, or a node holding the model moves. A root node, root
 * joint or listened node held without a reference turns null when that node goes.
 */
class MeshSkin : public Transform::Listener
{
    friend class Model;

public:
    MeshSkin();
    ~MeshSkin() override;

    const Matrix& getBindShape() const { return _bindShape; }
    /** Sixteen floats, column-major. */
    void setBindShape(const float* matrix);
    void setBindShape(const Matrix& matrix);

    unsigned int getJointCount() const { return static_cast<unsigned int>(_joints.size()); }
    /** Null for an empty slot or an index beyond the joints. */
    Joint* getJoint(unsigned int index) const;
    /** The first joint with this id, or null. */
    Joint* getJoint(const char* id) const;
    /** The slot of the joint, or -1. */
    int getJointIndex(Joint* joint) const;
    /** Empties every slot and makes `count` empty ones with identity palette rows. */
    void setJointCount(unsigned int count);
    /** Stores the joint (null empties the slot) in a slot below the joint count. */
    void setJoint(Joint* joint, unsigned int index);

    Joint* getRootJoint() const;
    void setRootJoint(Joint* joint);
    /** The topmost ancestor of the root joint when it was set. */
    Node* getRootNode() const { return _rootNode; }

    Model* getModel() const { return _model; }

    /** Three Vector4 rows per joint. */
    unsigned int getMatrixPaletteSize() const;
    /** The palette, with the rows of moved (and shared) joints recomputed. */
    Vector4* getMatrixPalette() const;

    void transformChanged(Transform* transform, intptr_t cookie) override;

private:
    MeshSkin(const MeshSkin&) = delete;
    MeshSkin& operator=(const MeshSkin&) = delete;

    // Told when a node holding the model moves: the skin's hold on its root node may have to change.
    class HolderWatch : public Transform::Listener
    {
    public:
        explicit HolderWatch(MeshSkin* skin) : _skin(skin) {}
        void transformChanged(Transform* transform, intptr_t cookie) override;

    private:
        MeshSkin* _skin;
    };

    void clearJoints();
    /** The copy's bind shape, joint count and root node; its joints come with findClonedJoints. */
    MeshSkin* clone(NodeCloneContext& context) const;
    /** Looks up the joints of `source` by id in the copied root node. */
    void findClonedJoints(const MeshSkin& source);

    /** Whether the node is, or is an ancestor of, a node that holds the model. */
    bool holdsModel(const Node* node) const;
    /** Takes or lets go of the reference on the root node, as the rule above says. */
    void updateRootNodeHold();
    /** Starts or stops hearing of the moves of a node holding the model. */
    void watchHolder(Node* holder, bool watch);
    void watchHolders(bool watch);

    Matrix _bindShape;
    std::vector<Joint*> _joints;
    WeakLink<Node> _rootJoint;
    WeakLink<Node> _rootNode;
    // Whether the skin holds a reference on the root node.
    bool _rootNodeHeld = false;
    // The parent of the root joint when it was set, whose moves change the model's bounds.
    WeakLink<Node> _listenedNode;
    HolderWatch _holderWatch{this};
    mutable std::vector<Vector4> _matrixPalette;
    Model* _model = nullptr;
};

} // namespace tessera
