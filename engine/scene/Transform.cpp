/*
 * Holds a scale, rotation and translation, marks which parts changed in _matrixDirtyBits, and
 * recomposes the local matrix only when it is read. Each setter returns early for a transform that
 * is static now; otherwise it writes the part and calls dirty. dirty notifies listeners and script
 * callbacks at once, or, while notifications are suspended, queues the transform once in a global
 * pending list that the outermost resume delivers. The listener list and the cached matrix live in
 * a block allocated on first use. Animation reads and writes the parts through a table that gives
 * each property's parts and their float offsets.
 */
#include "scene/Transform.h"

#include "animation/AnimationValue.h"
#include "scene/Node.h"
#include "script/ScriptController.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tessera
{

namespace
{

// Nesting depth of suspendTransformChanged calls; notifications are deferred while it is above
// zero.
int suspendCount = 0;
// True only while the outermost resume is delivering queued notifications.
bool resuming = false;

// Sixteen nodes on in their pool.
constexpr std::uintptr_t CHANGES_AHEAD = 16 * Node::slotSize();

// Deliberately never destroyed: transforms held by static objects may outlive any static list.
std::vector<Transform*>& pendingTransforms()
{
    // Transforms waiting for a deferred notification, each at most once (guarded by DIRTY_NOTIFY);
    // a destroyed one leaves a null entry.
    static std::vector<Transform*>* pending = new std::vector<Transform*>();
    return *pending;
}

float blend(float current, float target, float weight)
{
    // Linear step from current towards target: weight 0 keeps current and 1 reaches target;
    // current 2, target 4 and weight 0.25 give 2.5.
    return current + (target - current) * weight;
}

} // namespace

Transform::Transform() = default;

const ScriptEvents& Transform::scriptEvents() const
{
    // The one script event, transformChanged, whose argument is the transform.
    static constexpr ScriptEvent events[] = {{"transformChanged", "<Transform>"}};
    static constexpr ScriptEvents table(events);
    return table;
}

// The delegated constructor gives the default parts, then set replaces all three and marks them
// dirty.
Transform::Transform(const Vector3& scale, const Quaternion& rotation, const Vector3& translation) : Transform()
{
    set(scale, rotation, translation);
}

Transform::Transform(const Vector3& scale, const Matrix& rotation, const Vector3& translation) : Transform()
{
    set(scale, rotation, translation);
}

// Only the three parts are copied, through set; listeners and the cached matrix stay behind, since
// this transform's block starts empty.
Transform::Transform(const Transform& copy) : Transform()
{
    set(copy);
}

Transform::~Transform()
{
    // A transform released while it waits for its deferred notification (a listener may drop
    // a node during the animation update) must not be called at the resume.
    if (_matrixDirtyBits & DIRTY_NOTIFY)
    {
        std::vector<Transform*>& pending = pendingTransforms();
        // Nulled rather than erased, so the index walk in resumeTransformChanged keeps its
        // positions and its count.
        std::replace(pending.begin(), pending.end(), this, static_cast<Transform*>(nullptr));
    }
}

void Transform::suspendTransformChanged()
{
    ++suspendCount;
}

void Transform::resumeTransformChanged()
{
    // A resume without a matching suspend is ignored.
    if (suspendCount == 0)
        return;
    // Only the outermost resume delivers; inner ones just lower the depth.
    if (suspendCount == 1)
    {
        std::vector<Transform*>& pending = pendingTransforms();
        // Walked by index: notifications may queue further transforms (which are not called
        // again in this pass) or release queued ones (whose entries are then null).
        const std::size_t count = pending.size();
        resuming = true;
        for (std::size_t i = 0; i < count; ++i)
        {
            if (Transform* transform = pending[i])
                transform->transformChanged();
        }
        resuming = false;
        // Every entry, those added during the pass included, loses its flag and the list empties,
        // so a later change queues the transform afresh.
        for (Transform* transform : pending)
        {
            if (transform)
                transform->_matrixDirtyBits &= static_cast<unsigned char>(~DIRTY_NOTIFY);
        }
        pending.clear();
    }
    // Lowered after the delivery, so changes that listeners make during it are still queued rather
    // than told at once.
    --suspendCount;
}

bool Transform::isTransformChangedSuspended()
{
    return suspendCount > 0;
}

bool Transform::isResumingTransformChanged()
{
    return resuming;
}

bool Transform::queueForResume()
{
    // Already queued: the flag keeps the transform to one entry however many changes arrive.
    if (_matrixDirtyBits & DIRTY_NOTIFY)
        return false;
    _matrixDirtyBits |= DIRTY_NOTIFY;
    pendingTransforms().push_back(this);
    return true;
}

void Transform::dirty(unsigned char bits)
{
    // Nodes lie in their pools in the order they were made, and a frame that changes many of
    // them (a loaded tree, an animation's channels, a game's list of them) mostly goes through
    // them in that order: the node sixteen slots on is about to change. Asked for now, the line
    // a change reads and writes there is at hand by then; the processor's own prefetching alone
    // leaves trees too big for the cache waiting on memory. A wrong guess costs one line of
    // memory traffic; a prefetch never faults, whatever the address.
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(this) + CHANGES_AHEAD), 1);
    // DIRTY_SINCE_REFRESH is set with every change, whatever bits are passed.
    _matrixDirtyBits |= bits | DIRTY_SINCE_REFRESH;
    // While suspended the transform is queued even when _quietChanges is set, and notified at the
    // resume; otherwise _quietChanges silences the immediate call.
    if (suspendCount > 0)
        queueForResume();
    else if (!_quietChanges)
        transformChanged();
}

const Matrix& Transform::getMatrix() const
{
    // A clean cached matrix is returned as it is; otherwise localMatrix recomposes it, or keeps it
    // for a transform that is static now.
    if (const Matrix* matrix = cachedMatrix(); matrix && !isMatrixDirty())
        return *matrix;
    return localMatrix(isStaticNow());
}

Transform::OutOfLine& Transform::outOfLine() const
{
    // Created on first use, from const methods too; it holds the matrix and the listener list.
    if (!_outOfLine)
        _outOfLine = std::make_unique<OutOfLine>();
    return *_outOfLine;
}

const Matrix& Transform::localMatrix(bool isStatic) const
{
    const unsigned char changed = DIRTY_TRANSLATION | DIRTY_SCALE | DIRTY_ROTATION;
    // Until the first request the matrix is the identity the parts start as; a change since is
    // in the bits, as it would be with the cache there all along.
    OutOfLine& kept = outOfLine();
    kept.hasMatrix = true;
    // Example: a translate sets DIRTY_TRANSLATION; the next read composes the matrix once and
    // clears the bit, and later reads return it untouched.
    if (_matrixDirtyBits & changed)
    {
        // A static transform keeps its matrix; the bits clear all the same.
        if (isStatic)
        {
            // MATRIX_KEPT records that the held matrix was not recomposed for the latest changes.
            _matrixDirtyBits |= MATRIX_KEPT;
        }
        else
        {
            composeMatrix(kept.matrix.m);
            _matrixDirtyBits &= static_cast<unsigned char>(~MATRIX_KEPT);
        }
        _matrixDirtyBits &= static_cast<unsigned char>(~changed);
    }
    return kept.matrix;
}

Vector3 Transform::getForwardVector() const
{
    Vector3 v;
    getMatrix().getForwardVector(&v);
    return v;
}

Vector3 Transform::getBackVector() const
{
    Vector3 v;
    getMatrix().getBackVector(&v);
    return v;
}

Vector3 Transform::getUpVector() const
{
    Vector3 v;
    getMatrix().getUpVector(&v);
    return v;
}

Vector3 Transform::getDownVector() const
{
    Vector3 v;
    getMatrix().getDownVector(&v);
    return v;
}

Vector3 Transform::getLeftVector() const
{
    Vector3 v;
    getMatrix().getLeftVector(&v);
    return v;
}

Vector3 Transform::getRightVector() const
{
    Vector3 v;
    getMatrix().getRightVector(&v);
    return v;
}

void Transform::transformPoint(Vector3* point) const
{
    getMatrix().transformPoint(point);
}

void Transform::transformPoint(const Vector3& point, Vector3* dst) const
{
    getMatrix().transformPoint(point, dst);
}

void Transform::transformVector(Vector3* vector) const
{
    getMatrix().transformVector(vector);
}

void Transform::transformVector(const Vector3& vector, Vector3* dst) const
{
    getMatrix().transformVector(vector, dst);
}

// --- scale -------------------------------------------------------------------------------------

void Transform::scale(float scale)
{
    // Uniform factor on all three axes.
    this->scale(scale, scale, scale);
}

void Transform::scale(float sx, float sy, float sz)
{
    // Multiplies the current scale: scale(2) on a scale of 3 gives 6 on each axis.
    if (isStaticNow())
        return;
    _scale.x *= sx;
    _scale.y *= sy;
    _scale.z *= sz;
    dirty(DIRTY_SCALE);
}

void Transform::scale(const Vector3& scale)
{
    this->scale(scale.x, scale.y, scale.z);
}

void Transform::scaleX(float sx)
{
    // Factors of 1 leave the other axes unchanged.
    scale(sx, 1.0f, 1.0f);
}

void Transform::scaleY(float sy)
{
    scale(1.0f, sy, 1.0f);
}

void Transform::scaleZ(float sz)
{
    scale(1.0f, 1.0f, sz);
}

void Transform::setScale(float scale)
{
    setScale(scale, scale, scale);
}

void Transform::setScale(float sx, float sy, float sz)
{
    if (isStaticNow())
        return;
    // Replaces the scale; the Vector3 overload below does the same without the static test.
    _scale.set(sx, sy, sz);
    dirty(DIRTY_SCALE);
}

void Transform::setScale(const Vector3& scale)
{
    // Physics sets the scale of static bodies through this one; it deliberately skips the test.
    _scale = scale;
    dirty(DIRTY_SCALE);
}

void Transform::setScaleX(float sx)
{
    // The other axes are passed back unchanged, through the setter that checks for static.
    setScale(sx, _scale.y, _scale.z);
}

void Transform::setScaleY(float sy)
{
    setScale(_scale.x, sy, _scale.z);
}

void Transform::setScaleZ(float sz)
{
    setScale(_scale.x, _scale.y, sz);
}

// --- rotation ----------------------------------------------------------------------------------

Quaternion Transform::axisAngle(const Vector3& axis, float angle)
{
    Quaternion q;
    Quaternion::createFromAxisAngle(axis, angle, &q);
    return q;
}

void Transform::rotate(float qx, float qy, float qz, float qw)
{
    rotate(Quaternion(qx, qy, qz, qw));
}

void Transform::rotate(const Quaternion& rotation)
{
    if (isStaticNow())
        return;
    // Multiplied without normalizing, unlike the axis-angle overload below.
    _rotation.multiply(rotation);
    dirty(DIRTY_ROTATION);
}

void Transform::rotate(const Vector3& axis, float angle)
{
    if (isStaticNow())
        return;
    _rotation.multiply(axisAngle(axis, angle));
    // Renormalized so that repeated small rotations keep unit length.
    _rotation.normalize();
    dirty(DIRTY_ROTATION);
}

void Transform::rotate(const Matrix& rotation)
{
    Quaternion q;
    rotation.getRotation(&q);
    rotate(q);
}

void Transform::rotateX(float angle)
{
    rotate(axisAngle(Vector3::unitX(), angle));
}

void Transform::rotateY(float angle)
{
    rotate(axisAngle(Vector3::unitY(), angle));
}

void Transform::rotateZ(float angle)
{
    rotate(axisAngle(Vector3::unitZ(), angle));
}

void Transform::setRotation(const Quaternion& rotation)
{
    // Stored as given, without normalizing.
    if (isStaticNow())
        return;
    _rotation = rotation;
    dirty(DIRTY_ROTATION);
}

void Transform::setRotation(float qx, float qy, float qz, float qw)
{
    setRotation(Quaternion(qx, qy, qz, qw));
}

void Transform::setRotation(const Matrix& rotation)
{
    Quaternion q;
    rotation.getRotation(&q);
    setRotation(q);
}

void Transform::setRotation(const Vector3& axis, float angle)
{
    setRotation(axisAngle(axis, angle));
}

// --- translation -------------------------------------------------------------------------------

void Transform::setTranslation(const Vector3& translation)
{
    setTranslation(translation.x, translation.y, translation.z);
}

void Transform::setTranslation(float tx, float ty, float tz)
{
    if (isStaticNow())
        return;
    _translation.set(tx, ty, tz);
    dirty(DIRTY_TRANSLATION);
}

void Transform::setTranslationX(float tx)
{
    setTranslation(tx, _translation.y, _translation.z);
}

void Transform::setTranslationY(float ty)
{
    setTranslation(_translation.x, ty, _translation.z);
}

void Transform::setTranslationZ(float tz)
{
    setTranslation(_translation.x, _translation.y, tz);
}

void Transform::translate(float tx, float ty, float tz)
{
    // Adds to the current translation, whereas setTranslation replaces it.
    if (isStaticNow())
        return;
    _translation.x += tx;
    _translation.y += ty;
    _translation.z += tz;
    dirty(DIRTY_TRANSLATION);
}

void Transform::translate(const Vector3& translation)
{
    translate(translation.x, translation.y, translation.z);
}

void Transform::translateX(float tx)
{
    translate(tx, 0.0f, 0.0f);
}

void Transform::translateY(float ty)
{
    translate(0.0f, ty, 0.0f);
}

void Transform::translateZ(float tz)
{
    translate(0.0f, 0.0f, tz);
}

void Transform::translateLeft(float amount)
{
    if (isStaticNow())
        return;
    // Normalized so that amount is a distance along the axis, whatever the axis's length in the
    // matrix.
    translate(getLeftVector().normalize() * amount);
}

void Transform::translateUp(float amount)
{
    if (isStaticNow())
        return;
    translate(getUpVector().normalize() * amount);
}

void Transform::translateForward(float amount)
{
    if (isStaticNow())
        return;
    translate(getForwardVector().normalize() * amount);
}

void Transform::translateSmooth(const Vector3& target, float elapsedTime, float responseTime)
{
    if (isStaticNow() || elapsedTime <= 0.0f)
        return;
    // Moves by the fraction elapsed/(elapsed+response) of the remaining distance: elapsed 0.1 and
    // response 0.3 cover a quarter of it, and a response of 0 jumps to the target. A non-positive
    // elapsed time returns first, which also avoids 0/0 when both are zero.
    _translation += (target - _translation) * (elapsedTime / (elapsedTime + responseTime));
    dirty(DIRTY_TRANSLATION);
}

// --- all three ---------------------------------------------------------------------------------

void Transform::set(const Vector3& scale, const Quaternion& rotation, const Vector3& translation)
{
    if (isStaticNow())
        return;
    _scale = scale;
    _rotation = rotation;
    _translation = translation;
    // One dirty call for all three parts, so one notification.
    dirty(DIRTY_TRANSLATION | DIRTY_ROTATION | DIRTY_SCALE);
}

void Transform::set(const Vector3& scale, const Matrix& rotation, const Vector3& translation)
{
    Quaternion q;
    // Only the rotation of the matrix is used.
    rotation.getRotation(&q);
    set(scale, q, translation);
}

void Transform::set(const Vector3& scale, const Vector3& axis, float angle, const Vector3& translation)
{
    set(scale, axisAngle(axis, angle), translation);
}

void Transform::set(const Transform& transform)
{
    set(transform._scale, transform._rotation, transform._translation);
}

void Transform::setIdentity()
{
    set(Vector3::one(), Quaternion::identity(), Vector3::zero());
}

void Transform::cloneInto(Transform* target, NodeCloneContext& context) const
{
    // The parts are written directly, so the target's static rule does not apply; dirty then marks
    // all three and notifies as any change would.
    AnimationTarget::cloneInto(target, context);
    target->_scale = _scale;
    target->_rotation = _rotation;
    target->_translation = _translation;
    target->dirty(DIRTY_TRANSLATION | DIRTY_SCALE | DIRTY_ROTATION);
}

// --- listeners ---------------------------------------------------------------------------------

void Transform::addListener(Listener* listener, intptr_t cookie)
{
    // Duplicates are allowed: each add is a separate entry, counted through observersChanged.
    outOfLine().listeners.push_back({listener, cookie});
    observersChanged(1);
}

void Transform::removeListener(Listener* listener)
{
    if (!_outOfLine)
        return;
    std::vector<TransformListener>& listeners = _outOfLine->listeners;
    // Only the first entry for the listener goes; a listener added twice needs two removes.
    auto found = std::find_if(listeners.begin(), listeners.end(),
                              [listener](const TransformListener& entry) { return entry.listener == listener; });
    if (found != listeners.end())
    {
        listeners.erase(found);
        observersChanged(-1);
    }
}

void Transform::addScriptCallback(const char* eventName, const char* function)
{
    ScriptTarget::addScriptCallback(eventName, function);
    // Only transformChanged callbacks count as observers of this transform.
    if (eventName && std::strcmp(eventName, "transformChanged") == 0)
        observersChanged(1);
}

void Transform::observersChanged(int /*delta*/)
{
}

bool Transform::isStatic() const
{
    return false;
}

void Transform::notifyListeners()
{
    if (_outOfLine)
    {
        // By index: a listener may remove itself or add another while it is told.
        const std::vector<TransformListener>& listeners = _outOfLine->listeners;
        for (std::size_t i = 0; i < listeners.size(); ++i)
        {
            // Copied before the call because a listener that adds another may move the list's
            // storage. The size is read on each round, so listeners added meanwhile are told too.
            const TransformListener entry = listeners[i];
            entry.listener->transformChanged(this, entry.cookie);
        }
    }
    // Every animated node passes here each frame: without a script host there is nothing to
    // look up.
    if (ScriptController::getActive())
        fireScriptEvent<void>("transformChanged", static_cast<void*>(this));
}

void Transform::transformChanged()
{
    notifyListeners();
}

// --- animation ---------------------------------------------------------------------------------

namespace
{
// The parts an animation value may carry, each with its width in floats.
enum class AnimatedPart : unsigned char
{
    NONE,
    SCALE_UNIT,
    SCALE,
    SCALE_X,
    SCALE_Y,
    SCALE_Z,
    ROTATE,
    TRANSLATE,
    TRANSLATE_X,
    TRANSLATE_Y,
    TRANSLATE_Z
};

// Width in floats: 3 for a vector, 4 for a quaternion, 1 for a single axis or the uniform scale, 0
// for an unused slot.
unsigned int partWidth(AnimatedPart part)
{
    switch (part)
    {
    case AnimatedPart::NONE:
        return 0;
    case AnimatedPart::SCALE:
    case AnimatedPart::TRANSLATE:
        return 3;
    case AnimatedPart::ROTATE:
        return 4;
    default:
        return 1;
    }
}

// The one place that says which parts a property holds and in which order they lie in its value;
// the component count, the read and the write all follow it.
struct AnimatedProperty
{
    int id;
    // Up to three parts in value order; slots left out are zero, which is AnimatedPart::NONE, of
    // width 0.
    AnimatedPart parts[3];
};

// Each id appears once; findAnimatedProperty searches it linearly and takes the first match.
const AnimatedProperty animatedProperties[] = {
    {Transform::ANIMATE_SCALE_UNIT, {AnimatedPart::SCALE_UNIT}},
    {Transform::ANIMATE_SCALE, {AnimatedPart::SCALE}},
    {Transform::ANIMATE_SCALE_X, {AnimatedPart::SCALE_X}},
    {Transform::ANIMATE_SCALE_Y, {AnimatedPart::SCALE_Y}},
    {Transform::ANIMATE_SCALE_Z, {AnimatedPart::SCALE_Z}},
    {Transform::ANIMATE_ROTATE, {AnimatedPart::ROTATE}},
    {Transform::ANIMATE_TRANSLATE, {AnimatedPart::TRANSLATE}},
    {Transform::ANIMATE_TRANSLATE_X, {AnimatedPart::TRANSLATE_X}},
    {Transform::ANIMATE_TRANSLATE_Y, {AnimatedPart::TRANSLATE_Y}},
    {Transform::ANIMATE_TRANSLATE_Z, {AnimatedPart::TRANSLATE_Z}},
    {Transform::ANIMATE_ROTATE_TRANSLATE, {AnimatedPart::ROTATE, AnimatedPart::TRANSLATE}},
    {Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, {AnimatedPart::SCALE, AnimatedPart::ROTATE, AnimatedPart::TRANSLATE}},
    {Transform::ANIMATE_SCALE_TRANSLATE, {AnimatedPart::SCALE, AnimatedPart::TRANSLATE}},
    {Transform::ANIMATE_SCALE_ROTATE, {AnimatedPart::SCALE, AnimatedPart::ROTATE}},
};

const AnimatedProperty* findAnimatedProperty(int propertyId)
{
    for (const AnimatedProperty& property : animatedProperties)
        if (property.id == propertyId)
            return &property;
    return nullptr;
}
} // namespace

int Transform::getAnimationPropertyComponentCount(int propertyId) const
{
    const AnimatedProperty* property = findAnimatedProperty(propertyId);
    if (!property)
        return -1;
    // ANIMATE_SCALE_ROTATE_TRANSLATE gives 3 + 4 + 3 = 10 and ANIMATE_TRANSLATE_X gives 1; an id
    // not in the table gives -1.
    unsigned int count = 0;
    for (AnimatedPart part : property->parts)
        count += partWidth(part);
    return static_cast<int>(count);
}

void Transform::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    const AnimatedProperty* property = findAnimatedProperty(propertyId);
    if (!property)
        return;
    // The rotation goes out in x, y, z, w order, the order the write reads it back in.
    const float rotation[4] = {_rotation.x, _rotation.y, _rotation.z, _rotation.w};
    const float scale[3] = {_scale.x, _scale.y, _scale.z};
    const float translation[3] = {_translation.x, _translation.y, _translation.z};
    // Offset of the current part in the value: for ANIMATE_SCALE_ROTATE_TRANSLATE the scale is at
    // 0, the rotation at 3 and the translation at 7.
    unsigned int at = 0;
    for (AnimatedPart part : property->parts)
    {
        switch (part)
        {
        case AnimatedPart::NONE:
            break;
        case AnimatedPart::SCALE_UNIT:
        // The uniform scale is read from the x axis alone.
        case AnimatedPart::SCALE_X:
            value->setFloat(at, _scale.x);
            break;
        case AnimatedPart::SCALE_Y:
            value->setFloat(at, _scale.y);
            break;
        case AnimatedPart::SCALE_Z:
            value->setFloat(at, _scale.z);
            break;
        case AnimatedPart::SCALE:
            value->setFloats(at, scale, 3);
            break;
        case AnimatedPart::ROTATE:
            value->setFloats(at, rotation, 4);
            break;
        case AnimatedPart::TRANSLATE:
            value->setFloats(at, translation, 3);
            break;
        case AnimatedPart::TRANSLATE_X:
            value->setFloat(at, _translation.x);
            break;
        case AnimatedPart::TRANSLATE_Y:
            value->setFloat(at, _translation.y);
            break;
        case AnimatedPart::TRANSLATE_Z:
            value->setFloat(at, _translation.z);
            break;
        }
        // Advanced for every slot, by 0 for NONE, so offsets follow the widths exactly.
        at += partWidth(part);
    }
}

void Transform::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    const AnimatedProperty* property = findAnimatedProperty(propertyId);
    if (!property)
        return;
    // Each part goes through its public setter, so the static rule and notifications apply.
    unsigned int at = 0;
    for (AnimatedPart part : property->parts)
    {
        switch (part)
        {
        case AnimatedPart::NONE:
            break;
        case AnimatedPart::SCALE_UNIT:
            // The uniform scale blends from the x axis and is written to all three axes.
            setScale(blend(_scale.x, value->getFloat(at), blendWeight));
            break;
        case AnimatedPart::SCALE:
            // Each setter here calls dirty once, so a property of three parts may notify three
            // times unless notifications are suspended.
            setScale(blend(_scale.x, value->getFloat(at), blendWeight),
                     blend(_scale.y, value->getFloat(at + 1), blendWeight),
                     blend(_scale.z, value->getFloat(at + 2), blendWeight));
            break;
        case AnimatedPart::SCALE_X:
            setScaleX(blend(_scale.x, value->getFloat(at), blendWeight));
            break;
        case AnimatedPart::SCALE_Y:
            setScaleY(blend(_scale.y, value->getFloat(at), blendWeight));
            break;
        case AnimatedPart::SCALE_Z:
            setScaleZ(blend(_scale.z, value->getFloat(at), blendWeight));
            break;
        case AnimatedPart::ROTATE:
            applyAnimationValueRotation(value, at, blendWeight);
            break;
        case AnimatedPart::TRANSLATE:
            setTranslation(blend(_translation.x, value->getFloat(at), blendWeight),
                           blend(_translation.y, value->getFloat(at + 1), blendWeight),
                           blend(_translation.z, value->getFloat(at + 2), blendWeight));
            break;
        case AnimatedPart::TRANSLATE_X:
            setTranslationX(blend(_translation.x, value->getFloat(at), blendWeight));
            break;
        case AnimatedPart::TRANSLATE_Y:
            setTranslationY(blend(_translation.y, value->getFloat(at), blendWeight));
            break;
        case AnimatedPart::TRANSLATE_Z:
            setTranslationZ(blend(_translation.z, value->getFloat(at), blendWeight));
            break;
        }
        at += partWidth(part);
    }
}

void Transform::applyAnimationValueRotation(AnimationValue* value, unsigned int index, float blendWeight)
{
    if (isStaticNow())
        return;
    // Blends by spherical interpolation from the current rotation towards the value's quaternion
    // at index: weight 0 keeps the rotation and 1 takes the target.
    const Quaternion target(value->getFloat(index), value->getFloat(index + 1), value->getFloat(index + 2),
                            value->getFloat(index + 3));
    Quaternion::slerp(_rotation, target, blendWeight, &_rotation);
    dirty(DIRTY_ROTATION);
}

namespace
{
// A name for each animation property id, matching the ids in the property table above.
const EnumName animationPropertyNames[] = {
    {"ANIMATE_SCALE_UNIT", Transform::ANIMATE_SCALE_UNIT},
    {"ANIMATE_SCALE", Transform::ANIMATE_SCALE},
    {"ANIMATE_SCALE_X", Transform::ANIMATE_SCALE_X},
    {"ANIMATE_SCALE_Y", Transform::ANIMATE_SCALE_Y},
    {"ANIMATE_SCALE_Z", Transform::ANIMATE_SCALE_Z},
    {"ANIMATE_ROTATE", Transform::ANIMATE_ROTATE},
    {"ANIMATE_TRANSLATE", Transform::ANIMATE_TRANSLATE},
    {"ANIMATE_TRANSLATE_X", Transform::ANIMATE_TRANSLATE_X},
    {"ANIMATE_TRANSLATE_Y", Transform::ANIMATE_TRANSLATE_Y},
    {"ANIMATE_TRANSLATE_Z", Transform::ANIMATE_TRANSLATE_Z},
    {"ANIMATE_ROTATE_TRANSLATE", Transform::ANIMATE_ROTATE_TRANSLATE},
    {"ANIMATE_SCALE_ROTATE_TRANSLATE", Transform::ANIMATE_SCALE_ROTATE_TRANSLATE},
    {"ANIMATE_SCALE_TRANSLATE", Transform::ANIMATE_SCALE_TRANSLATE},
    {"ANIMATE_SCALE_ROTATE", Transform::ANIMATE_SCALE_ROTATE},
};
} // namespace

template <>
const EnumTable& enumTable<Transform::AnimationProperty>()
{
    // Built on the first call and shared by every later one.
    static const EnumTable table = makeEnumTable("Transform::AnimationProperty", animationPropertyNames);
    return table;
}

} // namespace tessera
