#pragma once

#include "math/Vector3.h"
#include "scene/Camera.h"

namespace tessera
{

/**
 * The single listener of the program: gain, position, velocity and orientation, sent to OpenAL
 * by the audio controller each frame. It follows a camera (normally the active camera of the
 * current scene) as that camera's listener.
 */
class AudioListener : public Camera::Listener
{
public:
    AudioListener() = default;
    ~AudioListener() override;
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    /** The game's listener, made on first use; null without a game. */
    static AudioListener* getInstance();

    float getGain() const { return _gain; }
    void setGain(float gain) { _gain = gain; }

    const Vector3& getPosition() const { return _position; }
    void setPosition(const Vector3& position) { _position = position; }
    void setPosition(float x, float y, float z) { _position.set(x, y, z); }

    const Vector3& getVelocity() const { return _velocity; }
    void setVelocity(const Vector3& velocity) { _velocity = velocity; }
    void setVelocity(float x, float y, float z) { _velocity.set(x, y, z); }

    const Vector3& getOrientationForward() const { return _orientation[0]; }
    const Vector3& getOrientationUp() const { return _orientation[1]; }
    void setOrientation(const Vector3& forward, const Vector3& up);

    Camera* getCamera() const { return _camera; }
    /** Follows `camera` (holding a reference on it) or, with null, no camera. */
    void setCamera(Camera* camera);

    void cameraChanged(Camera* camera) override;

private:
    float _gain = 1.0f;
    Vector3 _position;
    Vector3 _velocity;
    Vector3 _orientation[2];
    Camera* _camera = nullptr;
};

} // namespace tessera
