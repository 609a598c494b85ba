#pragma once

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

    Joint* getRootJoint() const { return _rootJoint; }
    void setRootJoint(Joint* joint);
    /** The topmost ancestor of the root joint. */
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

    void clearJoints();
    MeshSkin* clone(NodeCloneContext& context) const;

    Matrix _bindShape;
    std::vector<Joint*> _joints;
    Joint* _rootJoint = nullptr;
    Node* _rootNode = nullptr;
    // The parent of the root joint when it was set, whose moves change the model's bounds.
    Node* _listenedNode = nullptr;
    mutable std::vector<Vector4> _matrixPalette;
    Model* _model = nullptr;
};

} // namespace tessera
