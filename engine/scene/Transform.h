#pragma once

#include "animation/AnimationTarget.h"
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
        DIRTY_NOTIFY = 0x08
    };

    struct TransformListener
    {
        Listener* listener;
        intptr_t cookie;
    };

    void dirty(unsigned char bits);
    bool isDirty(unsigned char bits) const { return (_matrixDirtyBits & bits) == bits; }

    /** Tells listeners (and, for nodes, children) that the transform changed. */
    virtual void transformChanged();

    /** Tells the listeners, then the script callbacks of "transformChanged". */
    void notifyListeners();

    /** Queues this transform for the outermost resume; false when it already waits there. */
    bool queueForResume();

    Vector3 _scale{1.0f, 1.0f, 1.0f};
    Quaternion _rotation;
    Vector3 _translation;
    mutable Matrix _matrix;
    mutable unsigned char _matrixDirtyBits = 0;
    std::unique_ptr<std::vector<TransformListener>> _listeners;

private:
    Transform& operator=(const Transform&) = delete;

    void applyAnimationValueRotation(AnimationValue* value, unsigned int index, float blendWeight);
    static Quaternion axisAngle(const Vector3& axis, float angle);
};

} // namespace tessera
