/*
 * Creates animations on a target from key arrays, from a start and an end or offset value, or from
 * a properties file, and keeps the target's channels in a list that is allocated only while it
 * holds a channel. Every creation path ends in createAnimationChecked, which checks the property
 * and key limits before the new Animation makes a channel; that channel then holds the animation's
 * only reference. File input goes through readAnimation, wrapped by parseAnimation and
 * loadOrReport, where refusals become LoadError values. destroyAnimation, the destructor and
 * cloneInto edit the channel list, and the list is deleted when it empties.
 */
#include "animation/AnimationTarget.h"

#include "animation/AnimationClip.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "scene/NodeCloneContext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessera
{

namespace
{

// The source name given with every warning and load error in this file.
const char* const CREATE_ANIMATION = "tessera::AnimationTarget::createAnimation";

// The format attribute lets the compiler check the arguments of each refuse call against its
// printf-style format.
bool refuse(LoadError* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Records the formatted message in `*error` and always returns false, so a read can end with
// `return refuse(...)`.
bool refuse(LoadError* error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    *error = LoadError::make(CREATE_ANIMATION, format, args);
    va_end(args);
    return false;
}

/**
 * The space-separated lists of animation files: split at each single space, an empty piece
 * reads as 0, and a list shorter than asked for starts again at its first piece.
 */
class KeyList
{
public:
    // Each space or the terminator closes a piece, so "1  2" gives "1", "" and "2", and an empty
    // text gives one empty piece; the list is never empty, which keeps the modulo in piece from
    // dividing by zero.
    explicit KeyList(const char* text)
    {
        const char* start = text;
        for (const char* p = text;; ++p)
        {
            if (*p == ' ' || *p == '\0')
            {
                _pieces.emplace_back(start, p);
                if (*p == '\0')
                    break;
                start = p + 1;
            }
        }
    }

    std::size_t size() const { return _pieces.size(); }

    // The index wraps: with the pieces "0 500", index 3 reads "500".
    const char* piece(std::size_t index) const { return _pieces[index % _pieces.size()].c_str(); }

    // Key times are in C notation: decimal, 0x hexadecimal or leading-0 octal.
    unsigned int time(std::size_t index) const
    {
        // strtoul with base 0 reads "010" as 8 and "0x10" as 16; text that is no number gives 0.
        return static_cast<unsigned int>(std::strtoul(piece(index), nullptr, 0));
    }

    // An empty piece, or text that is no number, gives 0.
    float value(std::size_t index) const { return std::strtof(piece(index), nullptr); }

    std::vector<float> values(std::size_t count) const
    {
        std::vector<float> result(count);
        for (std::size_t i = 0; i < count; ++i)
            result[i] = value(i);
        return result;
    }

private:
    std::vector<std::string> _pieces;
};

// A quaternion product with `by` on the left, so that `by` rotates after `from`.
void multiplyRotation(const float* from, const float* by, float* to)
{
    const float fx = from[0], fy = from[1], fz = from[2], fw = from[3];
    const float bx = by[0], by_ = by[1], bz = by[2], bw = by[3];
    to[0] = bw * fx + bx * fw + by_ * fz - bz * fy;
    to[1] = bw * fy - bx * fz + by_ * fw + bz * fx;
    to[2] = bw * fz + bx * fy - by_ * fx + bz * fw;
    to[3] = bw * fw - bx * fx - by_ * fy - bz * fz;
}

// Works on the half-open range [begin, end), element by element.
void multiplyRange(const float* from, const float* by, float* to, unsigned int begin, unsigned int end)
{
    for (unsigned int i = begin; i < end; ++i)
        to[i] = from[i] * by[i];
}

void addRange(const float* from, const float* by, float* to, unsigned int begin, unsigned int end)
{
    for (unsigned int i = begin; i < end; ++i)
        to[i] = from[i] + by[i];
}

} // namespace

// The member is cleared before the channels go, so the list being walked is no longer reachable
// through this target.
AnimationTarget::~AnimationTarget()
{
    if (!_animationChannels)
        return;
    // Deleting a channel can delete its animation, which never reaches back into this list.
    std::vector<Animation::Channel*>* channels = _animationChannels;
    _animationChannels = nullptr;
    for (Animation::Channel* channel : *channels)
    {
        // Each channel is detached from its animation before it is deleted.
        channel->_animation->removeChannel(channel);
        delete channel;
    }
    delete channels;
}

// A null name or a name not listed for this target type gives -1; the same id can mean different
// properties for different types, and ANIMATE_UNIFORM exists only for SCALAR.
int AnimationTarget::getPropertyId(TargetType type, const char* propertyName)
{
    if (!propertyName)
        return -1;
    struct Entry
    {
        TargetType type;
        const char* name;
        int id;
    };
    static const Entry entries[] = {
        {TRANSFORM, "ANIMATE_SCALE", 1},
        {TRANSFORM, "ANIMATE_SCALE_X", 2},
        {TRANSFORM, "ANIMATE_SCALE_Y", 3},
        {TRANSFORM, "ANIMATE_SCALE_Z", 4},
        {TRANSFORM, "ANIMATE_ROTATE", 8},
        {TRANSFORM, "ANIMATE_TRANSLATE", 9},
        {TRANSFORM, "ANIMATE_TRANSLATE_X", 10},
        {TRANSFORM, "ANIMATE_TRANSLATE_Y", 11},
        {TRANSFORM, "ANIMATE_TRANSLATE_Z", 12},
        {TRANSFORM, "ANIMATE_ROTATE_TRANSLATE", 16},
        {TRANSFORM, "ANIMATE_SCALE_ROTATE_TRANSLATE", 17},
        {SCALAR, "ANIMATE_UNIFORM", 1},
    };
    for (const Entry& entry : entries)
    {
        if (entry.type == type && std::strcmp(entry.name, propertyName) == 0)
            return entry.id;
    }
    return -1;
}

Animation* AnimationTarget::createAnimation(const char* id, int propertyId, unsigned int keyCount,
                                            const unsigned int* keyTimes, const float* keyValues,
                                            Curve::InterpolationType type)
{
    return createAnimationChecked(id, propertyId, keyCount, keyTimes, keyValues, nullptr, nullptr, type);
}

Animation* AnimationTarget::createAnimation(const char* id, int propertyId, unsigned int keyCount,
                                            const unsigned int* keyTimes, const float* keyValues,
                                            const float* keyInValue, const float* keyOutValue,
                                            Curve::InterpolationType type)
{
    return createAnimationChecked(id, propertyId, keyCount, keyTimes, keyValues, keyInValue, keyOutValue, type);
}

Animation* AnimationTarget::createAnimationChecked(const char* id, int propertyId, unsigned int keyCount,
                                                   const unsigned int* keyTimes, const float* keyValues,
                                                   const float* keyIn, const float* keyOut,
                                                   Curve::InterpolationType type)
{
    // A count of zero or less means this target cannot animate the property.
    if (getAnimationPropertyComponentCount(propertyId) <= 0)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_ANIMATION, "Property ID %d is invalid for this target.", propertyId);
        return nullptr;
    }
    if (keyCount == 0 || !keyTimes || !keyValues)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_ANIMATION,
                       "An animation needs at least one key with a time and a value.");
        return nullptr;
    }
    const unsigned int componentCount = static_cast<unsigned int>(getAnimationPropertyComponentCount(propertyId));
    // The limit is tested by division so that keyCount times componentCount is never computed and
    // cannot overflow; with 10 components, keyCount may be at most MAX_VALUE_COUNT / 10, rounded
    // down.
    if (keyCount > Curve::MAX_POINT_COUNT || componentCount > Curve::MAX_VALUE_COUNT / keyCount)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_ANIMATION,
                       "Animation '%s' has %u keys of %u components; at most %u keys and %u values are taken.",
                       id ? id : "", keyCount, componentCount, Curve::MAX_POINT_COUNT, Curve::MAX_VALUE_COUNT);
        return nullptr;
    }
    // Equal times (steps), falling times and a zero duration are taken as they come; only keys
    // between the first and the last of a zero duration cannot be placed (a division by zero).
    if (keyCount > 2 && keyTimes[keyCount - 1] == keyTimes[0])
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_ANIMATION,
                       "The key times of animation '%s' span no time, so its %u inner keys cannot be placed.",
                       id ? id : "", keyCount - 2);
        return nullptr;
    }
    // The new animation begins with one reference, its maker's, which is handed over to the
    // channel below.
    Animation* animation = new Animation(id);
    const Animation::Channel* channel =
        animation->createChannel(this, propertyId, keyCount, keyTimes, keyValues, keyIn, keyOut, type);
    // The channel holds the animation; the maker's reference is not needed (without a channel
    // this release deletes it).
    animation->release();
    // Without a channel the release above has already deleted the animation, so nothing of it is
    // returned.
    return channel ? animation : nullptr;
}

// When the file's top namespace has no name, the animation is read from the first namespace nested
// in it.
Animation* AnimationTarget::createAnimation(const char* id, const char* url)
{
    Properties* properties = Properties::create(url);
    if (!properties)
        return nullptr;
    Properties* animationProperties = properties;
    if (std::strlen(properties->getNamespace()) == 0)
        animationProperties = properties->getNextNamespace();
    Animation* animation = animationProperties ? createAnimation(id, animationProperties) : nullptr;
    // The loaded properties are deleted before returning, whether or not an animation was made.
    delete properties;
    return animation;
}

Animation* AnimationTarget::createAnimation(const char* id, Properties* animationProperties)
{
    // The lambda adapts parseAnimation to the out-pointer and error form that loadOrReport calls.
    return loadOrReport<Animation>([&](Animation** animation, LoadError* error)
                                   { return parseAnimation(id, animationProperties, animation, error); });
}

bool AnimationTarget::parseAnimation(const char* id, Properties* animationProperties, Animation** animation,
                                     LoadError* error)
{
    // A value that is no number is the read's refusal; an animation already made stays the
    // target's, as a refused read of its clips leaves it.
    if (parseRefusing(error, [&](LoadError* e) { return readAnimation(id, animationProperties, animation, e); }))
        return true;
    *animation = nullptr;
    return false;
}

// Attributes are checked in a fixed order, and the first one missing or invalid decides the
// refusal message; `*animation` stays null on every refusal.
bool AnimationTarget::readAnimation(const char* id, Properties* animationProperties, Animation** animation,
                                    LoadError* error)
{
    *animation = nullptr;
    if (!animationProperties || std::strcmp(animationProperties->getNamespace(), "animation") != 0)
        return refuse(error, "Invalid animation namespace '%s'.",
                      animationProperties ? animationProperties->getNamespace() : "");

    const char* propertyName = animationProperties->getString("property");
    if (!propertyName)
        return refuse(error, "Attribute 'property' must be specified for an animation.");
    const int propertyId = getPropertyId(getTargetType(), propertyName);
    if (propertyId == -1)
        return refuse(error, "Property ID is invalid.");

    // A keyCount of 0 is taken as the attribute being absent.
    const int keyCount = animationProperties->getInt("keyCount");
    if (keyCount == 0)
        return refuse(error, "Attribute 'keyCount' must be specified for an animation.");
    const char* keyTimesText = animationProperties->getString("keyTimes");
    if (!keyTimesText)
        return refuse(error, "Attribute 'keyTimes' must be specified for an animation.");
    const char* keyValuesText = animationProperties->getString("keyValues");
    if (!keyValuesText)
        return refuse(error, "Attribute 'keyValues' must be specified for an animation.");
    const char* curveName = animationProperties->getString("curve");
    if (!curveName)
        return refuse(error, "Attribute 'curve' must be specified for an animation.");

    // The key count sizes every buffer below, so it is capped before anything is allocated; a
    // count above the listed times reads the list again from its start.
    const int componentCount = getAnimationPropertyComponentCount(propertyId);
    // The negative check runs before the unsigned casts, so a count of -1 cannot wrap to a large
    // size. This path returns true with no animation: it is logged as a warning, not recorded as a
    // load error.
    if (keyCount < 0 || componentCount <= 0 || static_cast<unsigned int>(keyCount) > Curve::MAX_POINT_COUNT ||
        static_cast<unsigned int>(componentCount) > Curve::MAX_VALUE_COUNT / static_cast<unsigned int>(keyCount))
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_ANIMATION,
                       "Animation '%s' has a key count of %d; from 1 to %u keys and at most %u values are read.",
                       id ? id : "", keyCount, Curve::MAX_POINT_COUNT, Curve::MAX_VALUE_COUNT);
        return true;
    }
    const KeyList timeList(keyTimesText);
    // With keyCount 4 and keyTimes "0 1000", the times read 0, 1000, 0 and 1000.
    std::vector<unsigned int> keyTimes(keyCount);
    for (int i = 0; i < keyCount; ++i)
        keyTimes[i] = timeList.time(i);
    // Cannot overflow, because the check above bounds keyCount times componentCount by
    // MAX_VALUE_COUNT.
    const std::size_t valueCount = static_cast<std::size_t>(keyCount) * componentCount;
    const std::vector<float> keyValues = KeyList(keyValuesText).values(valueCount);

    const char* keyInText = animationProperties->getString("keyIn");
    const char* keyOutText = animationProperties->getString("keyOut");
    std::vector<float> keyIn, keyOut;
    // Tangents are used only when keyIn and keyOut are both given; either one alone is ignored.
    if (keyInText && keyOutText)
    {
        keyIn = KeyList(keyInText).values(valueCount);
        keyOut = KeyList(keyOutText).values(valueCount);
    }
    const auto type = static_cast<Curve::InterpolationType>(Curve::getInterpolationType(curveName));
    Animation* created =
        createAnimationChecked(id, propertyId, static_cast<unsigned int>(keyCount), keyTimes.data(), keyValues.data(),
                               keyIn.empty() ? nullptr : keyIn.data(), keyOut.empty() ? nullptr : keyOut.data(), type);
    // createAnimationChecked has already logged why; the read still succeeds, with no animation.
    if (!created)
        return true;

    // The repeat count goes to the animation's own clip, before any named clips are made.
    if (const char* repeat = animationProperties->getString("repeatCount"))
        created->getClip()->setRepeatCount(Animation::readRepeatCount(repeat));

    // Rewinding makes getNextNamespace start from the first nested namespace; only that one
    // decides whether clips are read.
    animationProperties->rewind();
    Properties* child = animationProperties->getNextNamespace();
    if (child && std::strcmp(child->getNamespace(), "clip") == 0)
    {
        const int frameCount = animationProperties->getInt("frameCount");
        // The animation stays the target's, as a refused read of its clips leaves it.
        if (frameCount <= 0)
            return refuse(error, "Frame count must be greater than zero for a clip.");
        created->createClips(animationProperties, static_cast<unsigned int>(frameCount));
    }
    // A second rewind leaves the properties at their start for the caller.
    animationProperties->rewind();
    *animation = created;
    return true;
}

// Returns 0 both for a property this target cannot animate and for a null array, with the same
// warning in both cases.
int AnimationTarget::checkedComponentCount(int propertyId, const float* first, const float* second) const
{
    const int componentCount = getAnimationPropertyComponentCount(propertyId);
    if (componentCount > 0 && first && second)
        return componentCount;
    Logger::report(Logger::LEVEL_WARN, CREATE_ANIMATION, "Property ID %d is invalid for this target.", propertyId);
    return 0;
}

Animation* AnimationTarget::createAnimationFromTo(const char* id, int propertyId, const float* from, const float* to,
                                                  Curve::InterpolationType type, unsigned long duration)
{
    const int componentCount = checkedComponentCount(propertyId, from, to);
    if (componentCount == 0)
        return nullptr;
    // Two keys, at times 0 and duration: the `from` components first, then the `to` components.
    std::vector<float> keyValues(from, from + componentCount);
    keyValues.insert(keyValues.end(), to, to + componentCount);
    const unsigned int keyTimes[2] = {0, static_cast<unsigned int>(duration)};
    return createAnimationChecked(id, propertyId, 2, keyTimes, keyValues.data(), nullptr, nullptr, type);
}

Animation* AnimationTarget::createAnimationFromBy(const char* id, int propertyId, const float* from, const float* by,
                                                  Curve::InterpolationType type, unsigned long duration)
{
    const int componentCount = checkedComponentCount(propertyId, from, by);
    if (componentCount == 0)
        return nullptr;
    // The end values are derived from the offset by the property's own rule, then passed on as an
    // ordinary from-to animation.
    std::vector<float> to(componentCount);
    convertByValues(propertyId, static_cast<unsigned int>(componentCount), from, by, to.data());
    return createAnimationFromTo(id, propertyId, from, to.data(), type, duration);
}

void AnimationTarget::convertByValues(int propertyId, unsigned int componentCount, const float* from, const float* by,
                                      float* to) const
{
    // For a scalar target, every component is added, whatever the property id.
    if (getTargetType() == SCALAR)
    {
        addRange(from, by, to, 0, componentCount);
        return;
    }
    switch (propertyId)
    {
    // Scale multiplies: a scale of 2 by 3 ends at 6, whereas a translation of 2 by 3 ends at 5.
    case 0: // scale: unit, all axes, one axis
    case 1:
    case 2:
    case 3:
    case 4:
        multiplyRange(from, by, to, 0, componentCount);
        break;
    case 8: // rotation
        multiplyRotation(from, by, to);
        break;
    case 9: // translation: all axes, one axis
    case 10:
    case 11:
    case 12:
        addRange(from, by, to, 0, componentCount);
        break;
    // Rotation is in components 0 to 3 and translation in 4 to 6.
    case 16: // rotation, translation
        multiplyRotation(from, by, to);
        addRange(from, by, to, 4, 7);
        break;
    // Scale is in components 0 to 2, rotation in 3 to 6 and translation in 7 to 9.
    case 17: // scale, rotation, translation
        multiplyRange(from, by, to, 0, 3);
        multiplyRotation(from + 3, by + 3, to + 3);
        addRange(from, by, to, 7, 10);
        break;
    default:
        // For any other id, the offset is used as the end value unchanged.
        std::copy(by, by + componentCount, to);
        break;
    }
}

// Removes only the first channel whose animation matches; a null id matches the first channel of
// all.
void AnimationTarget::destroyAnimation(const char* id)
{
    if (!_animationChannels)
        return;
    for (auto it = _animationChannels->begin(); it != _animationChannels->end(); ++it)
    {
        Animation::Channel* channel = *it;
        if (!id || channel->_animation->_id == id)
        {
            // The loop returns right after this erase, so the invalidated iterator is never used
            // again.
            _animationChannels->erase(it);
            if (_animationChannels->empty())
            {
                delete _animationChannels;
                _animationChannels = nullptr;
            }
            // The channel is detached and deleted after the list is updated, whatever that
            // detaching goes on to delete.
            channel->_animation->removeChannel(channel);
            delete channel;
            return;
        }
    }
}

Animation* AnimationTarget::getAnimation(const char* id) const
{
    if (!_animationChannels)
        return nullptr;
    for (Animation::Channel* channel : *_animationChannels)
    {
        // A null id returns the animation of the first channel.
        if (!id || channel->_animation->_id == id)
            return channel->_animation;
    }
    return nullptr;
}

// The context maps each original animation to its copy, so channels of one animation spread over
// several cloned nodes share one copy: the first channel clones the whole animation, and later
// ones add their channel to it.
void AnimationTarget::cloneInto(AnimationTarget* target, NodeCloneContext& context) const
{
    if (!_animationChannels || !target)
        return;
    // By index: the target may be this target, whose list then grows while it is walked.
    const std::size_t count = _animationChannels->size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Animation::Channel* channel = (*_animationChannels)[i];
        Animation* animation = channel->_animation;
        if (Animation* copy = context.findClonedAnimation(animation))
        {
            copy->addChannelCopy(channel, target);
        }
        else
        {
            copy = animation->clone(channel, target);
            context.registerClonedAnimation(animation, copy);
        }
    }
}

namespace
{
const EnumName targetTypeNames[] = {
    {"SCALAR", AnimationTarget::SCALAR},
    {"TRANSFORM", AnimationTarget::TRANSFORM},
};
} // namespace

template <>
const EnumTable& enumTable<AnimationTarget::TargetType>()
{
    // Built on the first call and shared by every later call.
    static const EnumTable table = makeEnumTable("AnimationTarget::TargetType", targetTypeNames);
    return table;
}

} // namespace tessera
