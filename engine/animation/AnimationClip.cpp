/*
 * Plays one time range of an animation: play() hands the clip to its animation's controller, and
 * update, given each frame's elapsed time, returns true once the clip has ended. Play state lives
 * in bit flags. The first update after play runs onBegin, which sets the started bit and tells
 * begin listeners. Each later update advances the elapsed time by the speed, fires timed listener
 * events in order through a cursor, and writes each channel's curve value to its target at the
 * clip's blend weight. Losing the started bit (end of the active duration or of a cross-fade), or
 * stop()'s removal bit, makes update run onEnd, which clears every bit and tells end listeners. A
 * clip fading out holds a reference on the clip it fades into and sets both clips' weights.
 */
#include "animation/AnimationClip.h"

#include "animation/Animation.h"
#include "animation/AnimationController.h"
#include "animation/AnimationTarget.h"
#include "foundation/Logger.h"
#include "math/Curve.h"
#include "script/ScriptController.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tessera
{

namespace
{

const EnumName eventTypeNames[] = {
    {"BEGIN", AnimationClip::Listener::BEGIN},
    {"END", AnimationClip::Listener::END},
    {"TIME", AnimationClip::Listener::TIME},
};

/**
 * The unsigned milliseconds of a float time: a negative or not-a-number time (from a negative
 * repeat count, say) gives 0 and one beyond the range (an infinite repeat count) the largest.
 */
unsigned long toMilliseconds(float time)
{
    // Written as !(time > 0) so that NaN, which fails every comparison, lands here with the
    // negatives.
    if (!(time > 0.0f))
        return 0;
    // Clamped before the cast, since converting a float beyond the range of unsigned long is
    // undefined.
    if (time >= static_cast<float>(ULONG_MAX))
        return ULONG_MAX;
    return static_cast<unsigned long>(time);
}

} // namespace

template <>
const EnumTable& enumTable<AnimationClip::Listener::EventType>()
{
    static const EnumTable table = makeEnumTable("AnimationClip::Listener::EventType", eventTypeNames);
    return table;
}

AnimationClip::AnimationClip(const char* id, Animation* animation, unsigned long startTime, unsigned long endTime)
    : _id(id ? id : ""), _animation(animation), _startTime(startTime), _endTime(endTime),
      _duration(endTime - startTime), _activeDuration(_duration)
{
    // One value buffer per channel from the start; applyChannels checks the buffers again each
    // frame.
    syncValues();
}

AnimationClip::~AnimationClip()
{
    // Drops the reference crossFade took on the target clip if a fade was still under way.
    safeRelease(_crossFadeToClip);
}

void AnimationClip::syncValues()
{
    const std::size_t channelCount = _animation ? _animation->_channels.size() : 0;
    // Buffers match when there is one per channel, in order, with the curve's component count:
    // channels of 3 and 4 components need buffers of 3 and 4.
    bool matches = _values.size() == channelCount;
    for (std::size_t i = 0; matches && i < channelCount; ++i)
        matches = _values[i].getComponentCount() == _animation->_channels[i]->_curve->getComponentCount();
    if (matches)
        return;
    // Channels came or went since the clip was made: one buffer per channel again.
    _values.clear();
    _values.reserve(channelCount);
    for (std::size_t i = 0; i < channelCount; ++i)
        _values.emplace_back(_animation->_channels[i]->_curve->getComponentCount());
}

AnimationController* AnimationClip::controller() const
{
    return _animation ? _animation->_controller : nullptr;
}

// --- timing ------------------------------------------------------------------------------------

void AnimationClip::setRepeatCount(float repeatCount)
{
    _repeatCount = repeatCount;
    if (repeatCount == REPEAT_INDEFINITE)
    {
        // An indefinite clip's active duration is one loop plus its blend; update wraps backwards
        // play by it, and getActiveDuration reports 0.
        _activeDuration = _loopBlendTime + _duration;
        return;
    }
    _activeDuration = toMilliseconds(static_cast<float>(_duration) * repeatCount);
    if (repeatCount > 1.0f && _loopBlendTime > 0)
    {
        // Each repeat after the first adds one loop blend, using the blend time set when this is
        // called: duration 1000, repeat 2.5 and blend 200 give 2500 + ceil(1.5) * 200 = 2900 ms,
        // clamped to ULONG_MAX.
        const unsigned long blends = toMilliseconds(std::ceil(repeatCount - 1.0f) * _loopBlendTime);
        _activeDuration = blends > ULONG_MAX - _activeDuration ? ULONG_MAX : _activeDuration + blends;
    }
}

void AnimationClip::setActiveDuration(unsigned long duration)
{
    // Zero goes back to a single loop plus blend and leaves the repeat count as it was.
    if (duration == 0)
    {
        _activeDuration = _loopBlendTime + _duration;
        return;
    }
    _activeDuration = duration;
    // Otherwise the repeat count follows from the duration: 2500 ms over a 1000 ms clip gives 2.5.
    _repeatCount = static_cast<float>(duration) / static_cast<float>(_duration);
}

unsigned long AnimationClip::getActiveDuration() const
{
    return _repeatCount == REPEAT_INDEFINITE ? 0 : _activeDuration;
}

void AnimationClip::setLoopBlendTime(float loopBlendTime)
{
    // Negative blend times become 0, and fractions of a millisecond are dropped.
    _loopBlendTime = loopBlendTime < 0.0f ? 0 : static_cast<unsigned long>(loopBlendTime);
}

// --- play state --------------------------------------------------------------------------------

bool AnimationClip::isPlaying() const
{
    // A paused clip stays scheduled with its playing bit set, but does not count as playing.
    return isClipStateBitSet(CLIP_IS_PLAYING_BIT) && !isClipStateBitSet(CLIP_IS_PAUSED_BIT);
}

void AnimationClip::play()
{
    if (isClipStateBitSet(CLIP_IS_PLAYING_BIT))
    {
        // Resuming keeps the original start time, which is why this returns before the start time
        // is reset.
        if (isClipStateBitSet(CLIP_IS_PAUSED_BIT))
        {
            resetClipStateBit(CLIP_IS_PAUSED_BIT);
            return;
        }
        // Playing a running clip again cancels a pending stop and restarts its timing from now.
        resetClipStateBit(CLIP_IS_MARKED_FOR_REMOVAL_BIT);
        setClipStateBit(CLIP_IS_RESTARTED_BIT);
    }
    else
    {
        AnimationController* scheduler = controller();
        // Without a controller the clip cannot be scheduled, and play does nothing.
        if (!scheduler)
            return;
        setClipStateBit(CLIP_IS_PLAYING_BIT);
        scheduler->schedule(this);
    }
    _timeStarted = AnimationController::getGameTime();
}

void AnimationClip::stop()
{
    if (!isClipStateBitSet(CLIP_IS_PLAYING_BIT))
        return;
    // Stopping only marks the clip; the next update runs onEnd and returns true, so end listeners
    // are told from update.
    resetClipStateBit(CLIP_IS_RESTARTED_BIT | CLIP_IS_PAUSED_BIT);
    setClipStateBit(CLIP_IS_MARKED_FOR_REMOVAL_BIT);
}

void AnimationClip::pause()
{
    // A clip already marked for removal is not paused, so the pending stop still ends it on the
    // next update.
    if (isClipStateBitSet(CLIP_IS_PLAYING_BIT) && !isClipStateBitSet(CLIP_IS_MARKED_FOR_REMOVAL_BIT))
        setClipStateBit(CLIP_IS_PAUSED_BIT);
}

void AnimationClip::crossFade(AnimationClip* clip, unsigned long duration)
{
    if (!clip || clip == this)
        return;
    // Fading back into a clip that is fading into this one reverses that fade: the other clip
    // stops fading out and drops its reference to this one first.
    if (clip->isClipStateBitSet(CLIP_IS_FADING_OUT_BIT) && clip->_crossFadeToClip == this)
    {
        clip->resetClipStateBit(CLIP_IS_FADING_OUT_BIT);
        resetClipStateBit(CLIP_IS_FADING_IN_BIT);
        safeRelease(clip->_crossFadeToClip);
    }
    clip->addRef();
    safeRelease(_crossFadeToClip);
    _crossFadeToClip = clip;
    clip->setClipStateBit(CLIP_IS_FADING_IN_BIT);
    clip->_blendWeight = 0.0f;

    // The started-fade bit makes the first updateCrossFade measure fade time from the target's
    // start rather than from one frame.
    setClipStateBit(CLIP_IS_FADING_OUT_STARTED_BIT | CLIP_IS_FADING_OUT_BIT);
    _crossFadeOutElapsed = 0.0f;
    _crossFadeOutDuration = duration;

    if (!isClipStateBitSet(CLIP_IS_PLAYING_BIT))
        play();
    // An already playing target is restarted by play(), and the fade is then measured from that
    // restart.
    clip->play();
}

// --- listeners ---------------------------------------------------------------------------------

void AnimationClip::addBeginListener(Listener* listener)
{
    if (listener)
        _beginListeners.push_back(listener);
}

void AnimationClip::addEndListener(Listener* listener)
{
    if (listener)
        _endListeners.push_back(listener);
}

void AnimationClip::addListener(Listener* listener, unsigned long eventTime)
{
    if (!listener)
        return;
    // The cursor's index and event time are read before the insert, to decide afterwards whether
    // the new event comes next.
    const long oldSize = static_cast<long>(_listenerEvents.size());
    const long oldCursor = _eventCursor;
    const bool cursorHasEvent = oldCursor >= 0 && oldCursor < oldSize;
    const unsigned long cursorTime = cursorHasEvent ? _listenerEvents[oldCursor].eventTime : 0;

    // Equal times keep the order in which they were added.
    auto at = std::upper_bound(_listenerEvents.begin(), _listenerEvents.end(), eventTime,
                               [](unsigned long time, const ListenerEvent& event) { return time < event.eventTime; });
    const long index = static_cast<long>(at - _listenerEvents.begin());
    _listenerEvents.insert(at, ListenerEvent{listener, eventTime});
    // An insert at or before the cursor shifts the cursor's event one place. With events at 100
    // and 300 and the cursor on 300 (index 1), adding 200 inserts at 1 and moves the cursor to 2,
    // still on 300.
    if (oldCursor >= index)
        ++_eventCursor;

    if (!isClipStateBitSet(CLIP_IS_PLAYING_BIT))
        return;
    if (oldSize == 0)
    {
        _eventCursor = index;
        return;
    }
    // An event still ahead in the direction of play becomes the next one when it comes first.
    const float position = _duration ? std::fmod(_elapsedTime, static_cast<float>(_duration)) : 0.0f;
    const float time = static_cast<float>(eventTime);
    // Continuing that example while playing forward at position 150: 200 lies ahead of the
    // position and before 300, so the cursor moves to 1 and the new event fires next.
    if (_speed >= 0.0f && time > position && (oldCursor >= oldSize || cursorTime > eventTime))
        _eventCursor = index;
    else if (_speed <= 0.0f && time < position && (oldCursor < 0 || cursorTime < eventTime))
        _eventCursor = index;
}

void AnimationClip::ScriptListener::animationEvent(AnimationClip* clip, EventType type)
{
    // Nothing is called when no script controller is active at the time of the event; the type
    // reaches the script as its integer value.
    if (ScriptController* scripts = ScriptController::getActive())
        scripts->executeFunction<void>(_function.c_str(), "<AnimationClip>[AnimationClip::Listener::EventType]",
                                       static_cast<void*>(clip), static_cast<int>(type));
}

AnimationClip::Listener* AnimationClip::makeScriptListener(const char* function)
{
    ScriptController* scripts = ScriptController::getActive();
    // Returns null without a function or a script host, and the add methods ignore a null
    // listener, so nothing is registered.
    if (!function || !scripts)
    {
        TESSERA_WARN("No script host to call '%s' for clip '%s'.", function ? function : "", _id.c_str());
        return nullptr;
    }
    // Script listeners are owned by the clip and live as long as it does.
    _scriptListeners.push_back(std::make_unique<ScriptListener>(scripts->loadUrl(function)));
    return _scriptListeners.back().get();
}

void AnimationClip::addBeginListener(const char* function)
{
    addBeginListener(makeScriptListener(function));
}

void AnimationClip::addEndListener(const char* function)
{
    addEndListener(makeScriptListener(function));
}

void AnimationClip::addListener(const char* function, unsigned long eventTime)
{
    addListener(makeScriptListener(function), eventTime);
}

void AnimationClip::notifyListeners(const std::vector<Listener*>& listeners, Listener::EventType type)
{
    // By index: a listener may add listeners (or restart clips) while it is told.
    for (std::size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->animationEvent(this, type);
}

// --- update ------------------------------------------------------------------------------------

void AnimationClip::onBegin()
{
    // The extra reference keeps the clip alive if a begin listener releases it.
    addRef();
    setClipStateBit(CLIP_IS_STARTED_BIT);
    // Time counts from play() rather than from this first update: 40 ms after play at speed 0.5
    // gives 20 ms. Backwards play starts from the end of the active duration, with the cursor on
    // the last event.
    const float sinceStart = static_cast<float>(AnimationController::getGameTime() - _timeStarted);
    if (_speed >= 0.0f)
    {
        _elapsedTime = sinceStart * _speed;
        _eventCursor = 0;
    }
    else
    {
        _elapsedTime = sinceStart * _speed + static_cast<float>(_activeDuration);
        _eventCursor = static_cast<long>(_listenerEvents.size()) - 1;
    }
    notifyListeners(_beginListeners, Listener::BEGIN);
    release();
}

void AnimationClip::onEnd()
{
    addRef();
    _blendWeight = 1.0f;
    // Clearing every bit leaves the clip stopped, so a later play() schedules it anew; the weight
    // is restored for that run.
    _stateBits = 0;
    notifyListeners(_endListeners, Listener::END);
    release();
}

float AnimationClip::currentTime()
{
    // A finite run past the end of its active duration (or below 0 when going backwards) clears
    // the started bit, which ends the clip in this update, and holds the last frame reached.
    if (_repeatCount != REPEAT_INDEFINITE)
    {
        const bool forward = _speed >= 0.0f && _elapsedTime >= static_cast<float>(_activeDuration);
        const bool backward = _speed <= 0.0f && _elapsedTime <= 0.0f;
        if (forward || backward)
        {
            resetClipStateBit(CLIP_IS_STARTED_BIT);
            return _speed < 0.0f ? 0.0f : static_cast<float>(_duration);
        }
    }
    if (_duration == 0)
        return 0.0f;
    // Wraps by one loop plus blend: duration 1000, blend 200 and elapsed 2300 give 1100, so a
    // position of 1.1, which update leaves unclamped because a blend is set.
    return std::fmod(_elapsedTime, static_cast<float>(_duration + _loopBlendTime));
}

void AnimationClip::fireTimeEvents()
{
    // Compared with the elapsed time, not the looped time, so each event fires once per play.
    if (_speed >= 0.0f)
    {
        while (_eventCursor >= 0 && _eventCursor < static_cast<long>(_listenerEvents.size()) &&
               _elapsedTime >= static_cast<float>(_listenerEvents[_eventCursor].eventTime))
        {
            Listener* listener = _listenerEvents[_eventCursor++].listener;
            listener->animationEvent(this, Listener::TIME);
        }
    }
    else
    {
        while (_eventCursor >= 0 && _eventCursor < static_cast<long>(_listenerEvents.size()) &&
               _elapsedTime <= static_cast<float>(_listenerEvents[_eventCursor].eventTime))
        {
            // Going backwards, the cursor walks down and stops at -1 once the first event has
            // fired.
            Listener* listener = _listenerEvents[_eventCursor--].listener;
            listener->animationEvent(this, Listener::TIME);
        }
    }
}

void AnimationClip::updateCrossFade(float elapsedTime)
{
    AnimationClip* target = _crossFadeToClip;
    if (isClipStateBitSet(CLIP_IS_FADING_OUT_STARTED_BIT))
    {
        // On the first fade frame, the fade time is the target's time since its play(), scaled by
        // this clip's speed magnitude, so reversed clips fade at the same rate.
        _crossFadeOutElapsed =
            static_cast<float>(AnimationController::getGameTime() - target->_timeStarted) * std::fabs(_speed);
        resetClipStateBit(CLIP_IS_FADING_OUT_STARTED_BIT);
    }
    else
    {
        _crossFadeOutElapsed += std::fabs(_speed) * elapsedTime;
    }

    const float duration = static_cast<float>(_crossFadeOutDuration);
    if (_crossFadeOutElapsed < duration)
    {
        // Weights move linearly: 100 ms into a 500 ms fade, this clip has 0.8 and the target 0.2.
        const float outWeight = (duration - _crossFadeOutElapsed) / duration;
        const float inWeight = 1.0f - outWeight;
        if (isClipStateBitSet(CLIP_IS_FADING_IN_BIT))
        {
            // A clip that is itself fading in gives the target a share of its own weight: at 0.5,
            // the target gets 0.1 and this clip keeps 0.4.
            target->_blendWeight = inWeight * _blendWeight;
            _blendWeight -= target->_blendWeight;
        }
        else
        {
            target->_blendWeight = inWeight;
            _blendWeight = outWeight;
        }
        return;
    }
    // At the end, the target has full weight and stops fading in; this clip drops its reference
    // and its started bit, so update ends it this frame.
    target->_blendWeight = 1.0f;
    target->resetClipStateBit(CLIP_IS_FADING_IN_BIT);
    safeRelease(_crossFadeToClip);
    resetClipStateBit(CLIP_IS_FADING_OUT_BIT | CLIP_IS_STARTED_BIT);
    _blendWeight = 0.0f;
}

void AnimationClip::applyChannels(float position)
{
    if (!_animation)
        return;
    syncValues();
    const float animationDuration = static_cast<float>(_animation->_duration);
    // The clip's range and blend go to the curve as fractions of the whole animation: 500–1500 ms
    // of a 2000 ms animation with a 200 ms blend give 0.25, 0.75 and 0.1.
    const float start = animationDuration > 0.0f ? _startTime / animationDuration : 0.0f;
    const float end = animationDuration > 0.0f ? _endTime / animationDuration : 1.0f;
    const float loopBlend = animationDuration > 0.0f ? _loopBlendTime / animationDuration : 0.0f;
    // By index with the bounds read each time: a target's listeners may release nodes and with
    // them this animation's channels.
    for (std::size_t i = 0; _animation && i < _animation->_channels.size() && i < _values.size(); ++i)
    {
        Animation::Channel* channel = _animation->_channels[i];
        AnimationValue& value = _values[i];
        // A buffer that no longer matches its channel's curve is skipped for this frame;
        // syncValues rebuilds the buffers on the next call.
        if (value.getComponentCount() != channel->_curve->getComponentCount())
            continue;
        channel->_curve->evaluate(position, start, end, loopBlend, value.data());
        channel->_target->setAnimationPropertyValue(channel->_propertyId, &value, _blendWeight);
    }
}

bool AnimationClip::update(float elapsedTime)
{
    // Paused clips neither advance nor write values, and they stay scheduled.
    if (isClipStateBitSet(CLIP_IS_PAUSED_BIT))
        return false;
    if (isClipStateBitSet(CLIP_IS_MARKED_FOR_REMOVAL_BIT))
    {
        onEnd();
        return true;
    }

    if (!isClipStateBitSet(CLIP_IS_STARTED_BIT))
    {
        onBegin();
    }
    else
    {
        _elapsedTime += _speed * elapsedTime;
        // An indefinite clip playing backwards wraps below zero by one loop plus blend instead of
        // ending.
        if (_repeatCount == REPEAT_INDEFINITE && _elapsedTime <= 0.0f)
            _elapsedTime += static_cast<float>(_activeDuration);
    }

    const float time = currentTime();
    // Time events compare the unwrapped elapsed time, so each fires once per play.
    fireTimeEvents();

    // A zero-length clip sits at position 1; without a loop blend, positions are kept within 0..1.
    float position = _duration ? time / static_cast<float>(_duration) : 1.0f;
    if (_loopBlendTime == 0)
        position = std::min(std::max(position, 0.0f), 1.0f);

    if (isClipStateBitSet(CLIP_IS_FADING_OUT_BIT) && _crossFadeToClip)
        updateCrossFade(elapsedTime);

    applyChannels(position);

    // The clip ends here if stop was called during this update, or if the run or a cross-fade
    // finished; true tells the caller it has ended.
    if (!isClipStateBitSet(CLIP_IS_MARKED_FOR_REMOVAL_BIT) && isClipStateBitSet(CLIP_IS_STARTED_BIT))
        return false;
    onEnd();
    return true;
}

AnimationClip* AnimationClip::clone(Animation* animation) const
{
    auto* copy = new AnimationClip(_id.c_str(), animation, _startTime, _endTime);
    copy->_speed = _speed;
    copy->_blendWeight = _blendWeight;
    // setRepeatCount recomputes the active duration from the copied count; listeners and play
    // state are not copied, so the copy starts stopped.
    copy->setRepeatCount(_repeatCount);
    for (std::size_t i = 0; i < copy->_values.size() && i < _values.size(); ++i)
    {
        if (copy->_values[i].getComponentCount() == _values[i].getComponentCount())
            copy->_values[i] = _values[i];
    }
    return copy;
}

} // namespace tessera
