/*
 * Keeps the clips that are scheduled, holding one reference for each entry, and advances them from
 * update once per frame, but only while the state is RUNNING. schedule and unschedule move the
 * state between RUNNING and IDLE as the list fills and empties; pause, resume and finalize set it
 * directly. update walks the list with a cursor that unschedule and restartClip also adjust, so
 * listener callbacks that change the list during the walk neither skip nor repeat a clip.
 * getCurrent returns the controller given to setCurrent, if any, and otherwise the game services'
 * one.
 */
#include "animation/AnimationController.h"

#include "animation/AnimationClip.h"
#include "core/GameServices.h"
#include "scene/Transform.h"

#include <algorithm>

namespace tessera
{

namespace
{

// Set by setCurrent; while it is non-null, getCurrent returns it instead of the game services'
// controller.
AnimationController* replacementController = nullptr;

} // namespace

AnimationController::~AnimationController()
{
    finalize();
}

AnimationController* AnimationController::getCurrent()
{
    if (replacementController)
        return replacementController;
    return gameServices::animationController();
}

void AnimationController::setCurrent(AnimationController* controller)
{
    replacementController = controller;
}

double AnimationController::getGameTime()
{
    return gameServices::gameTime();
}

void AnimationController::initialize()
{
    _state = IDLE;
}

void AnimationController::finalize()
{
    // The list is emptied before any clip is released, so an unschedule reached during a release
    // finds no match and returns at once.
    std::vector<AnimationClip*> clips;
    clips.swap(_runningClips);
    _cursor = 0;
    for (AnimationClip* clip : clips)
        clip->release();
    _state = STOPPED;
}

void AnimationController::pause()
{
    _state = PAUSED;
}

void AnimationController::resume()
{
    // Chooses the state from the list alone, so resuming after finalize gives IDLE, not STOPPED.
    _state = _runningClips.empty() ? IDLE : RUNNING;
}

void AnimationController::stopAllAnimations()
{
    for (AnimationClip* clip : _runningClips)
        clip->stop();
}

void AnimationController::schedule(AnimationClip* clip)
{
    // The first clip turns any state into RUNNING, including PAUSED and STOPPED.
    if (_runningClips.empty())
        _state = RUNNING;
    // This reference belongs to the list entry and is given back by unschedule, update,
    // restartClip or finalize; nothing checks for duplicates, so scheduling a clip twice lists it
    // twice.
    clip->addRef();
    _runningClips.push_back(clip);
}

void AnimationController::unschedule(AnimationClip* clip)
{
    auto found = std::find(_runningClips.begin(), _runningClips.end(), clip);
    if (found == _runningClips.end())
        return;
    // The index is taken before the erase because the iterator is invalid afterwards.
    const std::size_t index = static_cast<std::size_t>(found - _runningClips.begin());
    _runningClips.erase(found);
    // Keep the walk of a running update on the clip it is working on.
    if (_updating && index < _cursor)
        --_cursor;
    clip->release();
    if (_runningClips.empty())
        _state = IDLE;
}

void AnimationController::restartClip(AnimationClip* clip)
{
    // A restart resets the weight and every state bit, then reports END to the end listeners
    // before the clip is begun again.
    clip->_blendWeight = 1.0f;
    clip->_stateBits = 0;
    clip->notifyListeners(clip->_endListeners, AnimationClip::Listener::END);
    // The listeners may have removed the clip, so the slot is checked again before it is touched.
    if (_cursor >= _runningClips.size() || _runningClips[_cursor] != clip)
        return; // unscheduled by a listener (its animation went away)
    // Erased without a release: the list's reference is either dropped or moved to the new slot
    // below.
    _runningClips.erase(_runningClips.begin() + static_cast<std::ptrdiff_t>(_cursor));
    if (clip->isClipStateBitSet(AnimationClip::CLIP_IS_PLAYING_BIT))
    {
        // An end listener played the clip again, which scheduled it anew at the end.
        clip->release();
        return;
    }
    // The cursor is not advanced, so with [A, B] and A restarting the list becomes [B, A], and the
    // walk updates B and then A.
    clip->setClipStateBit(AnimationClip::CLIP_IS_PLAYING_BIT);
    // The list's reference moves with the clip; this pass reaches it again and begins it.
    _runningClips.push_back(clip);
}

void AnimationController::update(float elapsedTime)
{
    // While IDLE, PAUSED or STOPPED, the clips do not advance at all.
    if (_state != RUNNING)
        return;

    Transform::suspendTransformChanged();
    _updating = true;
    // Walked by index: listeners may schedule, unschedule and release clips meanwhile.
    for (_cursor = 0; _cursor < _runningClips.size();)
    {
        AnimationClip* clip = _runningClips[_cursor];
        // This extra reference keeps the clip alive through callbacks that unschedule it and drop
        // the list's reference; it is given back at the end of the loop body.
        clip->addRef();
        if (clip->isClipStateBitSet(AnimationClip::CLIP_IS_RESTARTED_BIT))
        {
            restartClip(clip);
        }
        else
        {
            const bool finished = clip->update(elapsedTime);
            // When the clip was unscheduled during its update, the cursor already points at the
            // next clip, so it is neither advanced nor erased.
            const bool stillHere = _cursor < _runningClips.size() && _runningClips[_cursor] == clip;
            if (stillHere && finished)
            {
                // A finished clip leaves the list; the next clip slides into this slot, so the
                // cursor stays.
                _runningClips.erase(_runningClips.begin() + static_cast<std::ptrdiff_t>(_cursor));
                clip->release();
            }
            else if (stillHere)
            {
                ++_cursor;
            }
        }
        clip->release();
    }
    _updating = false;
    Transform::resumeTransformChanged();

    // Removals during the walk do not go through unschedule's emptiness check, so it is made here.
    if (_runningClips.empty())
        _state = IDLE;
}

namespace
{
const EnumName controllerStateNames[] = {
    {"RUNNING", AnimationController::RUNNING},
    {"IDLE", AnimationController::IDLE},
    {"PAUSED", AnimationController::PAUSED},
    {"STOPPED", AnimationController::STOPPED},
};
} // namespace

template <>
const EnumTable& enumTable<AnimationController::State>()
{
    // Built on the first call and shared by every later call.
    static const EnumTable table = makeEnumTable("AnimationController::State", controllerStateNames);
    return table;
}

} // namespace tessera
