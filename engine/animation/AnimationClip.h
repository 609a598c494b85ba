#pragma once

#include "animation/AnimationValue.h"
#include "foundation/EnumTable.h"
#include "foundation/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace tessera
{

class Animation;
class AnimationController;

/**
 * A playable time range of an animation, with its own speed, repeat count, loop blend time and
 * blend weight. Clips fade into each other and tell listeners when they begin, end and pass
 * chosen times. The animation controller advances playing clips once per frame.
 */
class AnimationClip : public Ref
{
    friend class Animation;
    friend class AnimationController;

public:
    static const unsigned int REPEAT_INDEFINITE = 0;

    class Listener
    {
    public:
        enum EventType
        {
            BEGIN = 0,
            END = 1,
            TIME = 2
        };

        virtual ~Listener() = default;
        virtual void animationEvent(AnimationClip* clip, EventType type) = 0;
    };

    const char* getId() const { return _id.c_str(); }
    Animation* getAnimation() const { return _animation; }

    unsigned long getStartTime() const { return _startTime; }
    unsigned long getEndTime() const { return _endTime; }
    unsigned long getDuration() const { return _duration; }
    float getElapsedTime() const { return _elapsedTime; }

    void setRepeatCount(float repeatCount);
    float getRepeatCount() const { return _repeatCount; }

    /** A non-zero duration also sets the repeat count that fills it. */
    void setActiveDuration(unsigned long duration);
    /** 0 while the clip repeats indefinitely. */
    unsigned long getActiveDuration() const;

    void setSpeed(float speed) { _speed = speed; }
    float getSpeed() const { return _speed; }

    void setBlendWeight(float blendWeight) { _blendWeight = blendWeight; }
    float getBlendWeight() const { return _blendWeight; }

    void setLoopBlendTime(float loopBlendTime);
    float getLoopBlendTime() const { return static_cast<float>(_loopBlendTime); }

    bool isPlaying() const;
    void play();
    void stop();
    void pause();

    /** Fades this clip out and `clip` in over `duration` milliseconds. */
    void crossFade(AnimationClip* clip, unsigned long duration);

    /** Calls a script function ("file#function" or a bare name) with the clip and the event. */
    class ScriptListener : public Listener
    {
    public:
        explicit ScriptListener(std::string function) : _function(std::move(function)) {}
        void animationEvent(AnimationClip* clip, EventType type) override;

    private:
        std::string _function;
    };

    /** Listeners are not owned; they must outlive the clip or be removed with it. */
    void addBeginListener(Listener* listener);
    void addEndListener(Listener* listener);
    void addListener(Listener* listener, unsigned long eventTime);

    // Script functions, resolved (and their files loaded) at once; the clip owns these.
    void addBeginListener(const char* function);
    void addEndListener(const char* function);
    void addListener(const char* function, unsigned long eventTime);

    /** Advances the clip; true when it has finished. Called by the controller only. */
    bool update(float elapsedTime);

    /** A copy of this clip's range, speed, weight, repeat count and values on another animation. */
    AnimationClip* clone(Animation* animation) const;

private:
    enum StateBits : unsigned char
    {
        CLIP_IS_PLAYING_BIT = 0x01,
        CLIP_IS_STARTED_BIT = 0x02,
        CLIP_IS_FADING_OUT_STARTED_BIT = 0x04,
        CLIP_IS_FADING_OUT_BIT = 0x08,
        CLIP_IS_FADING_IN_BIT = 0x10,
        CLIP_IS_MARKED_FOR_REMOVAL_BIT = 0x20,
        CLIP_IS_RESTARTED_BIT = 0x40,
        CLIP_IS_PAUSED_BIT = 0x80,
        CLIP_ALL_BITS = 0xFF
    };

    struct ListenerEvent
    {
        Listener* listener;
        unsigned long eventTime;
    };

    AnimationClip(const char* id, Animation* animation, unsigned long startTime, unsigned long endTime);
    ~AnimationClip() override;
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    bool isClipStateBitSet(unsigned char bit) const { return (_stateBits & bit) != 0; }
    void setClipStateBit(unsigned char bit) { _stateBits |= bit; }
    void resetClipStateBit(unsigned char bit) { _stateBits &= static_cast<unsigned char>(~bit); }

    /** One value buffer per channel, with that channel's component count. */
    void syncValues();
    AnimationController* controller() const;

    /** A listener for a script function, or null (with a warning) when no script host runs. */
    Listener* makeScriptListener(const char* function);

    void onBegin();
    void onEnd();
    void notifyListeners(const std::vector<Listener*>& listeners, Listener::EventType type);
    void fireTimeEvents();
    float currentTime();
    void updateCrossFade(float elapsedTime);
    void applyChannels(float position);

    std::string _id;
    Animation* _animation;
    unsigned long _startTime;
    unsigned long _endTime;
    unsigned long _duration;
    unsigned char _stateBits = 0;
    float _repeatCount = 1.0f;
    unsigned long _loopBlendTime = 0;
    unsigned long _activeDuration;
    float _speed = 1.0f;
    double _timeStarted = 0.0;
    float _elapsedTime = 0.0f;
    AnimationClip* _crossFadeToClip = nullptr;
    float _crossFadeOutElapsed = 0.0f;
    unsigned long _crossFadeOutDuration = 0;
    float _blendWeight = 1.0f;
    std::vector<AnimationValue> _values;
    std::vector<Listener*> _beginListeners;
    std::vector<Listener*> _endListeners;
    std::vector<ListenerEvent> _listenerEvents;
    std::vector<std::unique_ptr<ScriptListener>> _scriptListeners;
    // Index of the next listener event in the direction of play; -1 or the list's size when
    // none is left.
    long _eventCursor = 0;
};

/** Script names of clip events; the script binding of AnimationClip registers them. */
template <>
const EnumTable& enumTable<AnimationClip::Listener::EventType>();

} // namespace tessera
