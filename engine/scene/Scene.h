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

    /**
     * The same walk for a visitor that draws each node's model: while one node is visited, the
     * next one's model and the node after that are asked for from memory, to arrive meanwhile.
     */
    template <class T>
    void visitToDraw(T* instance, bool (T::*visitMethod)(Node*));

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

    template <bool Drawing, class T>
    void visitNode(Node* node, T* instance, bool (T::*visitMethod)(Node*));
    template <bool Drawing, class T>
    void visitSiblings(Node* first, Node* parent, T* instance, bool (T::*visitMethod)(Node*));

    /** Whether a node is still a top-level node of this scene (no parent) or a child of parent. */
    bool isInPlace(const Node* node, const Node* parent) const
    {
        return parent ? node->getParent() == parent : !node->getParent() && node->_scene == this;
    }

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

// Each node is held while it is visited, and the scene while it is walked: a visitor may remove
// nodes (the one it is given among them) or drop the scene. After a visit the walk goes on
// from the node if it is still in place, else from the sibling that followed it (held too), if
// that one still is.
template <class T>
void Scene::visit(T* instance, bool (T::*visitMethod)(Node*))
{
    addRef();
    visitSiblings<false>(_firstNode, nullptr, instance, visitMethod);
    release();
}

template <class T>
void Scene::visitToDraw(T* instance, bool (T::*visitMethod)(Node*))
{
    addRef();
    visitSiblings<true>(_firstNode, nullptr, instance, visitMethod);
    release();
}

template <bool Drawing, class T>
void Scene::visitSiblings(Node* first, Node* parent, T* instance, bool (T::*visitMethod)(Node*))
{
    Node* node = first;
    if (node)
        node->addRef();
    while (node)
    {
        Node* following = node->getNextSibling();
        if (following)
        {
            following->addRef();
            // The draw of this node takes long enough for the next ones to arrive meanwhile: the
            // next node's model (the next node came one visit ago) and the node after it.
            if constexpr (Drawing)
            {
                following->prefetchModel();
                if (const Node* after = following->getNextSibling())
                    for (size_t offset = 0; offset < sizeof(Node); offset += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(after) + offset);
            }
        }
        visitNode<Drawing>(node, instance, visitMethod);
        Node* next = isInPlace(node, parent) ? node->getNextSibling() : nullptr;
        if (!next && following && isInPlace(following, parent) && !isInPlace(node, parent))
            next = following;
        if (next)
            next->addRef();
        if (following)
            following->release();
        node->release();
        node = next;
    }
}

template <bool Drawing, class T>
void Scene::visitNode(Node* node, T* instance, bool (T::*visitMethod)(Node*))
{
    if (!(instance->*visitMethod)(node))
        return;
    // The skeleton of the node's model is visited before the children, held like them.
    if (Node* rootNode = node->skinRootNode())
    {
        rootNode->addRef();
        visitNode<Drawing>(rootNode, instance, visitMethod);
        rootNode->release();
    }
    visitSiblings<Drawing>(node->getFirstChild(), node, instance, visitMethod);
}

} // namespace tessera
