#pragma once

#include "foundation/EnumTable.h"

#include <cstddef>
#include <vector>

namespace tessera
{

class AnimationClip;

/**
 * Keeps the clips that are playing and advances them once per frame, before physics. Transform
 * notifications are held back during the update so that each changed node is told once.
 */
class AnimationController
{
    friend class AnimationClip;

public:
    enum State
    {
        RUNNING = 0,
        IDLE = 1,
        PAUSED = 2,
        STOPPED = 3
    };

    AnimationController() = default;
    ~AnimationController();
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    State getState() const { return _state; }

    void initialize();
    void finalize();
    void pause();
    void resume();
    void update(float elapsedTime);

    /** Marks every playing clip for removal; the next update ends them. */
    void stopAllAnimations();

    void schedule(AnimationClip* clip);
    void unschedule(AnimationClip* clip);

    std::size_t getRunningClipCount() const { return _runningClips.size(); }
    /** Room in the running list; lets callers see that a steady frame allocates nothing. */
    std::size_t getRunningClipCapacity() const { return _runningClips.capacity(); }

    /** The controller that new animations attach to: the running game's, unless replaced. */
    static AnimationController* getCurrent();

    /**
     * Puts a controller in place of the game's for animations made from now on (tests and
     * tools that animate without a running game); null goes back to the game's.
     */
    static void setCurrent(AnimationController* controller);

    /** Game time in milliseconds, as clips read it when they start. */
    static double getGameTime();

private:
    void restartClip(AnimationClip* clip);

    State _state = STOPPED;
    std::vector<AnimationClip*> _runningClips;
    // Position of the clip being updated, so that clips unscheduled from listeners during an
    // update do not make the walk skip or repeat a clip.
    std::size_t _cursor = 0;
    bool _updating = false;
};

/** Script names of the controller states. */
template <>
const EnumTable& enumTable<AnimationController::State>();

} // namespace tessera
