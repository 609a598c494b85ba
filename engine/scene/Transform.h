#pragma once

#include "animation/AnimationTarget.h"
#include "foundation/EnumTable.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "script/ScriptTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessera
{

class NodeCloneContext;

/**
 * Scale, rotation and translation of a scene node. The matrix is rebuilt lazily; listeners hear
 * of every change, or once per transform at the end of a suspended section.
 */
class Transform : public AnimationTarget, public ScriptTarget
{
public:
    enum AnimationProperty
    {
        ANIMATE_SCALE_UNIT = 0,
        ANIMATE_SCALE = 1,
        ANIMATE_SCALE_X = 2,
        ANIMATE_SCALE_Y = 3,
        ANIMATE_SCALE_Z = 4,
        ANIMATE_ROTATE = 8,
        ANIMATE_TRANSLATE = 9,
        ANIMATE_TRANSLATE_X = 10,
        ANIMATE_TRANSLATE_Y = 11,
        ANIMATE_TRANSLATE_Z = 12,
        ANIMATE_ROTATE_TRANSLATE = 16,
        ANIMATE_SCALE_ROTATE_TRANSLATE = 17,
        ANIMATE_SCALE_TRANSLATE = 18,
        ANIMATE_SCALE_ROTATE = 19
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void transformChanged(Transform* transform, intptr_t cookie) = 0;
    };

    Transform();
    Transform(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
    Transform(const Vector3& scale, const Matrix& rotation, const Vector3& translation);
    Transform(const Transform& copy);
    ~Transform() override;

    TargetType getTargetType() const override { return TRANSFORM; }

    /** Holds back notifications until the matching outermost resume. Calls nest. */
    static void suspendTransformChanged();
    static void resumeTransformChanged();
    static bool isTransformChangedSuspended();

    const Matrix& getMatrix() const;

    const Vector3& getScale() const { return _scale; }
    void getScale(Vector3* scale) const { *scale = _scale; }
    float getScaleX() const { return _scale.x; }
    float getScaleY() const { return _scale.y; }
    float getScaleZ() const { return _scale.z; }
    const Quaternion& getRotation() const { return _rotation; }
    void getRotation(Quaternion* rotation) const { *rotation = _rotation; }
    const Vector3& getTranslation() const { return _translation; }
    void getTranslation(Vector3* translation) const { *translation = _translation; }
    float getTranslationX() const { return _translation.x; }
    float getTranslationY() const { return _translation.y; }
    float getTranslationZ() const { return _translation.z; }

    // Axis vectors of the local matrix; not normalised.
    Vector3 getForwardVector() const;
    Vector3 getBackVector() const;
    Vector3 getUpVector() const;
    Vector3 getDownVector() const;
    Vector3 getLeftVector() const;
    Vector3 getRightVector() const;

    void transformPoint(Vector3* point) const;
    void transformPoint(const Vector3& point, Vector3* dst) const;
    void transformVector(Vector3* vector) const;
    void transformVector(const Vector3& vector, Vector3* dst) const;

    void scale(float scale);
    void scale(float sx, float sy, float sz);
    void scale(const Vector3& scale);
    void scaleX(float sx);
    void scaleY(float sy);
    void scaleZ(float sz);
    void setScale(float scale);
    void setScale(float sx, float sy, float sz);
    /** Applies even to a static transform. */
    void setScale(const Vector3& scale);
    void setScaleX(float sx);
    void setScaleY(float sy);
    void setScaleZ(float sz);

    void rotate(float qx, float qy, float qz, float qw);
    void rotate(const Quaternion& rotation);
    void rotate(const Vector3& axis, float angle);
    void rotate(const Matrix& rotation);
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    void setRotation(const Quaternion& rotation);
    void setRotation(float qx, float qy, float qz, float qw);
    void setRotation(const Matrix& rotation);
    void setRotation(const Vector3& axis, float angle);

    void setTranslation(const Vector3& translation);
    void setTranslation(float tx, float ty, float tz);
    void setTranslationX(float tx);
    void setTranslationY(float ty);
    void setTranslationZ(float tz);
    void translate(float tx, float ty, float tz);
    void translate(const Vector3& translation);
    void translateX(float tx);
    void translateY(float ty);
    void translateZ(float tz);
    void translateLeft(float amount);
    void translateUp(float amount);
    void translateForward(float amount);
    /** Moves towards the target by elapsedTime / (elapsedTime + responseTime) of the way. */
    void translateSmooth(const Vector3& target, float elapsedTime, float responseTime);

    void set(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
    void set(const Vector3& scale, const Matrix& rotation, const Vector3& translation);
    void set(const Vector3& scale, const Vector3& axis, float angle, const Vector3& translation);
    void set(const Transform& transform);
    void setIdentity();

    void addListener(Listener* listener, intptr_t cookie = 0);
    void removeListener(Listener* listener);

    /** A callback of the "transformChanged" event also counts as an observer of changes. */
    void addScriptCallback(const char* eventName, const char* function) override;

    /** True when physics owns this transform; mutators then do nothing. */
    virtual bool isStatic() const;

    int getAnimationPropertyComponentCount(int propertyId) const override;
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

    /** Gives the target copies of this transform's animation channels and its values. */
    void cloneInto(Transform* target, NodeCloneContext& context) const;

protected:
    enum DirtyBits : unsigned char
    {
        DIRTY_TRANSLATION = 0x01,
        DIRTY_SCALE = 0x02,
        DIRTY_ROTATION = 0x04,
        DIRTY_NOTIFY = 0x08,
        // Set by every change, cleared only by a subclass that caches what follows from the
        // parts (a node, when it refreshes its world matrix): it may then let changes pass
        // over quietly and still see that they happened.
        DIRTY_SINCE_REFRESH = 0x10,
        // Not a change: set while the cached local matrix is one a static transform kept as its
        // parts changed, so that the matrix differs from what the parts compose.
        MATRIX_KEPT = 0x20
    };

    struct TransformListener
    {
        Listener* listener;
        intptr_t cookie;
    };

    void dirty(unsigned char bits);

    /** getMatrix for a caller that has asked isStatic() already; makes the cache on first use. */
    const Matrix& localMatrix(bool isStatic) const;
    /**
     * Whether the local matrix must be read from the cache rather than composed from the parts
     * (which compose the same matrix otherwise, without a read of the cache's memory).
     */
    bool usesKeptMatrix() const
    {
        return (_matrixDirtyBits & (MATRIX_KEPT | DIRTY_TRANSLATION | DIRTY_SCALE | DIRTY_ROTATION)) == MATRIX_KEPT;
    }
    const Matrix& keptMatrix() const { return _outOfLine->matrix; }
    /**
     * Whether the parts are still the identity they start as: nothing changed them (a change
     * leaves its bits until the cache is made, which only a request for the matrix does).
     */
    bool neverChanged() const { return !cachedMatrix() && !isMatrixDirty(); }
    bool isDirty(unsigned char bits) const { return (_matrixDirtyBits & bits) == bits; }
    bool isMatrixDirty() const { return (_matrixDirtyBits & (DIRTY_TRANSLATION | DIRTY_SCALE | DIRTY_ROTATION)) != 0; }

    /** The local matrix of the current parts into 16 floats, column-major; the cache is left alone. */
    void composeMatrix(float* m) const;

    /** isStatic(), without the call for a transform that has said it cannot be static now. */
    bool isStaticNow() const { return !_neverStatic && isStatic(); }

    /** Tells listeners (and, for nodes, children) that the transform changed. */
    virtual void transformChanged();

    /** Tells the listeners, then the script callbacks of "transformChanged". */
    void notifyListeners();

    /**
     * Called when observers of this transform's changes come (a positive count) or go: a
     * listener, or a script callback of "transformChanged" (which counts for good, since its
     * removal cannot be told apart from a removal of nothing). Nodes keep the count per subtree.
     */
    virtual void observersChanged(int delta);

    /** Queues this transform for the outermost resume; false when it already waits there. */
    bool queueForResume();

    /**
     * True while the outermost resume tells the queued transforms; what they queue then is
     * not told again.
     */
    static bool isResumingTransformChanged();

    /** What few transforms have, out of line: made on first use. */
    struct OutOfLine
    {
        /**
         * The local matrix, made on the first request for it: a world refresh composes the
         * parts itself, so a node that is only moved and drawn never needs one. A static
         * transform keeps it while its parts change.
         */
        Matrix matrix;
        bool hasMatrix = false;
        std::vector<TransformListener> listeners;
    };
    OutOfLine& outOfLine() const;
    const Matrix* cachedMatrix() const { return _outOfLine && _outOfLine->hasMatrix ? &_outOfLine->matrix : nullptr; }

    // A change reads and writes the rotation (or translation) and the three bytes after it
    // alone: after the bases' 32 bytes they fill the rest of a node's first cache line, so
    // that turning many nodes touches one line of each. The scale and the out-of-line pointer,
    // which only a refresh reads, open the next line, where a node keeps its links.
    Quaternion _rotation;
    Vector3 _translation;
    mutable unsigned char _matrixDirtyBits = 0;
    /**
     * Set by a subclass while telling this transform of a change would reach nobody and change
     * nothing that DIRTY_SINCE_REFRESH does not record (a node without observers that is
     * marked already or has no children): dirty() then skips the call. Cleared by it as soon
     * as that stops being true.
     */
    mutable bool _quietChanges = false;
    /** Set by a subclass while its isStatic() answers false whatever happens (a node without a collision object). */
    bool _neverStatic = false;
    Vector3 _scale{1.0f, 1.0f, 1.0f};
    mutable std::unique_ptr<OutOfLine> _outOfLine;

private:
    /** The events the class announces to scripts. */
    const ScriptEvents& scriptEvents() const override;

    Transform& operator=(const Transform&) = delete;

    void applyAnimationValueRotation(AnimationValue* value, unsigned int index, float blendWeight);
    static Quaternion axisAngle(const Vector3& axis, float angle);
};

// Inline: every refresh of a world matrix below a change composes the local matrix first.
inline void Transform::composeMatrix(float* m) const
{
    // Translation x rotation x scale written out term by term (an identity part contributes
    // nothing): the rotation's columns scaled, the translation beside them.
    const Quaternion& q = _rotation;
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;
    m[0] = (1.0f - yy2 - zz2) * _scale.x;
    m[1] = (xy2 + wz2) * _scale.x;
    m[2] = (xz2 - wy2) * _scale.x;
    m[3] = 0.0f;
    m[4] = (xy2 - wz2) * _scale.y;
    m[5] = (1.0f - xx2 - zz2) * _scale.y;
    m[6] = (yz2 + wx2) * _scale.y;
    m[7] = 0.0f;
    m[8] = (xz2 + wy2) * _scale.z;
    m[9] = (yz2 - wx2) * _scale.z;
    m[10] = (1.0f - xx2 - yy2) * _scale.z;
    m[11] = 0.0f;
    m[12] = _translation.x;
    m[13] = _translation.y;
    m[14] = _translation.z;
    m[15] = 1.0f;
}

/** Script names of the transform's animated properties. */
template <>
const EnumTable& enumTable<Transform::AnimationProperty>();

} // namespace tessera
