/*
 * Builds key-framed animations from raw key arrays and clip files, and hands out their clips.
 * createChannel turns key times and values into a curve over normalized time and wraps it in a
 * channel. The channel is recorded both on the target and on the animation, whose duration grows
 * to the longest channel. Clip times are computed from that duration, so channels should be in
 * place before clips are read from a file. Each channel holds a reference on the animation and on
 * its curve. The animation in turn releases its clips and takes them off the controller it
 * captured when it was built.
 */
#include "animation/Animation.h"

#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "animation/AnimationTarget.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "math/Curve.h"
#include "script/ScriptValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const ANIMATION_CREATE_CLIP_REPORTER = "tessera::Animation::createClip";
const char* const ANIMATION_CREATE_CLIPS_REPORTER = "tessera::Animation::createClips";

// Id of the clip that getClip makes for a null id. That clip is kept apart from the clip list, so
// findClip never returns it and a listed clip may share the id.
const char* const DEFAULT_CLIP_ID = "default_clip";

} // namespace

Animation::Channel::Channel(Animation* animation, AnimationTarget* target, int propertyId, Curve* curve,
                            unsigned long duration)
    : _animation(animation), _target(target), _propertyId(propertyId), _curve(curve), _duration(duration)
{
    // Each channel holds the animation, so the animation stays alive while any channel of it does;
    // the target gets no reference.
    _animation->addRef();
    _curve->addRef();
}

Animation::Channel::~Channel()
{
    // Scripts may have been lent it: their values empty rather than dangle.
    scriptValues::forget(this);
    _curve->release();
    _animation->release();
}

// The controller is captured once here, and clips schedule on it even if another controller
// becomes current later.
Animation::Animation(const char* id) : _controller(AnimationController::getCurrent()), _id(id ? id : "")
{
}

Animation::~Animation()
{
    // Clips still scheduled would outlive the animation they read from.
    auto unschedule = [this](AnimationClip* clip)
    {
        if (_controller && clip->isClipStateBitSet(AnimationClip::CLIP_IS_PLAYING_BIT))
            _controller->unschedule(clip);
        // A clip that outlives this release then finds no animation: applyChannels returns at once
        // and play() finds no controller.
        clip->_animation = nullptr;
        clip->release();
    };
    if (_defaultClip)
        unschedule(_defaultClip);
    for (AnimationClip* clip : _clips)
        unschedule(clip);
}

Animation::Channel* Animation::createChannel(AnimationTarget* target, int propertyId, unsigned int keyCount,
                                             const unsigned int* keyTimes, const float* keyValues,
                                             const float* keyInValue, const float* keyOutValue, unsigned int type)
{
    const unsigned int componentCount =
        static_cast<unsigned int>(target->getAnimationPropertyComponentCount(propertyId));
    Curve* curve = Curve::create(keyCount, componentCount);
    if (!curve)
        return nullptr;
    if (target->getTargetType() == AnimationTarget::TRANSFORM)
    {
        // Rotation components interpolate as a quaternion.
        if (propertyId == 8 || propertyId == 16)
            curve->setQuaternionOffset(0);
        else if (propertyId == 17)
            curve->setQuaternionOffset(3);
    }

    // Key times are milliseconds, normalized to 0..1 across the keys: times {100, 300, 600} give a
    // duration of 500 and points at 0, 0.4 and 1. The last key is set to exactly 1 rather than
    // computed, and a single key sits at 0 with a duration of 0.
    const unsigned long duration = keyTimes[keyCount - 1] - keyTimes[0];
    const auto interpolation = static_cast<Curve::InterpolationType>(type);
    for (unsigned int i = 0; i < keyCount; ++i)
    {
        float time = 0.0f;
        if (i == keyCount - 1 && keyCount > 1)
            time = 1.0f;
        else if (i > 0)
            time = static_cast<float>(keyTimes[i] - keyTimes[0]) / static_cast<float>(duration);
        // Values are packed per key: with 3 components, key 2 starts at offset 6 in keyValues and
        // in the optional tangent arrays.
        const std::size_t at = static_cast<std::size_t>(i) * componentCount;
        curve->setPoint(i, time, keyValues + at, interpolation, keyInValue ? keyInValue + at : nullptr,
                        keyOutValue ? keyOutValue + at : nullptr);
    }

    Channel* channel = new Channel(this, target, propertyId, curve, duration);
    // The channel took its own reference, so the one from Curve::create is given up here.
    curve->release();
    addChannel(channel);
    return channel;
}

void Animation::addChannel(Channel* channel)
{
    AnimationTarget* target = channel->_target;
    // The target's channel list is created when the first channel that drives it arrives.
    if (!target->_animationChannels)
        target->_animationChannels = new std::vector<Channel*>();
    target->_animationChannels->push_back(channel);
    _channels.push_back(channel);
    // The animation lasts as long as its longest channel; clip times read from files and the
    // default clip depend on this value.
    _duration = std::max(_duration, channel->_duration);
}

void Animation::removeChannel(Channel* channel)
{
    auto found = std::find(_channels.begin(), _channels.end(), channel);
    if (found != _channels.end())
        _channels.erase(found);
}

void Animation::createDefaultClip()
{
    // Covers the whole animation as long as it is when this runs; channels added later do not
    // stretch it.
    _defaultClip = new AnimationClip(DEFAULT_CLIP_ID, this, 0, _duration);
}

AnimationClip* Animation::createClip(const char* id, unsigned long begin, unsigned long end)
{
    if (end < begin)
    {
        Logger::report(Logger::LEVEL_WARN, ANIMATION_CREATE_CLIP_REPORTER,
                       "Clip '%s' of animation '%s' ends (%lu ms) before it begins (%lu ms).", id ? id : "",
                       _id.c_str(), end, begin);
        return nullptr;
    }
    AnimationClip* clip = new AnimationClip(id, this, begin, end);
    _clips.push_back(clip);
    return clip;
}

void Animation::createClips(const char* url)
{
    Properties* properties = Properties::create(url);
    if (!properties)
        return;
    Properties* clips = properties;
    // A file whose outer namespace has no name keeps its clip data in the first nested namespace.
    if (std::strlen(properties->getNamespace()) == 0)
        clips = properties->getNextNamespace();
    if (clips)
    {
        const int frameCount = clips->getInt("frameCount");
        if (frameCount <= 0)
            LoadRefusals::refuse(ANIMATION_CREATE_CLIPS_REPORTER,
                                 "The animation's frame count must be greater than 0.");
        else
            createClips(clips, static_cast<unsigned int>(frameCount));
    }
    delete properties;
}

void Animation::createClips(Properties* properties, unsigned int frameCount)
{
    // Rewound before the walk so it starts at the first child, and again after so the next walk
    // does too.
    properties->rewind();
    // Reading stops at the first namespace not named clip, so clip namespaces after it are never
    // reached.
    for (Properties* clipProperties = properties->getNextNamespace();
         clipProperties && std::strcmp(clipProperties->getNamespace(), "clip") == 0;
         clipProperties = properties->getNextNamespace())
    {
        const int begin = clipProperties->getInt("begin");
        const int end = clipProperties->getInt("end");
        // Negative frames would wrap to enormous times; a reversed range has no length.
        if (begin < 0 || end < begin)
        {
            Logger::report(Logger::LEVEL_WARN, ANIMATION_CREATE_CLIPS_REPORTER,
                           "Clip '%s' has an invalid frame range %d to %d; it is skipped.", clipProperties->getId(),
                           begin, end);
            continue;
        }
        const float frames = static_cast<float>(frameCount);
        const float duration = static_cast<float>(_duration);
        // Frames map to milliseconds of the animation: 30 frames over 1000 ms with begin 15 and
        // end 30 give 500 to 1000 ms. The range check above keeps begin at or before end, so
        // createClip does not refuse here.
        AnimationClip* clip = createClip(clipProperties->getId(), static_cast<unsigned long>(begin / frames * duration),
                                         static_cast<unsigned long>(end / frames * duration));

        // Absent keys leave the clip's defaults; a speed that does not parse as a number becomes
        // 0.
        if (const char* repeat = clipProperties->getString("repeatCount"))
            clip->setRepeatCount(readRepeatCount(repeat));
        if (const char* speed = clipProperties->getString("speed"))
        {
            float value = 0.0f;
            std::sscanf(speed, "%f", &value);
            clip->setSpeed(value);
        }
        clip->setLoopBlendTime(clipProperties->getFloat("loopBlendTime"));
    }
    properties->rewind();
}

float Animation::readRepeatCount(const char* text)
{
    // INDEFINITE maps to the clip's special repeat value; anything else is scanned as a float and
    // stays 0 when no number is found.
    if (std::strcmp(text, "INDEFINITE") == 0)
        return static_cast<float>(AnimationClip::REPEAT_INDEFINITE);
    float repeatCount = 0.0f;
    std::sscanf(text, "%f", &repeatCount);
    return repeatCount;
}

AnimationClip* Animation::findClip(const char* id) const
{
    for (AnimationClip* clip : _clips)
    {
        if (clip->_id == id)
            return clip;
    }
    return nullptr;
}

AnimationClip* Animation::getClip(const char* clipId)
{
    if (clipId)
        return findClip(clipId);
    // Only the null-id path creates the default clip; stop and pause below use it only if it
    // already exists.
    if (!_defaultClip)
        createDefaultClip();
    return _defaultClip;
}

AnimationClip* Animation::getClip(unsigned int index) const
{
    // Indexes the clip list only, so the default clip is never returned here.
    return index < _clips.size() ? _clips[index] : nullptr;
}

unsigned int Animation::getClipCount() const
{
    return static_cast<unsigned int>(_clips.size());
}

void Animation::play(const char* clipId)
{
    if (AnimationClip* clip = getClip(clipId))
        clip->play();
}

void Animation::stop(const char* clipId)
{
    AnimationClip* clip = clipId ? findClip(clipId) : _defaultClip;
    if (clip)
        clip->stop();
}

void Animation::pause(const char* clipId)
{
    AnimationClip* clip = clipId ? findClip(clipId) : _defaultClip;
    if (clip)
        clip->pause();
}

bool Animation::targets(AnimationTarget* target) const
{
    return std::any_of(_channels.begin(), _channels.end(),
                       [target](const Channel* channel) { return channel->_target == target; });
}

void Animation::addChannelCopy(const Channel* channel, AnimationTarget* target)
{
    // The new channel shares the source's curve, adding its own reference, and keeps the source's
    // property and duration.
    addChannel(new Channel(this, target, channel->_propertyId, channel->_curve, channel->_duration));
}

Animation* Animation::clone(Channel* channel, AnimationTarget* target) const
{
    auto* copy = new Animation(_id.c_str());
    copy->addChannelCopy(channel, target);
    // The channel holds the copy from now on.
    copy->release();
    // Cloned clips point at the copy, so their value buffers are sized for its single channel, and
    // values carry over by index only where component counts match.
    if (_defaultClip)
        copy->_defaultClip = _defaultClip->clone(copy);
    for (AnimationClip* clip : _clips)
        copy->_clips.push_back(clip->clone(copy));
    return copy;
}

} // namespace tessera
