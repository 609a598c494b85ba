#include "graphics/MeshSkin.h"

#include "graphics/Joint.h"
#include "graphics/Model.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptValues.h"

#include <cstring>

namespace tessera
{

namespace
{

// Joints are looked up by id among the nodes of a copied skeleton; anything else with the id
// cannot drive the skin.
Joint* asJoint(Node* node)
{
    return node && node->getType() == Node::JOINT ? static_cast<Joint*>(node) : nullptr;
}

} // namespace

MeshSkin::MeshSkin() = default;

MeshSkin::~MeshSkin()
{
    // Its model replaces it (setSkin) while a script may hold it.
    scriptValues::forget(this);
    watchHolders(false);
    clearJoints();
}

void MeshSkin::setBindShape(const float* matrix)
{
    if (matrix)
        _bindShape = Matrix(matrix);
}

void MeshSkin::setBindShape(const Matrix& matrix)
{
    _bindShape = matrix;
}

Joint* MeshSkin::getJoint(unsigned int index) const
{
    return index < _joints.size() ? _joints[index] : nullptr;
}

Joint* MeshSkin::getJoint(const char* id) const
{
    if (!id)
        return nullptr;
    for (Joint* joint : _joints)
    {
        if (joint && std::strcmp(joint->getId(), id) == 0)
            return joint;
    }
    return nullptr;
}

int MeshSkin::getJointIndex(Joint* joint) const
{
    for (std::size_t i = 0; i < _joints.size(); ++i)
    {
        if (_joints[i] == joint)
            return static_cast<int>(i);
    }
    return -1;
}

void MeshSkin::clearJoints()
{
    setRootJoint(nullptr);
    for (Joint* joint : _joints)
    {
        if (joint)
        {
            joint->removeSkin(this);
            joint->release();
        }
    }
    _joints.clear();
}

void MeshSkin::setJointCount(unsigned int count)
{
    clearJoints();
    _joints.assign(count, nullptr);
    _matrixPalette.assign(static_cast<std::size_t>(count) * 3, Vector4());
    for (unsigned int i = 0; i < count; ++i)
    {
        _matrixPalette[i * 3] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
        _matrixPalette[i * 3 + 1] = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
        _matrixPalette[i * 3 + 2] = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void MeshSkin::setJoint(Joint* joint, unsigned int index)
{
    // A slot beyond the joint count has no palette rows to drive.
    if (index >= _joints.size())
        return;
    // Taken first, so a joint put back into its own slot survives leaving it.
    if (joint)
        joint->addRef();
    if (Joint* old = _joints[index])
    {
        old->removeSkin(this);
        old->release();
    }
    _joints[index] = joint;
    if (joint)
        joint->addSkin(this);
}

Joint* MeshSkin::getRootJoint() const
{
    return static_cast<Joint*>(_rootJoint.get());
}

void MeshSkin::setRootJoint(Joint* joint)
{
    if (Node* listened = _listenedNode.get())
        listened->removeListener(this);
    _listenedNode = nullptr;
    _rootJoint = joint;
    if (Node* parent = joint ? joint->getParent() : nullptr)
    {
        _listenedNode = parent;
        parent->addListener(this, 1);
    }
    Node* rootNode = joint ? joint->getRootNode() : nullptr;
    if (rootNode == _rootNode.get())
    {
        updateRootNodeHold();
        return;
    }
    // The new root node is taken before the old one is let go of, which may hold it.
    Node* released = _rootNodeHeld ? _rootNode.get() : nullptr;
    _rootNode = rootNode;
    _rootNodeHeld = false;
    updateRootNodeHold();
    safeRelease(released);
}

bool MeshSkin::holdsModel(const Node* node) const
{
    if (!_model || !node)
        return false;
    for (Node* holder : _model->_holders)
    {
        if (holder->isAncestorOrSelf(node))
            return true;
    }
    return false;
}

void MeshSkin::updateRootNodeHold()
{
    Node* rootNode = _rootNode.get();
    if (!rootNode)
    {
        _rootNodeHeld = false;
        return;
    }
    // A node whose last reference has gone is being destroyed (its links clear at its end): the
    // moves its children make meanwhile must not take it again.
    if (rootNode->getRefCount() == 0)
        return;
    const bool loop = holdsModel(rootNode);
    if (!loop && !_rootNodeHeld)
    {
        rootNode->addRef();
        _rootNodeHeld = true;
    }
    // Held by the skin alone, the node would go at once, and the node that moved with it: the
    // reference stays until something else holds the node too.
    else if (loop && _rootNodeHeld && rootNode->getRefCount() > 1)
    {
        _rootNodeHeld = false;
        rootNode->release();
    }
}

void MeshSkin::watchHolder(Node* holder, bool watch)
{
    if (watch)
        holder->addListener(&_holderWatch);
    else
        holder->removeListener(&_holderWatch);
}

void MeshSkin::watchHolders(bool watch)
{
    if (!_model)
        return;
    for (Node* holder : _model->_holders)
        watchHolder(holder, watch);
}

void MeshSkin::HolderWatch::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    _skin->updateRootNodeHold();
}

unsigned int MeshSkin::getMatrixPaletteSize() const
{
    return static_cast<unsigned int>(_joints.size() * 3);
}

Vector4* MeshSkin::getMatrixPalette() const
{
    for (std::size_t i = 0; i < _joints.size(); ++i)
    {
        Joint* joint = _joints[i];
        // An empty slot (a joint a loader could not resolve) keeps the rows it has.
        if (!joint || !(joint->_jointMatrixDirty || joint->_skins.size() > 1))
            continue;
        joint->_jointMatrixDirty = false;
        Matrix matrix;
        Matrix::multiply(joint->getWorldMatrix(), joint->getInverseBindPose(), &matrix);
        Matrix::multiply(matrix, _bindShape, &matrix);
        const float* m = matrix.m;
        _matrixPalette[i * 3] = Vector4(m[0], m[4], m[8], m[12]);
        _matrixPalette[i * 3 + 1] = Vector4(m[1], m[5], m[9], m[13]);
        _matrixPalette[i * 3 + 2] = Vector4(m[2], m[6], m[10], m[14]);
    }
    return _matrixPalette.empty() ? nullptr : _matrixPalette.data();
}

void MeshSkin::transformChanged(Transform* /*transform*/, intptr_t cookie)
{
    if (cookie != 1 || !_model || !_model->getNode())
        return;
    _model->getNode()->setBoundsDirty();
}

MeshSkin* MeshSkin::clone(NodeCloneContext& context) const
{
    auto* copy = new MeshSkin();
    copy->_bindShape = _bindShape;
    if (!_rootJoint.get() || !_rootNode.get())
        return copy;

    copy->setJointCount(getJointCount());
    if (Node* rootNode = context.findClonedNode(_rootNode.get()))
    {
        // Taken once the copy's model is on its node, unless that node lies below it.
        copy->_rootNode = rootNode;
    }
    else
    {
        copy->_rootNode = _rootNode->clone(context);
        copy->_rootNodeHeld = true;
    }
    return copy;
}

void MeshSkin::findClonedJoints(const MeshSkin& source)
{
    Node* rootNode = _rootNode.get();
    Joint* sourceRootJoint = source.getRootJoint();
    if (!rootNode || !sourceRootJoint)
        return;

    const char* rootJointId = sourceRootJoint->getId();
    Joint* rootJoint =
        std::strcmp(rootNode->getId(), rootJointId) == 0 ? asJoint(rootNode) : asJoint(rootNode->findNode(rootJointId));
    _rootJoint = rootJoint;

    for (std::size_t i = 0; i < source._joints.size() && i < _joints.size(); ++i)
    {
        if (!source._joints[i])
            continue;
        const char* id = source._joints[i]->getId();
        Joint* joint = asJoint(rootNode->findNode(id));
        if (!joint && rootJoint && std::strcmp(rootJoint->getId(), id) == 0)
            joint = rootJoint;
        setJoint(joint, static_cast<unsigned int>(i));
    }
    updateRootNodeHold();
}

} // namespace tessera
