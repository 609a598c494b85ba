#pragma once

#include "animation/Animation.h"
#include "foundation/EnumTable.h"
#include "math/Curve.h"

#include <vector>

namespace tessera
{

class AnimationValue;
class NodeCloneContext;
class Properties;
struct LoadError;

/**
 * Base of every object whose numbered properties can be animated. A target owns the channels
 * that drive it; an animation lives as long as one of its channels does.
 */
class AnimationTarget
{
    friend class Animation;

public:
    enum TargetType
    {
        SCALAR = 0,
        TRANSFORM = 1
    };

    /** Number of floats of a property, or -1 when the target has no such property. */
    virtual int getAnimationPropertyComponentCount(int propertyId) const = 0;
    virtual void getAnimationPropertyValue(int propertyId, AnimationValue* value) = 0;
    virtual void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) = 0;

    virtual ~AnimationTarget();

    /** The property id of a name as written in animation files, or -1. */
    virtual int getPropertyId(TargetType type, const char* propertyName);

    /** SCALAR unless a subclass says otherwise; a virtual, not a field, to keep each target small. */
    virtual TargetType getTargetType() const { return SCALAR; }

    Animation* createAnimation(const char* id, int propertyId, unsigned int keyCount, const unsigned int* keyTimes,
                               const float* keyValues, Curve::InterpolationType type);
    Animation* createAnimation(const char* id, int propertyId, unsigned int keyCount, const unsigned int* keyTimes,
                               const float* keyValues, const float* keyInValue, const float* keyOutValue,
                               Curve::InterpolationType type);

    /** From an "animation" namespace reached by a Properties URL; null when the file cannot be read. */
    Animation* createAnimation(const char* id, const char* url);

    /**
     * From an "animation" namespace; a missing key, an unknown property or a value that is no
     * number is fatal.
     */
    Animation* createAnimation(const char* id, Properties* animationProperties);

    /**
     * As createAnimation: true with the animation (null after a warning), or false with the
     * report createAnimation would make in `error` (and no animation in `*animation`).
     */
    bool parseAnimation(const char* id, Properties* animationProperties, Animation** animation, LoadError* error);

    Animation* createAnimationFromTo(const char* id, int propertyId, const float* from, const float* to,
                                     Curve::InterpolationType type, unsigned long duration);
    Animation* createAnimationFromBy(const char* id, int propertyId, const float* from, const float* by,
                                     Curve::InterpolationType type, unsigned long duration);

    /** Removes the channel of the animation with this id (the first channel for null). */
    void destroyAnimation(const char* id = nullptr);

    /** The animation of the first channel with this id (the first channel's for null), or null. */
    Animation* getAnimation(const char* id = nullptr) const;

    /**
     * Gives the target a channel like each of this target's, driven by the context's copy of the
     * channel's animation (made and recorded on first need).
     */
    void cloneInto(AnimationTarget* target, NodeCloneContext& context) const;

protected:
    AnimationTarget() = default;

private:
    AnimationTarget(const AnimationTarget&) = delete;
    AnimationTarget& operator=(const AnimationTarget&) = delete;

    bool readAnimation(const char* id, Properties* animationProperties, Animation** animation, LoadError* error);
    Animation* createAnimationChecked(const char* id, int propertyId, unsigned int keyCount,
                                      const unsigned int* keyTimes, const float* keyValues, const float* keyIn,
                                      const float* keyOut, Curve::InterpolationType type);
    /** The property's component count when it exists and both arrays are given; else 0, warned. */
    int checkedComponentCount(int propertyId, const float* first, const float* second) const;
    void convertByValues(int propertyId, unsigned int componentCount, const float* from, const float* by,
                         float* to) const;

    // Made with the first channel: most targets (every scene node) never have one, and then this
    // pointer is all the state they carry here.
    std::vector<Animation::Channel*>* _animationChannels = nullptr;
};

/** Script names of the target types. */
template <>
const EnumTable& enumTable<AnimationTarget::TargetType>();

} // namespace tessera
