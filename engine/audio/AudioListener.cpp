/*
 * Holds the listener's gain, position, velocity and orientation, and follows one camera through a
 * counted reference and a listener registration, copying the camera node's world pose on each
 * change.
 */
#include "audio/AudioListener.h"

#include "core/GameServices.h"
#include "scene/Node.h"

namespace tessera
{

AudioListener::~AudioListener()
{
    // Drops the camera's reference and registration, so a destroyed listener is never called back.
    setCamera(nullptr);
}

AudioListener* AudioListener::getInstance()
{
    return gameServices::audioListener();
}

void AudioListener::setOrientation(const Vector3& forward, const Vector3& up)
{
    _orientation[0] = forward;
    _orientation[1] = up;
}

void AudioListener::setCamera(Camera* camera)
{
    if (_camera == camera)
        return;
    if (_camera)
    {
        _camera->removeListener(this);
        _camera->release();
    }
    _camera = camera;
    if (_camera)
    {
        _camera->addRef();
        _camera->addListener(this);
    }
}

void AudioListener::cameraChanged(Camera* camera)
{
    if (_camera != camera)
        setCamera(camera);
    if (!_camera)
        return;
    if (Node* node = _camera->getNode())
    {
        _position = node->getTranslationWorld();
        _orientation[0] = node->getForwardVectorWorld();
        _orientation[1] = node->getUpVectorWorld();
    }
    else
    {
        // A camera without a node gives the default pose: origin, facing -Z with +Y up.
        _position.set(0.0f, 0.0f, 0.0f);
        _orientation[0].set(0.0f, 0.0f, -1.0f);
        _orientation[1].set(0.0f, 1.0f, 0.0f);
    }
}

} // namespace tessera
