#include "audio/AudioController.h"

#include "audio/ALCheck.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/ZeroPages.h"
#include "foundation/Logger.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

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

/** Blocks smaller than this are left alone: the pages worth handing back lie in large blocks. */
const std::size_t ZERO_FILLED_BLOCK = 1024 * 1024;

/**
 * Holds the device's mixer back while a context is made, then hands back the pages of zeros the
 * making left. OpenAL Soft makes every voice a context may ever mix up front and fills them with
 * zeros: some 7 MB, of which only the voices of sources actually playing are touched again. A page
 * of zeros reads as zeros once handed back, so the library cannot tell; but a write landing while
 * the pages are checked would be lost, so the mixer must not have started yet. A device paused
 * before its first context starts mixing only when resumed (stopping a running one instead would
 * not do: the wave-file writer rewrites its header on a stop and loses its place).
 */
class ZeroFilledContext
{
public:
    explicit ZeroFilledContext(ALCdevice* device) : _device(device)
    {
        if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device"))
            return;
        const auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        _resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        if (!pause || !_resume)
        {
            _resume = nullptr;
            return;
        }
        _mappedBefore = zeroPages::privateAnonymousMappings();
        pause(device);
    }

    /**
     * Hands the pages back (with the mixer still held) and lets the device play. False when the
     * device could not start: the failure the context's making would have reported unpaused.
     */
    bool release()
    {
        if (!_resume)
            return true;
        zeroPages::release(
            zeroPages::newlyMapped(_mappedBefore, zeroPages::privateAnonymousMappings(), ZERO_FILLED_BLOCK));
        _resume(_device);
        _resume = nullptr;
        ALCint connected = ALC_TRUE;
        if (alcIsExtensionPresent(_device, "ALC_EXT_disconnect"))
            alcGetIntegerv(_device, ALC_CONNECTED, 1, &connected);
        return connected != ALC_FALSE;
    }

private:
    ALCdevice* _device;
    // Set while the device is paused: what release calls to let it play.
    LPALCDEVICERESUMESOFT _resume = nullptr;
    std::vector<zeroPages::Span> _mappedBefore;
};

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

    // The engine sends no source through effect slots. OpenAL Soft sizes every one of the voices
    // it makes up front for the sends a context allows, and by default that is two per voice:
    // asking for none saves three quarters of a megabyte that would never be read.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ZeroFilledContext zeroFilled(_alcDevice);
    _alcContext = alcCreateContext(_alcDevice, attributes);
    ALCenum error = alcGetError(_alcDevice);
    // A device that cannot start once resumed fails as the context's making would have unpaused.
    if (_alcContext && error == ALC_NO_ERROR && !zeroFilled.release())
        error = ALC_INVALID_DEVICE;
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
