#pragma once

#include "scene/Transform.h"

namespace tessera
{

class Animation;
class BoundingSphere;
class Node;
class NodeCloneContext;
class Ref;

/**
 * What a node carries in its attachment slots, one of each kind: the one protocol between a
 * node and the cameras, lights, models and the rest that hang on it, whichever layer they
 * belong to. The node hands itself over through setNode and holds the attachment through this
 * interface; everything it does with an attachment of a higher layer goes through here, so
 * the scene never needs that layer's headers.
 *
 * - Attaching: the node takes a reference, then attachTo(node): the attachment follows that
 *   node from now on, even when another node holds it too (the last to take it wins).
 * - Detaching (replaced, set to null, or the node destroyed): detachFrom(node), then the node
 *   releases its reference. The attachment lets go of that node only if it still follows it:
 *   one taken by another node meanwhile stays with that one.
 * - Cloning: a clone of the node gets cloneAttachment's copy, in the order of the kinds; a kind
 *   that answers null is not copied.
 * - Transform changes: an attachment that follows its node's transform listens to the node
 *   (Transform::Listener, cookie 0) while it follows it; setNode moves the listener
 *   (moveTransformListener), so it hears nothing of a node it has left.
 * - The node's bounding sphere covers what getLocalBounds answers, and its animation search
 *   goes through findAnimation.
 */
class NodeAttachment
{
public:
    /** A node's slots, in the order a clone copies them. */
    enum Kind
    {
        CAMERA,
        LIGHT,
        AUDIO_SOURCE,
        MODEL,
        PARTICLE_EMITTER,
        TERRAIN,
        FORM,
        AGENT,
        KIND_COUNT
    };

    /** The node the attachment follows, or null. */
    virtual Node* getNode() const = 0;

protected:
    NodeAttachment() = default;
    // Never destroyed through this interface: attachments are released through their Ref.
    ~NodeAttachment() = default;

    /**
     * The one way an attachment learns its node (null: none): from the node that takes it or
     * lets it go, from a clone placing its copy, or from code that points it at a node itself.
     */
    virtual void setNode(Node* node) = 0;

    /** `node` took this attachment: it follows that node. */
    virtual void attachTo(Node* node);
    /** `node` let this attachment go: it follows no node, unless another node took it since. */
    virtual void detachFrom(Node* node);

    /**
     * A copy for the clone of this attachment's node, with one reference for the caller; the
     * context maps the nodes copied so far to their copies. Null for a kind that is not copied.
     */
    virtual NodeAttachment* cloneAttachment(NodeCloneContext& context);

    /** What the node's bounding sphere must cover, in the node's space; false for nothing. */
    virtual bool getLocalBounds(BoundingSphere* bounds) const;

    /** The first animation with this id (any, for null) among those the attachment carries. */
    virtual Animation* findAnimation(const char* id) const;

    /**
     * For an attachment that follows its node's transform: its listener leaves the node it
     * followed and joins the one it follows now (either may be null).
     */
    static void moveTransformListener(Transform::Listener* listener, Node* from, Node* to);

private:
    friend class Node;

    /** The count of the attachment's references: the node holds one while it is attached. */
    virtual Ref* attachmentRef() = 0;
};

} // namespace tessera
