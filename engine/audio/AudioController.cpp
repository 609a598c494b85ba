#include "audio/AudioController.h"

#include "audio/ALCheck.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "foundation/Logger.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace tessera
{

namespace
{

// The controller whose device is open, and the process that opened it. Escape, closing the
// window and Game::exit end the process at once, without the shutdown that would close the
// device; OpenAL then reports the device left open as the process goes. Whatever way the process
// ends, the device is closed on the way out, and nothing else is shut down. A forked child (a
// death test's, say) has no mixing thread to stop, so it leaves the device alone.
AudioController* openController = nullptr;
pid_t openedBy = 0;

void closeOpenDevice()
{
    if (openController && getpid() == openedBy)
        openController->closeDevice();
}

} // namespace

void AudioController::initialize()
{
    _alcDevice = alcOpenDevice(nullptr);
    if (!_alcDevice)
    {
        // A machine without sound still plays the game: every OpenAL call is skipped then.
        TESSERA_WARN("Unable to open OpenAL device. The game runs without sound.\n");
        return;
    }

    _alcContext = alcCreateContext(_alcDevice, nullptr);
    ALCenum error = alcGetError(_alcDevice);
    if (!_alcContext || error != ALC_NO_ERROR)
    {
        if (_alcContext)
            alcDestroyContext(_alcContext);
        _alcContext = nullptr;
        alcCloseDevice(_alcDevice);
        _alcDevice = nullptr;
        TESSERA_ERROR("Unable to create OpenAL context. Error: %d\n", static_cast<int>(error));
    }

    alcMakeContextCurrent(_alcContext);
    error = alcGetError(_alcDevice);
    if (error != ALC_NO_ERROR)
        TESSERA_ERROR("Unable to make OpenAL context current. Error: %d\n", static_cast<int>(error));

    static const bool closedOnExit = std::atexit(closeOpenDevice) == 0;
    if (closedOnExit)
    {
        openController = this;
        openedBy = getpid();
    }
}

AudioController::~AudioController()
{
    if (openController == this)
        openController = nullptr;
}

void AudioController::finalize()
{
    closeDevice();
}

void AudioController::closeDevice()
{
    if (openController == this)
        openController = nullptr;
    alcMakeContextCurrent(nullptr);
    if (_alcContext)
    {
        alcDestroyContext(_alcContext);
        _alcContext = nullptr;
    }
    if (_alcDevice)
    {
        alcCloseDevice(_alcDevice);
        _alcDevice = nullptr;
    }
}

void AudioController::pause()
{
    // A source's pause keeps the source that is being paused here in the set.
    for (AudioSource* source : _playingSources)
    {
        _pausingSource = source;
        source->pause();
        _pausingSource = nullptr;
    }
}

void AudioController::resume()
{
    if (_alcContext)
        alcMakeContextCurrent(_alcContext);
    // A snapshot: play() may add to the set, and it never removes.
    const std::vector<AudioSource*> sources(_playingSources.begin(), _playingSources.end());
    for (AudioSource* source : sources)
    {
        if (source->getState() == AudioSource::PAUSED)
            source->play();
    }
}

void AudioController::update()
{
    AudioListener* listener = AudioListener::getInstance();
    if (!listener)
        return;

    TESSERA_AL_CHECK(alListenerf(AL_GAIN, listener->getGain()), "alListenerf(AL_GAIN, listener->getGain()): %d");
    const Vector3& forward = listener->getOrientationForward();
    const Vector3& up = listener->getOrientationUp();
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    TESSERA_AL_CHECK(alListenerfv(AL_ORIENTATION, orientation),
                     "alListenerfv(AL_ORIENTATION, (ALfloat*)listener->getOrientation()): %d");
    const Vector3& velocity = listener->getVelocity();
    const ALfloat velocityValues[3] = {velocity.x, velocity.y, velocity.z};
    TESSERA_AL_CHECK(alListenerfv(AL_VELOCITY, velocityValues),
                     "alListenerfv(AL_VELOCITY, (ALfloat*)&listener->getVelocity()): %d");
    const Vector3& position = listener->getPosition();
    const ALfloat positionValues[3] = {position.x, position.y, position.z};
    TESSERA_AL_CHECK(alListenerfv(AL_POSITION, positionValues),
                     "alListenerfv(AL_POSITION, (ALfloat*)&listener->getPosition()): %d");
}

void AudioController::addPlayingSource(AudioSource* source)
{
    _playingSources.insert(source);
}

void AudioController::removePlayingSource(AudioSource* source)
{
    if (_pausingSource != source)
        _playingSources.erase(source);
}

void AudioController::forgetSource(AudioSource* source)
{
    _playingSources.erase(source);
    if (_pausingSource == source)
        _pausingSource = nullptr;
}

} // namespace tessera
