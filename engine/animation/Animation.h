#pragma once

#include "foundation/Ref.h"

#include <string>
#include <vector>

namespace tessera
{

class AnimationClip;
class AnimationController;
class AnimationTarget;
class Curve;
class Properties;

/**
 * Key-framed values for one or more properties of animation targets. Each driven property is a
 * channel, owned by its target; the animation itself lives as long as its channels hold it.
 * Named time ranges of the animation are clips, played by the animation controller.
 */
class Animation : public Ref
{
    friend class AnimationClip;
    friend class Bundle;
    friend class AnimationTarget;

public:
    /** One property of one target driven by a curve. */
    class Channel
    {
        friend class Animation;
        friend class AnimationClip;
        friend class AnimationTarget;

    public:
        Animation* getAnimation() const { return _animation; }
        AnimationTarget* getTarget() const { return _target; }
        int getPropertyId() const { return _propertyId; }
        Curve* getCurve() const { return _curve; }
        unsigned long getDuration() const { return _duration; }

    private:
        Channel(Animation* animation, AnimationTarget* target, int propertyId, Curve* curve, unsigned long duration);
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        Animation* _animation;
        AnimationTarget* _target;
        int _propertyId;
        Curve* _curve;
        unsigned long _duration;
    };

    const char* getId() const { return _id.c_str(); }
    unsigned long getDuration() const { return _duration; }

    /**
     * Reads the clips of a clip file ("frameCount" and "clip" namespaces). A frame count below 1
     * is fatal, or, while a load is under way, its refusal, and no clip is made.
     */
    void createClips(const char* url);

    /** A new clip over [begin, end] milliseconds, or null when end lies before begin. */
    AnimationClip* createClip(const char* id, unsigned long begin, unsigned long end);

    /** The clip with this id, or the default clip (made when needed) for null. */
    AnimationClip* getClip(const char* clipId = nullptr);

    /** The clip at this index of the clip list, or null when the index is out of range. */
    AnimationClip* getClip(unsigned int index) const;

    unsigned int getClipCount() const;

    void play(const char* clipId = nullptr);
    void stop(const char* clipId = nullptr);
    void pause(const char* clipId = nullptr);

    /** Whether any channel of this animation drives the target. */
    bool targets(AnimationTarget* target) const;

    AnimationController* getController() const { return _controller; }

    const std::vector<Channel*>& getChannels() const { return _channels; }

private:
    explicit Animation(const char* id);
    ~Animation() override;

    Channel* createChannel(AnimationTarget* target, int propertyId, unsigned int keyCount, const unsigned int* keyTimes,
                           const float* keyValues, const float* keyInValue, const float* keyOutValue,
                           unsigned int type);
    void addChannel(Channel* channel);
    void removeChannel(Channel* channel);

    void createDefaultClip();
    /** A new animation driving the target with a copy of the channel, with copies of the clips. */
    Animation* clone(Channel* channel, AnimationTarget* target) const;
    /** A channel for the target sharing the curve of the one given. */
    void addChannelCopy(const Channel* channel, AnimationTarget* target);
    void createClips(Properties* properties, unsigned int frameCount);
    AnimationClip* findClip(const char* id) const;

    /** "INDEFINITE" or a number, as animation and clip files write a repeat count. */
    static float readRepeatCount(const char* text);

    AnimationController* _controller;
    std::string _id;
    unsigned long _duration = 0;
    std::vector<Channel*> _channels;
    AnimationClip* _defaultClip = nullptr;
    std::vector<AnimationClip*> _clips;
};

} // namespace tessera
