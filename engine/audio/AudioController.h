#pragma once

#include <set>

// OpenAL's device and context, as alc.h declares them: the users of this header need not see
// OpenAL.
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace tessera
{

class AudioSource;

namespace test
{
struct AudioProbe;
}

/**
 * Owns the OpenAL device and context, keeps the set of sources that are playing so that the
 * game can pause and resume all sound at once, and pushes the listener into OpenAL every frame.
 * Owned by the game. Without a sound device the game runs silent: every OpenAL call is then
 * skipped.
 */
class AudioController
{
    friend class AudioSource;
    friend struct test::AudioProbe;

public:
    AudioController() = default;
    virtual ~AudioController();
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    /**
     * Opens the default device and makes a context current. No device is a warning (the game
     * runs silent); a device without a context is fatal. However the process ends after this,
     * by a return from main or at once through exit, the device is closed on the way out unless
     * finalize closed it first.
     */
    void initialize();
    void finalize();
    /** Lets the context go and closes the device, when open; nothing else is shut down. */
    void closeDevice();

    /** Pauses every playing source; they stay in the playing set for resume. */
    void pause();
    /** Plays again every source of the playing set that is still paused. */
    void resume();
    /** Sends the listener's gain, orientation, velocity and position to OpenAL. */
    void update();

    /** Whether a device is open (false: the game runs silent). */
    bool hasDevice() const { return _alcDevice != nullptr; }

private:
    void addPlayingSource(AudioSource* source);
    void removePlayingSource(AudioSource* source);
    /** A source that is going away leaves the set whatever it is doing. */
    void forgetSource(AudioSource* source);

    ALCdevice* _alcDevice = nullptr;
    ALCcontext* _alcContext = nullptr;
    std::set<AudioSource*> _playingSources;
    AudioSource* _pausingSource = nullptr;
};

} // namespace tessera
