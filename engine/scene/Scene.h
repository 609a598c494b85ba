#pragma once

#include "foundation/Ref.h"
#include "math/Vector3.h"
#include "scene/Node.h"

#include <string>
#include <vector>

namespace tessera
{

class Camera;

/**
 * A named, ordered list of top-level nodes with an active camera and an ambient colour. Scenes
 * are made empty by code or loaded from scene files and bundles.
 */
class Scene : public Ref
{
public:
    static Scene* create(const char* id = nullptr);

    /**
     * Loads a scene: ".qmf" paths (any case) through the bundle reader, anything else through
     * the scene file loader. Null when the scene cannot be loaded.
     */
    static Scene* load(const char* url);

    /** The oldest live scene for null, else the first live scene with exactly this id. */
    static Scene* getScene(const char* id = nullptr);

    const char* getId() const { return _id.c_str(); }
    void setId(const char* id);

    Node* findNode(const char* id, bool recursive = true, bool exactMatch = true) const;
    unsigned int findNodes(const char* id, std::vector<Node*>& nodes, bool recursive = true,
                           bool exactMatch = true) const;

    /** A new node owned by the scene alone. */
    Node* addNode(const char* id = nullptr);
    /** Takes the node from its old scene or parent; the first camera node sets the active camera. */
    void addNode(Node* node);
    void removeNode(Node* node);
    void removeAllNodes();
    Node* getFirstNode() const { return _firstNode; }
    unsigned int getNodeCount() const { return _nodeCount; }

    Camera* getActiveCamera() const { return _activeCamera; }
    void setActiveCamera(Camera* camera);

    /** Whether the audio listener follows the active camera. */
    void bindAudioListenerToCamera(bool bind);

    const Vector3& getAmbientColor() const { return _ambientColor; }
    void setAmbientColor(float red, float green, float blue);

    /**
     * Calls visitor->method(node) for each tree, depth first; a false result skips the node's
     * subtree.
     */
    template <class T>
    void visit(T* instance, bool (T::*visitMethod)(Node*));

    /** The same walk with a script function taking the node and returning a boolean. */
    void visit(const char* visitMethod);

    /**
     * Culled depth-first iteration: inactive nodes and nodes outside the active camera's frustum
     * are skipped with their subtrees. Null at the end.
     */
    Node* getNext();
    void reset();

    void update(float elapsedTime);

private:
    explicit Scene(const char* id);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    template <class T>
    void visitNode(Node* node, T* instance, bool (T::*visitMethod)(Node*));

    bool visitScript(Node* node);

    bool isVisible(Node* node) const;
    Node* findNextVisible(Node* node) const;

    std::string _id;
    Camera* _activeCamera = nullptr;
    Node* _firstNode = nullptr;
    Node* _lastNode = nullptr;
    unsigned int _nodeCount = 0;
    Vector3 _ambientColor;
    bool _bindAudioListenerToCamera = true;
    Node* _nextItr = nullptr;
    bool _nextReset = true;
    const char* _visitFunction = nullptr;
};

template <class T>
void Scene::visit(T* instance, bool (T::*visitMethod)(Node*))
{
    for (Node* node = _firstNode; node; node = node->getNextSibling())
        visitNode(node, instance, visitMethod);
}

template <class T>
void Scene::visitNode(Node* node, T* instance, bool (T::*visitMethod)(Node*))
{
    if (!(instance->*visitMethod)(node))
        return;
    // The skeleton of the node's model is visited before the children.
    if (Node* rootNode = node->skinRootNode())
        visitNode(rootNode, instance, visitMethod);
    for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
        visitNode(child, instance, visitMethod);
}

} // namespace tessera
