/*
 * Keeps a joint's inverse bind pose and the skins that use it; MeshSkin, a friend, adds and
 * removes itself through addSkin and removeSkin. A new bind pose or a changed transform marks the
 * joint matrix dirty, and the scene is looked up through the skins' models before the node's own.
 */
#include "graphics/Joint.h"

#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "scene/NodeCloneContext.h"

#include <algorithm>

namespace tessera
{

Joint::Joint(const char* id) : Node(id)
{
}

Joint::~Joint() = default;

Joint* Joint::create(const char* id)
{
    return new Joint(id);
}

Node::Type Joint::getType() const
{
    return JOINT;
}

Scene* Joint::getScene() const
{
    // A skeleton usually hangs outside any scene; it belongs where the model it deforms is.
    for (MeshSkin* skin : _skins)
    {
        Model* model = skin->getModel();
        Node* node = model ? model->getNode() : nullptr;
        if (Scene* scene = node ? node->getScene() : nullptr)
            return scene;
    }
    return Node::getScene();
}

void Joint::setInverseBindPose(const Matrix& matrix)
{
    _bindPose = matrix;
    _jointMatrixDirty = true;
}

void Joint::transformChanged()
{
    Node::transformChanged();
    _jointMatrixDirty = true;
}

Node* Joint::cloneSingleNode(NodeCloneContext& context) const
{
    Joint* copy = Joint::create(getId());
    // The copy takes only the id and bind pose here; its skin list starts empty.
    context.registerClonedNode(this, copy);
    copy->_bindPose = _bindPose;
    cloneInto(copy, context);
    return copy;
}

void Joint::addSkin(MeshSkin* skin)
{
    _skins.push_back(skin);
}

void Joint::removeSkin(MeshSkin* skin)
{
    // Only the first match goes: a skin added twice stays listed once.
    auto found = std::find(_skins.begin(), _skins.end(), skin);
    if (found != _skins.end())
        _skins.erase(found);
}

} // namespace tessera
