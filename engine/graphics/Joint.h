#pragma once

#include "math/Matrix.h"
#include "scene/Node.h"

#include <vector>

namespace tessera
{

class MeshSkin;

/** A node that skins follow: it carries its inverse bind pose and knows the skins using it. */
class Joint : public Node
{
    friend class MeshSkin;

public:
    static Joint* create(const char* id);

    Type getType() const override;
    /** The scene of a model this joint deforms, else the node's own. */
    Scene* getScene() const override;

    const Matrix& getInverseBindPose() const { return _bindPose; }
    /** Set by loaders and cloning: the inverse of the joint's world matrix in the bind pose. */
    void setInverseBindPose(const Matrix& matrix);

    Node* cloneSingleNode(NodeCloneContext& context) const override;

protected:
    explicit Joint(const char* id);
    ~Joint() override;

    void transformChanged() override;

private:
    void addSkin(MeshSkin* skin);
    void removeSkin(MeshSkin* skin);

    Matrix _bindPose;
    bool _jointMatrixDirty = true;
    std::vector<MeshSkin*> _skins;
};

} // namespace tessera
