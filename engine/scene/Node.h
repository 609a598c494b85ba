#pragma once

#include "foundation/BlockPool.h"
#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "foundation/WeakLink.h"
#include "math/BoundingSphere.h"
#include "scene/NodeAttachment.h"
#include "scene/Transform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

class AIAgent;
class AudioSource;
class Camera;
class Form;
class Light;
struct LoadError;
class Model;
class NodeCloneContext;
class ParticleEmitter;
class PhysicsCollisionObject;
class PhysicsCollisionShape;
class PhysicsRigidBody;
class Properties;
class Scene;
class Terrain;

/**
 * An element of the scene graph: a transform with an id, a place in a tree, tags, a cached world
 * matrix and bounding sphere, and at most one attachment of each kind.
 */
class Node : public Transform, public Ref
{
    friend class Light;
    friend class WeakLink<Node>;
    friend class MeshSkin;
    friend class Scene;

public:
    enum Type
    {
        NODE = 1,
        JOINT = 2
    };

    static Node* create(const char* id = nullptr);
    /** How far apart two nodes made one after the other lie (in a build that pools them). */
    static constexpr std::size_t slotSize();

    const char* getId() const { return _extras && _extras->id ? _extras->id.get() : ""; }
    /** Null is ignored. */
    void setId(const char* id);
    virtual Type getType() const;

    // --- hierarchy ----------------------------------------------------------------------------

    /** Takes the child from its old parent or scene; refuses this node and its ancestors. */
    virtual void addChild(Node* child);
    virtual void removeChild(Node* child);
    virtual void removeAllChildren();
    Node* getParent() const { return _parent; }
    Node* getFirstChild() const { return _firstChild; }
    Node* getNextSibling() const { return _nextSibling; }
    Node* getPreviousSibling() const { return _prevSibling; }
    unsigned int getChildCount() const { return _childCount; }
    Node* getRootNode() const;
    /** The scene of this node or of its nearest ancestor that has one. */
    virtual Scene* getScene() const;

    /** Searches below this node (never the node itself): children first, then their subtrees. */
    Node* findNode(const char* id, bool recursive = true, bool exactMatch = true) const;
    unsigned int findNodes(const char* id, std::vector<Node*>& nodes, bool recursive = true,
                           bool exactMatch = true) const;

    /** The first animation with this id on this node or, in order, on its subtree. */
    Animation* getAnimation(const char* id = nullptr) const;

    // --- state --------------------------------------------------------------------------------

    bool isActive() const { return _active; }
    void setActive(bool active);
    bool isActiveInHierarchy() const;
    void update(float elapsedTime);

    bool hasTag(const char* name) const;
    const char* getTag(const char* name) const;
    /** A null value removes the tag. */
    void setTag(const char* name, const char* value = "");

    // --- matrices -----------------------------------------------------------------------------

    /**
     * The world matrix; a refresh also brings every dirty node below up to date (directly, not
     * through this virtual member of each).
     */
    virtual const Matrix& getWorldMatrix() const;
    // The next four return one matrix shared by every node: copy it before the next call.
    const Matrix& getWorldViewMatrix() const;
    const Matrix& getInverseTransposeWorldViewMatrix() const;
    const Matrix& getInverseTransposeWorldMatrix() const;
    const Matrix& getWorldViewProjectionMatrix() const;
    const Matrix& getViewMatrix() const;
    const Matrix& getInverseViewMatrix() const;
    const Matrix& getProjectionMatrix() const;
    const Matrix& getViewProjectionMatrix() const;
    const Matrix& getInverseViewProjectionMatrix() const;

    Vector3 getTranslationWorld() const;
    Vector3 getTranslationView() const;
    Vector3 getForwardVectorWorld() const;
    Vector3 getForwardVectorView() const;
    Vector3 getRightVectorWorld() const;
    Vector3 getUpVectorWorld() const;
    Vector3 getActiveCameraTranslationWorld() const;
    Vector3 getActiveCameraTranslationView() const;

    const BoundingSphere& getBoundingSphere() const;

    bool isStatic() const override;

    // --- attachments --------------------------------------------------------------------------
    // Each setter holds a reference on its attachment and hands it this node (NodeAttachment
    // says how); the attachment it replaces is let go. Each is defined with its attachment's
    // class, which knows the type. The getters answer the attachment without a reference.

    Camera* getCamera() const;
    void setCamera(Camera* camera);

    /** The source then follows this node's world position. */
    void setAudioSource(AudioSource* audio);
    AudioSource* getAudioSource() const;

    /** The emitter then emits from this node. */
    void setParticleEmitter(ParticleEmitter* emitter);
    ParticleEmitter* getParticleEmitter() const;

    /** A point light's range widens the node's bounds. */
    void setLight(Light* light);
    Light* getLight() const;
    /** The model's materials then read this node's matrices. */
    void setModel(Model* model);
    Model* getModel() const;
    /** The terrain then follows this node and widens its bounds. */
    void setTerrain(Terrain* terrain);
    Terrain* getTerrain() const;
    /** The form then lies and takes pointer input on this node's plane. */
    void setForm(Form* form);
    Form* getForm() const;

    /**
     * Collision objects are owned outright, made for the node and never shared or moved; they
     * make a node static and decide whether it follows its parent. Their node's side lives with
     * them in the physics layer.
     */
    PhysicsCollisionObject* getCollisionObject() const { return _extras ? _extras->collisionObject : nullptr; }

    /**
     * Replaces the node's collision object (the node owns it outright) with a new one of the
     * type; null parameters mean the defaults. Returns the new object, or null for a type that
     * makes none.
     *
     * The physics classes are template parameters only so that the physics layer, which sits
     * above the scene, stays out of this header: they default to the real classes, whose headers
     * a caller includes (it names their types to pass them), and the physics layer holds the one
     * instantiation.
     */
    template <class Object = PhysicsCollisionObject, class Shape = PhysicsCollisionShape, class Body = PhysicsRigidBody>
    PhysicsCollisionObject*
    setCollisionObject(typename Object::Type type, const typename Shape::Definition& shape = Shape::box(),
                       typename Body::Parameters* parameters = nullptr, int group = 1, int mask = -1);
    /** From the "collisionObject" section a URL names ("file#id"); a file that cannot be read is fatal. */
    PhysicsCollisionObject* setCollisionObject(const char* url);
    /** From a "collisionObject" section; the scene loader's collision-object property lands here. */
    PhysicsCollisionObject* setCollisionObject(Properties* properties);
    /**
     * As setCollisionObject, but a section of no kind it knows is false, the node then without a
     * collision object, with the report setCollisionObject would make in `error`.
     */
    bool parseCollisionObject(Properties* properties, LoadError* error);
    AIAgent* getAgent() const;
    /** The agent then takes this node's id and joins the game's AI controller; the one it replaces leaves it. */
    void setAgent(AIAgent* agent);

    // --- cloning ------------------------------------------------------------------------------

    /**
     * A copy of this node and its subtree with copies of the attachments that can be copied;
     * the copy has no parent and no scene, and one reference for the caller.
     */
    Node* clone() const;
    /** The same with a context the caller keeps (copies already made are reused through it). */
    Node* clone(NodeCloneContext& context) const;
    /** A copy of this node alone (no children), registered in the context. */
    virtual Node* cloneSingleNode(NodeCloneContext& context) const;
    /** Copies transform, animations, attachments, bounds and tags onto the target. */
    void cloneInto(Node* target, NodeCloneContext& context) const;

protected:
    enum NodeDirtyBits
    {
        NODE_DIRTY_WORLD = 1,
        NODE_DIRTY_BOUNDS = 2,
        NODE_DIRTY_ALL = NODE_DIRTY_WORLD | NODE_DIRTY_BOUNDS
    };

    explicit Node(const char* id);
    ~Node() override;

    // Nodes and node types made by subclasses live in pools of cache-line-aligned slots.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);

    /**
     * Marks this node and its subtree dirty and tells the observers there. A subtree without
     * observers is marked at its top alone (the nodes below count as stale with it), and passed
     * over when it is marked already: telling it again would change nothing. A subclass that
     * does more on a change than this must count itself as an observer (observersChanged(1) in
     * its constructor), so that it is never passed over.
     */
    void transformChanged() override;
    void observersChanged(int delta) override;

    /** Marks the bounds of this node and every ancestor for a rebuild. */
    void setBoundsDirty();

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /** Takes the node out of its parent's or scene's sibling list. */
    void remove();
    bool isAncestorOrSelf(const Node* node) const;
    bool matches(const char* id, bool exactMatch) const;
    /**
     * The walk behind findNode and findNodes, over a list of siblings (a node's children or a
     * scene's top-level nodes): each sibling is tested, then, when recursive, each subtree.
     */
    static Node* findInSiblings(Node* first, const char* id, bool recursive, bool exactMatch);
    static unsigned int findAllInSiblings(Node* first, const char* id, std::vector<Node*>& nodes, bool recursive,
                                          bool exactMatch);
    Camera* getActiveCamera() const;
    /** A bit of this node's was cleared: neither it nor any ancestor is dirty throughout below. */
    void clearSubtreeDirty() const;
    /** Adds (or with a negative count takes away) observers to this node's and every ancestor's count. */
    void countObservers(int delta);
    /**
     * Whether a change here can go untold: nobody listens at or below this node, and either it
     * is marked already or nothing hangs below it (a change then only needs the mark that
     * Transform leaves in its own bits).
     */
    void updateQuietChanges() const { _quietChanges = !_observed && (_subtreeDirty || !_firstChild); }
    /** Marked itself, or changed since its last refresh. */
    bool isWorldMarked() const { return (_dirtyBits & NODE_DIRTY_WORLD) || (_matrixDirtyBits & DIRTY_SINCE_REFRESH); }
    /** What a refresh of this node's world matrix clears and marks. */
    void clearWorldMark() const
    {
        _dirtyBits = (_dirtyBits & ~NODE_DIRTY_WORLD) | NODE_DIRTY_BOUNDS;
        _matrixDirtyBits &= static_cast<unsigned char>(~DIRTY_SINCE_REFRESH);
    }
    /** Whether the world matrix is the parent's times the local one (else the local one alone). */
    bool followsParent() const;
    /** The same for a node known to have a parent, without a look at the link. */
    bool followsThisParent() const;
    /** Whether a collision object that Bullet moves places this node in world space. */
    bool movedByPhysics() const;
    /** getWorldMatrix's work when this node or a node above it may be marked. */
    void bringWorldUpToDate() const;
    /** This node's world matrix and those of every node below it, from the parent's. */
    void refreshWorld(const Matrix* parentWorld) const;
    /** Marks each child (a static node's matrix stays, but the nodes below follow it). */
    void markChildrenDirty() const;
    /** After the collision object changed: the world matrix and the static test follow it. */
    void collisionObjectChanged();
    /** Deletes the collision object, if any; collisionObjectChanged is the caller's. */
    void deleteCollisionObject();
    /** Enables or disables the collision object, if any, with the node's active flag. */
    void enableCollisionObject(bool enabled);
    /** What transformChanged does at a node without observers below: it marks this node alone. */
    void markSubtreeDirty();
    /**
     * The root node of the skin of this node's model, which walks of the tree visit too; null
     * when there is none or when it holds this node (the walk then reaches the skeleton anyway).
     */
    Node* skinRootNode() const;
    /** The parent of the root joint of the skin of this node's model, in whose space the skin is posed; or null. */
    Node* skinJointParent() const;
    /** Asks for the lines of memory a draw of this node's model reads, if it has one. */
    void prefetchModel() const;

    // The attachment protocol's node side (NodeAttachment).
    NodeAttachment* attachment(NodeAttachment::Kind kind) const;
    NodeAttachment*& attachmentSlot(NodeAttachment::Kind kind);
    /** Lets go of the slot's attachment and holds the new one (either may be null). */
    void attach(NodeAttachment::Kind kind, NodeAttachment* attachment);
    /** Lets go of every attachment. */
    void detachAll();

    /**
     * What few nodes have, out of line: made on first use, so that it costs the others one
     * pointer and keeps their own part small.
     */
    struct Extras
    {
        // The slot of each kind but the model, whose slot is on the node (_model).
        NodeAttachment* attachments[NodeAttachment::KIND_COUNT] = {};
        // Owned outright.
        PhysicsCollisionObject* collisionObject = nullptr;
        // Null for the empty id.
        std::unique_ptr<char[]> id;
        std::map<std::string, std::string> tags;
        // The links pointing here, emptied when the node goes.
        WeakLink<Node>* links = nullptr;
    };
    Extras& extras();
    WeakLink<Node>*& weakLinks() { return extras().links; }

    // A refresh reads and writes the first three cache lines of a node alone: the parts and bits
    // Transform keeps on the first line (which is all that a change of a node without children
    // touches), its scale, these bits and links and the verified count on the second (where
    // Ref's words sit too), the world matrix on the third. What only drawing and changes of
    // the tree read fills the fourth. The checks in the constructor hold the lines in place.
    // The bits come first: they fit in the bytes Ref leaves at its end.
    mutable std::uint8_t _dirtyBits = NODE_DIRTY_ALL;
    // Set when this node is marked with both dirty bits and every node below counts as stale
    // (they are rebuilt with it); cleared (here and upwards) when either bit is cleared or a
    // child joins.
    mutable bool _subtreeDirty = false;
    // Sharing one byte (set in the constructor).
    bool _notifyHierarchyChanged : 1;
    bool _active : 1;
    // Whether _observers is above zero, where a change and a refresh can read it.
    bool _observed : 1;
    Node* _firstChild = nullptr;
    Node* _nextSibling = nullptr;
    // The count of unmarked changes when this node last knew that nothing on its chain was marked.
    mutable std::uint64_t _verifiedEpoch = 0;
    mutable Matrix _world;

    // Listeners and script callbacks of this node and of every node below it.
    int _observers = 0;
    unsigned int _childCount = 0;
    // Read by a refresh only at the node it starts from: the children it goes on to have this one.
    Node* _parent = nullptr;
    mutable BoundingSphere _bounds;
    // The model's attachment slot, kept here rather than out of line: drawing reads it.
    NodeAttachment* _model = nullptr;
    Scene* _scene = nullptr;
    Node* _prevSibling = nullptr;
    std::unique_ptr<Extras> _extras;
};

constexpr std::size_t Node::slotSize()
{
    return BlockPool::slotFor(sizeof(Node));
}

/** Script names of the node types. */
template <>
const EnumTable& enumTable<Node::Type>();

} // namespace tessera
