#include "scene/Node.h"

#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "scene/Camera.h"
#include "scene/NodeCloneContext.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace tessera
{

namespace
{

const EnumName nodeTypeNames[] = {
    {"NODE", Node::NODE},
    {"JOINT", Node::JOINT},
};

// Counts the changes that left the nodes below the changed one unmarked. A node that checked
// its chain of parents at the current count knows that none of them is stale since; 64 bits
// never wrap in the life of a program. Starts above the stamp of a new node.
std::uint64_t worldEpoch = 1;

// Results shared by every node, as the renderer's automatic bindings read them at once.
Matrix& sharedResult()
{
    static Matrix result;
    return result;
}

// Nodes come from pools of slots, one pool per slot size, so that a tree built in one go lies
// in memory in the order it was made and a walk over it streams; every slot starts on a cache
// line, so the fields a walk reads span as few lines as they can. A freed slot is reused by the
// next node of its size, and the pools never hold more than the most nodes alive at once. The
// address sanitizer's build
// leaves every node to the allocator it watches, so that a node used after its release is
// still reported (a pool would hand its slot to the next node at once).
constexpr std::size_t MAX_POOLED_LINES = 16;

[[maybe_unused]] BlockPool* nodePool(std::size_t size)
{
    const std::size_t lines = BlockPool::slotFor(size) / BlockPool::LINE;
    if (lines > MAX_POOLED_LINES)
        return nullptr;
    // Deliberately never destroyed: nodes held by static objects may be released at exit.
    static BlockPool* pools[MAX_POOLED_LINES + 1] = {};
    if (!pools[lines])
        pools[lines] = new BlockPool(size, 16, BlockPool::HUGE_PAGE, BlockPool::KEEP_EMPTY_BLOCKS);
    return pools[lines];
}

} // namespace

template <>
const EnumTable& enumTable<Node::Type>()
{
    static const EnumTable table = makeEnumTable("Node::Type", nodeTypeNames);
    return table;
}

namespace
{

std::unique_ptr<char[]> copyId(const char* id)
{
    if (!id || !*id)
        return nullptr;
    const std::size_t size = std::strlen(id) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), id, size);
    return copy;
}

} // namespace

Node::Node(const char* id) : _notifyHierarchyChanged(true), _active(true), _observed(false)
{
    // A frame that moves and refreshes a big tree streams every node through the cache. Slots
    // start on a cache line and a node fills four: a change of a node without children touches
    // the first (the parts and bits after the bases' words), a refresh the first three (the
    // scale, Ref's words, the links and the verified count on the second; the world matrix
    // alone on the third), and what only drawing and changes of the tree read lies on the fourth.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t line = 64;
    static_assert(offsetof(Node, _rotation) / line == 0 && offsetof(Node, _translation) / line == 0 &&
                      offsetof(Node, _neverStatic) / line == 0 && offsetof(Node, _matrixDirtyBits) / line == 0 &&
                      offsetof(Node, _quietChanges) / line == 0,
                  "what a transform change reads and writes has left the first cache line");
    static_assert(offsetof(Node, _scale) / line == 1 && offsetof(Node, _outOfLine) / line == 1 &&
                      offsetof(Node, _dirtyBits) / line == 1 && offsetof(Node, _subtreeDirty) / line == 1 &&
                      offsetof(Node, _firstChild) / line == 1 && offsetof(Node, _nextSibling) / line == 1 &&
                      (offsetof(Node, _verifiedEpoch) + sizeof(std::uint64_t) - 1) / line == 1,
                  "what a world refresh reads besides the parts has left the second cache line");
    static_assert(offsetof(Node, _world) == 2 * line, "the world matrix no longer fills the third cache line");
    static_assert(sizeof(Node) <= 4 * line, "a node has outgrown four cache lines");
#pragma GCC diagnostic pop
    if (id && *id)
        extras().id = copyId(id);
    _neverStatic = true;
    updateQuietChanges();
}

Node::~Node()
{
    // A node on its way out tells nobody that it changed: a script told of it could take hold
    // of it again (add it to a scene or under another node) with nothing left to keep it. So
    // the children go without the notice removeAllChildren ends with.
    _notifyHierarchyChanged = false;
    while (_firstChild)
        removeChild(_firstChild);
    // A camera kept alive by a scene (or the audio listener) must not go on reading this node.
    detachAll();
    deleteCollisionObject();
    if (_extras)
        WeakLink<Node>::emptyAll(_extras->links);
}

Node::Extras& Node::extras()
{
    if (!_extras)
        _extras = std::make_unique<Extras>();
    return *_extras;
}

#if defined(__SANITIZE_ADDRESS__)
void* Node::operator new(std::size_t size)
{
    return ::operator new(size);
}

void Node::operator delete(void* node, std::size_t)
{
    ::operator delete(node);
}
#else
void* Node::operator new(std::size_t size)
{
    // Bigger node types (none so far) are left to the general allocator.
    BlockPool* pool = nodePool(size);
    return pool ? pool->take() : ::operator new(size);
}

void Node::operator delete(void* node, std::size_t size)
{
    if (BlockPool* pool = nodePool(size))
        pool->give(node);
    else
        ::operator delete(node);
}
#endif

Node* Node::create(const char* id)
{
    return new Node(id);
}

void Node::setId(const char* id)
{
    if (!id)
        return;
    if (*id)
        extras().id = copyId(id);
    else if (_extras)
        _extras->id.reset();
}

Node::Type Node::getType() const
{
    return NODE;
}

// --- hierarchy ---------------------------------------------------------------------------------

bool Node::isAncestorOrSelf(const Node* node) const
{
    for (const Node* n = this; n; n = n->_parent)
    {
        if (n == node)
            return true;
    }
    return false;
}

void Node::addChild(Node* child)
{
    if (!child || child->_parent == this)
        return;
    // A node under itself would make a cycle that every walk of the tree follows for ever.
    if (isAncestorOrSelf(child))
    {
        TESSERA_WARN("Node '%s' cannot be a child of itself or of its own descendant '%s'.", child->getId(), getId());
        return;
    }
    child->addRef();
    if (child->_parent)
        child->_parent->removeChild(child);
    else if (child->_scene)
        child->_scene->removeNode(child);

    if (_firstChild)
    {
        Node* last = _firstChild;
        while (last->_nextSibling)
            last = last->_nextSibling;
        last->_nextSibling = child;
        child->_prevSibling = last;
    }
    else
    {
        _firstChild = child;
    }
    child->_parent = this;
    ++_childCount;
    countObservers(child->_observers);
    // The child may be clean: this subtree is no longer dirty throughout. What the child and
    // the nodes below it verified of their old parents no longer holds.
    clearSubtreeDirty();
    ++worldEpoch;
    setBoundsDirty();
    if (_notifyHierarchyChanged)
        transformChanged();
}

void Node::removeChild(Node* child)
{
    if (!child || child->_parent != this)
        return;
    child->remove();
    child->release();
}

void Node::remove()
{
    if (_nextSibling)
        _nextSibling->_prevSibling = _prevSibling;
    if (_prevSibling)
        _prevSibling->_nextSibling = _nextSibling;
    Node* parent = _parent;
    if (parent)
    {
        if (parent->_firstChild == this)
            parent->_firstChild = _nextSibling;
        --parent->_childCount;
        parent->countObservers(-_observers);
    }
    _nextSibling = nullptr;
    _prevSibling = nullptr;
    _parent = nullptr;
    if (parent)
    {
        // The world matrix cached here (and below) was the old parent's times the local one;
        // without a parent it is the local one alone. What the nodes below verified of their
        // chain no longer holds either.
        _dirtyBits |= NODE_DIRTY_ALL;
        ++worldEpoch;
    }
    if (parent && parent->_notifyHierarchyChanged)
        parent->transformChanged();
}

void Node::removeAllChildren()
{
    _notifyHierarchyChanged = false;
    while (_firstChild)
        removeChild(_firstChild);
    _notifyHierarchyChanged = true;
    transformChanged();
}

Node* Node::getRootNode() const
{
    const Node* node = this;
    while (node->_parent)
        node = node->_parent;
    return const_cast<Node*>(node);
}

Scene* Node::getScene() const
{
    if (_scene)
        return _scene;
    return _parent ? _parent->getScene() : nullptr;
}

// --- finding -----------------------------------------------------------------------------------

bool Node::matches(const char* id, bool exactMatch) const
{
    if (exactMatch)
        return std::strcmp(getId(), id) == 0;
    return std::strncmp(getId(), id, std::strlen(id)) == 0;
}

Node* Node::findInSiblings(Node* first, const char* id, bool recursive, bool exactMatch)
{
    if (!id)
        return nullptr;
    for (Node* node = first; node; node = node->_nextSibling)
    {
        if (node->matches(id, exactMatch))
            return node;
    }
    if (recursive)
    {
        // Each subtree through the node's own search, which looks at its model's skeleton first.
        for (Node* node = first; node; node = node->_nextSibling)
        {
            if (Node* found = node->findNode(id, true, exactMatch))
                return found;
        }
    }
    return nullptr;
}

unsigned int Node::findAllInSiblings(Node* first, const char* id, std::vector<Node*>& nodes, bool recursive,
                                     bool exactMatch)
{
    if (!id)
        return 0;
    unsigned int count = 0;
    for (Node* node = first; node; node = node->_nextSibling)
    {
        if (node->matches(id, exactMatch))
        {
            nodes.push_back(node);
            ++count;
        }
    }
    if (recursive)
    {
        for (Node* node = first; node; node = node->_nextSibling)
            count += node->findNodes(id, nodes, true, exactMatch);
    }
    return count;
}

Node* Node::findNode(const char* id, bool recursive, bool exactMatch) const
{
    if (!id)
        return nullptr;
    // The skeleton of the model's skin is searched first, always through its whole depth.
    if (Node* rootNode = skinRootNode())
    {
        if (rootNode->matches(id, exactMatch))
            return rootNode;
        if (Node* found = rootNode->findNode(id, true, exactMatch))
            return found;
    }
    return findInSiblings(_firstChild, id, recursive, exactMatch);
}

unsigned int Node::findNodes(const char* id, std::vector<Node*>& nodes, bool recursive, bool exactMatch) const
{
    if (!id)
        return 0;
    unsigned int count = 0;
    if (Node* rootNode = skinRootNode())
    {
        if (rootNode->matches(id, exactMatch))
        {
            nodes.push_back(rootNode);
            ++count;
        }
        count += rootNode->findNodes(id, nodes, true, exactMatch);
    }
    return count + findAllInSiblings(_firstChild, id, nodes, recursive, exactMatch);
}

Animation* Node::getAnimation(const char* id) const
{
    if (Animation* animation = AnimationTarget::getAnimation(id))
        return animation;
    // The model's (its skeleton's, then its material's), then the form's.
    for (int kind = 0; kind < NodeAttachment::KIND_COUNT; ++kind)
    {
        NodeAttachment* held = attachment(static_cast<NodeAttachment::Kind>(kind));
        if (Animation* animation = held ? held->findAnimation(id) : nullptr)
            return animation;
    }
    for (Node* child = _firstChild; child; child = child->_nextSibling)
    {
        if (Animation* animation = child->getAnimation(id))
            return animation;
    }
    return nullptr;
}

// --- collision objects ---------------------------------------------------------------------------

void Node::collisionObjectChanged()
{
    // Whether the world matrix follows the parent, and whether the node is static, depend on it.
    _dirtyBits |= NODE_DIRTY_WORLD;
    if (_firstChild)
        ++worldEpoch;
    _neverStatic = getCollisionObject() == nullptr;
    // World refreshes leave the local matrix to be rebuilt on demand, which a static node never
    // does: it keeps the one of its parts as they are now.
    localMatrix(false);
}

// --- state -------------------------------------------------------------------------------------

void Node::setActive(bool active)
{
    if (active == _active)
        return;
    enableCollisionObject(active);
    _active = active;
}

bool Node::isActiveInHierarchy() const
{
    for (const Node* node = this; node; node = node->_parent)
    {
        if (!node->_active)
            return false;
    }
    return true;
}

void Node::update(float /*elapsedTime*/)
{
}

bool Node::hasTag(const char* name) const
{
    return name && _extras && _extras->tags.count(name) != 0;
}

const char* Node::getTag(const char* name) const
{
    if (!name || !_extras)
        return nullptr;
    auto found = _extras->tags.find(name);
    return found == _extras->tags.end() ? nullptr : found->second.c_str();
}

void Node::setTag(const char* name, const char* value)
{
    if (!name)
        return;
    if (value)
        extras().tags[name] = value;
    else if (_extras)
        _extras->tags.erase(name);
}

// --- transform changes and matrices ------------------------------------------------------------

void Node::setBoundsDirty()
{
    for (Node* node = this; node; node = node->_parent)
        node->_dirtyBits |= NODE_DIRTY_BOUNDS;
}

void Node::clearSubtreeDirty() const
{
    for (const Node* node = this; node && node->_subtreeDirty; node = node->_parent)
    {
        node->_subtreeDirty = false;
        node->updateQuietChanges();
    }
}

void Node::countObservers(int delta)
{
    for (Node* node = this; node; node = node->_parent)
    {
        node->_observers += delta;
        node->_observed = node->_observers != 0;
        node->updateQuietChanges();
    }
}

void Node::observersChanged(int delta)
{
    countObservers(delta);
}

void Node::transformChanged()
{
    const bool suspended = isTransformChangedSuspended();
    // Everything here is dirty already and nobody below listens: the walk would change nothing.
    // In a suspended section (but not while its queue is told) it would queue children for
    // the resume, and a listener added before then must hear: so it always walks there.
    const bool passOver = !suspended || isResumingTransformChanged();
    if (passOver && !_observed)
    {
        markSubtreeDirty();
        return;
    }
    _dirtyBits |= NODE_DIRTY_ALL;
    bool childrenDirty = true;
    // Each child is held while it is told, and the walk stops if a listener moved it away.
    for (Node* child = _firstChild; child;)
    {
        if (passOver && !child->_observed)
        {
            child->markSubtreeDirty();
            child = child->_nextSibling;
            continue;
        }
        child->addRef();
        if (!suspended)
        {
            child->transformChanged();
        }
        else if (!(child->_matrixDirtyBits & DIRTY_NOTIFY))
        {
            // The child's world matrix is stale now; it hears again at the resume.
            child->transformChanged();
            child->queueForResume();
        }
        childrenDirty = childrenDirty && child->_subtreeDirty;
        Node* next = child->_parent == this ? child->_nextSibling : nullptr;
        child->release();
        child = next;
    }
    // Without observers below, no other code ran during the walk, so what it marked is still marked.
    // Decided before the listeners hear: one of them may release this node for good.
    if (!_observed && childrenDirty)
    {
        _subtreeDirty = true;
        updateQuietChanges();
    }
    notifyListeners();
}

void Node::markSubtreeDirty()
{
    if (_subtreeDirty)
        return;
    // Only this node is marked: the nodes below find it when asked for their matrices (they
    // look up their chain once the count moved on), and its refresh rebuilds them all. A
    // change costs the same then whatever hangs below it, and a frame that moves every node
    // of a tree passes over it once to move and once to refresh, never a third time to mark.
    _dirtyBits |= NODE_DIRTY_ALL;
    if (_firstChild)
        ++worldEpoch;
    _subtreeDirty = true;
    updateQuietChanges();
}

void Node::markChildrenDirty() const
{
    for (Node* child = _firstChild; child; child = child->_nextSibling)
        child->_dirtyBits |= NODE_DIRTY_ALL;
    if (_firstChild)
        ++worldEpoch;
}

bool Node::followsParent() const
{
    return _parent && followsThisParent();
}

bool Node::followsThisParent() const
{
    // Most nodes have no collision object, and say so in a bit a refresh reads already: they
    // answer without a look at their out-of-line part.
    if (_neverStatic)
        return true;
    // A body Bullet moves has its pose in world space already.
    return !movedByPhysics();
}

const Matrix& Node::getWorldMatrix() const
{
    if (!isWorldMarked() && _verifiedEpoch == worldEpoch)
        return _world;
    bringWorldUpToDate();
    return _world;
}

void Node::bringWorldUpToDate() const
{
    // The highest marked node on the chain up from here refreshes everything below it, this
    // node included. A static node marks its children instead (its own matrix stays), so the
    // chain is looked at again until nothing on it is marked.
    for (;;)
    {
        const Node* top = nullptr;
        for (const Node* node = this; node; node = node->_parent)
        {
            if (node->isWorldMarked())
                top = node;
        }
        if (!top)
        {
            _verifiedEpoch = worldEpoch;
            return;
        }
        top->clearWorldMark();
        top->clearSubtreeDirty();
        top->_verifiedEpoch = worldEpoch;
        if (top->isStaticNow())
            top->markChildrenDirty();
        else
            top->refreshWorld(top->followsParent() ? &top->_parent->_world : nullptr);
    }
}

void Node::refreshWorld(const Matrix* parentWorld) const
{
    // The local matrix is composed straight into the world matrix, and its cache (if any) left
    // as it is (getMatrix rebuilds it when asked): a refresh of many nodes then reads the parts
    // and writes one matrix each, whether the node moved or only a node above it did.
    if (neverChanged())
    {
        // Parts as made are the identity: nothing to compose or multiply.
        if (parentWorld)
            _world = *parentWorld;
        else
            _world.setIdentity();
    }
    else if (!usesKeptMatrix())
    {
        composeMatrix(_world.m);
        if (parentWorld)
            Matrix::multiply(*parentWorld, _world, &_world);
    }
    else if (parentWorld)
    {
        Matrix::multiply(*parentWorld, keptMatrix(), &_world);
    }
    else
    {
        _world = keptMatrix();
    }
    // Every child follows this matrix, marked or not (a mark above leaves the nodes below
    // unmarked): what getWorldMatrix would do for each, with this node's matrix at hand. A tree
    // made in one go lies in its pool in the order of this walk, which the processor's own
    // prefetching follows; prefetching the next sibling by hand measured no faster.
    const std::uint64_t epoch = worldEpoch;
    for (const Node* child = _firstChild; child; child = child->_nextSibling)
    {
        child->clearWorldMark();
        child->_subtreeDirty = false;
        child->updateQuietChanges();
        child->_verifiedEpoch = epoch;
        if (child->isStaticNow())
            child->markChildrenDirty();
        else
            child->refreshWorld(child->followsThisParent() ? &_world : nullptr);
    }
}

Camera* Node::getActiveCamera() const
{
    Scene* scene = getScene();
    return scene ? scene->getActiveCamera() : nullptr;
}

const Matrix& Node::getViewMatrix() const
{
    Camera* camera = getActiveCamera();
    return camera ? camera->getViewMatrix() : Matrix::identity();
}

const Matrix& Node::getInverseViewMatrix() const
{
    Camera* camera = getActiveCamera();
    return camera ? camera->getInverseViewMatrix() : Matrix::identity();
}

const Matrix& Node::getProjectionMatrix() const
{
    Camera* camera = getActiveCamera();
    return camera ? camera->getProjectionMatrix() : Matrix::identity();
}

const Matrix& Node::getViewProjectionMatrix() const
{
    Camera* camera = getActiveCamera();
    return camera ? camera->getViewProjectionMatrix() : Matrix::identity();
}

const Matrix& Node::getInverseViewProjectionMatrix() const
{
    Camera* camera = getActiveCamera();
    return camera ? camera->getInverseViewProjectionMatrix() : Matrix::identity();
}

const Matrix& Node::getWorldViewMatrix() const
{
    Matrix& result = sharedResult();
    Matrix::multiply(getViewMatrix(), getWorldMatrix(), &result);
    return result;
}

const Matrix& Node::getInverseTransposeWorldViewMatrix() const
{
    Matrix& result = sharedResult();
    Matrix::multiply(getViewMatrix(), getWorldMatrix(), &result);
    result.invert();
    result.transpose();
    return result;
}

const Matrix& Node::getInverseTransposeWorldMatrix() const
{
    Matrix& result = sharedResult();
    result = getWorldMatrix();
    result.invert();
    result.transpose();
    return result;
}

const Matrix& Node::getWorldViewProjectionMatrix() const
{
    Matrix& result = sharedResult();
    Matrix::multiply(getViewProjectionMatrix(), getWorldMatrix(), &result);
    return result;
}

Vector3 Node::getTranslationWorld() const
{
    Vector3 translation;
    getWorldMatrix().getTranslation(&translation);
    return translation;
}

Vector3 Node::getTranslationView() const
{
    Vector3 translation = getTranslationWorld();
    getViewMatrix().transformPoint(&translation);
    return translation;
}

Vector3 Node::getForwardVectorWorld() const
{
    Vector3 vector;
    getWorldMatrix().getForwardVector(&vector);
    return vector;
}

Vector3 Node::getForwardVectorView() const
{
    Vector3 vector = getForwardVectorWorld();
    getViewMatrix().transformVector(&vector);
    return vector;
}

Vector3 Node::getRightVectorWorld() const
{
    Vector3 vector;
    getWorldMatrix().getRightVector(&vector);
    return vector;
}

Vector3 Node::getUpVectorWorld() const
{
    Vector3 vector;
    getWorldMatrix().getUpVector(&vector);
    return vector;
}

Vector3 Node::getActiveCameraTranslationWorld() const
{
    Camera* camera = getActiveCamera();
    Node* cameraNode = camera ? camera->getNode() : nullptr;
    return cameraNode ? cameraNode->getTranslationWorld() : Vector3::zero();
}

Vector3 Node::getActiveCameraTranslationView() const
{
    Camera* camera = getActiveCamera();
    Node* cameraNode = camera ? camera->getNode() : nullptr;
    return cameraNode ? cameraNode->getTranslationView() : Vector3::zero();
}

const BoundingSphere& Node::getBoundingSphere() const
{
    // A refresh of a stale world matrix marks the bounds too.
    const Matrix& world = getWorldMatrix();
    if (!(_dirtyBits & NODE_DIRTY_BOUNDS))
        return _bounds;
    _dirtyBits &= ~NODE_DIRTY_BOUNDS;
    clearSubtreeDirty();

    bool hasContent = false;
    _bounds.set(Vector3::zero(), 0.0f);
    auto add = [this, &hasContent](const BoundingSphere& sphere)
    {
        if (hasContent)
            _bounds.merge(sphere);
        else
            _bounds = sphere;
        hasContent = true;
    };
    for (NodeAttachment::Kind kind : {NodeAttachment::TERRAIN, NodeAttachment::MODEL, NodeAttachment::LIGHT})
    {
        BoundingSphere sphere;
        const NodeAttachment* held = attachment(kind);
        if (held && held->getLocalBounds(&sphere))
            add(sphere);
    }

    if (hasContent)
    {
        if (Node* jointParent = _model ? skinJointParent() : nullptr)
        {
            // A skinned mesh is posed in the space of its skeleton.
            Matrix boundsMatrix;
            Matrix::multiply(world, jointParent->getWorldMatrix(), &boundsMatrix);
            _bounds.transform(boundsMatrix);
        }
        else
        {
            _bounds.transform(world);
        }
    }
    else
    {
        // A node without content is a point at its world position that its children replace.
        _bounds.set(getTranslationWorld(), 0.0f);
    }

    bool empty = !hasContent;
    for (Node* child = _firstChild; child; child = child->_nextSibling)
    {
        const BoundingSphere& childBounds = child->getBoundingSphere();
        if (childBounds.radius == 0.0f)
            continue;
        if (empty)
        {
            _bounds = childBounds;
            empty = false;
        }
        else
        {
            _bounds.merge(childBounds);
        }
    }
    return _bounds;
}

// --- attachments -------------------------------------------------------------------------------

NodeAttachment* Node::attachment(NodeAttachment::Kind kind) const
{
    if (kind == NodeAttachment::MODEL)
        return _model;
    return _extras ? _extras->attachments[kind] : nullptr;
}

NodeAttachment*& Node::attachmentSlot(NodeAttachment::Kind kind)
{
    return kind == NodeAttachment::MODEL ? _model : extras().attachments[kind];
}

void Node::attach(NodeAttachment::Kind kind, NodeAttachment* incoming)
{
    if (attachment(kind) == incoming)
        return;
    NodeAttachment*& slot = attachmentSlot(kind);
    if (slot)
    {
        slot->detachFrom(this);
        slot->attachmentRef()->release();
    }
    // Set before the attachment learns its node: a terrain binding its materials here finds
    // itself through the node.
    slot = incoming;
    if (slot)
    {
        slot->attachmentRef()->addRef();
        slot->attachTo(this);
    }
    // What the node's bounds cover may have come or gone.
    setBoundsDirty();
}

void Node::detachAll()
{
    for (int kind = 0; kind < NodeAttachment::KIND_COUNT; ++kind)
        attach(static_cast<NodeAttachment::Kind>(kind), nullptr);
}

// --- cloning -----------------------------------------------------------------------------------

Node* Node::clone() const
{
    NodeCloneContext context;
    return clone(context);
}

Node* Node::clone(NodeCloneContext& context) const
{
    struct InTree
    {
        NodeCloneContext& context;
        explicit InTree(NodeCloneContext& c) : context(c) { context.enterTree(); }
        ~InTree() { context.leaveTree(); }
    } inTree(context);
    Node* copy = cloneSingleNode(context);
    for (Node* child = _firstChild; child; child = child->_nextSibling)
    {
        Node* childCopy = child->clone(context);
        copy->addChild(childCopy);
        childCopy->release();
    }
    return copy;
}

Node* Node::cloneSingleNode(NodeCloneContext& context) const
{
    Node* copy = Node::create(getId());
    context.registerClonedNode(this, copy);
    cloneInto(copy, context);
    return copy;
}

void Node::cloneInto(Node* target, NodeCloneContext& context) const
{
    Transform::cloneInto(target, context);
    for (int kind = 0; kind < NodeAttachment::KIND_COUNT; ++kind)
    {
        NodeAttachment* original = attachment(static_cast<NodeAttachment::Kind>(kind));
        if (NodeAttachment* copy = original ? original->cloneAttachment(context) : nullptr)
        {
            target->attach(static_cast<NodeAttachment::Kind>(kind), copy);
            copy->attachmentRef()->release();
        }
    }
    target->_world = _world;
    target->_bounds = _bounds;
    target->_dirtyBits |= NODE_DIRTY_ALL;
    if (_extras && !_extras->tags.empty())
        target->extras().tags = _extras->tags;
}

} // namespace tessera
