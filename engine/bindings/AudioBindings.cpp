/*
 * Registers the audio classes with a Lua state: buffers, the controller, the listener and sources.
 * It then adds audio-source members to Node and Joint, which other subsystems bind. Each
 * ClassBinding call chains, returning the builder for the next member. Objects that the engine
 * creates on the script's behalf (create, clone) pass through owned(...), while plain getters
 * return their pointers unchanged. registerEngineBindings calls bindAudioClasses after the scene
 * classes are bound, so Node exists by the time its audio members are added here.
 */
#include "bindings/Bindings.h"

#include "audio/AudioBuffer.h"
#include "audio/AudioController.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "core/Properties.h"
#include "graphics/Joint.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptBinding.h"

namespace tessera
{
namespace
{

// Only Ref's shared members and a path-based factory; a buffer has no further script surface.
void bindAudioBuffer(lua_State* L)
{
    ClassBinding<AudioBuffer>(L, "AudioBuffer")
        .base<Ref>()
        .members(refMembers<AudioBuffer>)
        .staticMethod("create", [](const char* path) { return owned(AudioBuffer::create(path)); });
}

// Each member maps directly onto the engine method, with no conversion or check added by the
// binding.
void bindAudioController(lua_State* L)
{
    ClassBinding<AudioController>(L, "AudioController")
        .method("initialize", &AudioController::initialize)
        .method("finalize", &AudioController::finalize)
        .method("pause", &AudioController::pause)
        .method("resume", &AudioController::resume)
        .method("update", &AudioController::update)
        .method("hasDevice", &AudioController::hasDevice);
}

// setPosition and setVelocity each register two overloads under one name: one taking a Vector3 and
// one taking three floats, told apart by the number of arguments.
void bindAudioListener(lua_State* L)
{
    ClassBinding<AudioListener>(L, "AudioListener")
        .base<Camera::Listener>()
        // A listener of the script's own; it lets go of its camera when collected.
        .constructor<>()
        .staticMethod("getInstance", &AudioListener::getInstance)
        .method("getGain", &AudioListener::getGain)
        .method("setGain", &AudioListener::setGain)
        .method("getPosition", &AudioListener::getPosition)
        .method(
            "setPosition", [](AudioListener* self, const Vector3& position) { self->setPosition(position); },
            [](AudioListener* self, float x, float y, float z) { self->setPosition(x, y, z); })
        .method("getVelocity", &AudioListener::getVelocity)
        .method(
            "setVelocity", [](AudioListener* self, const Vector3& velocity) { self->setVelocity(velocity); },
            [](AudioListener* self, float x, float y, float z) { self->setVelocity(x, y, z); })
        .method("getOrientationForward", &AudioListener::getOrientationForward)
        .method("getOrientationUp", &AudioListener::getOrientationUp)
        .method("setOrientation", &AudioListener::setOrientation)
        .method("getCamera", &AudioListener::getCamera)
        .method("setCamera", &AudioListener::setCamera)
        .method("cameraChanged", &AudioListener::cameraChanged);
}

// Two bases, so a source is accepted wherever a Ref or a Transform::Listener is expected. create
// takes either a url string or a Properties object. clone's copy, made within the given
// NodeCloneContext, is handed over through owned like create's result.
void bindAudioSource(lua_State* L)
{
    ClassBinding<AudioSource>(L, "AudioSource")
        .base<Ref>()
        .base<Transform::Listener>()
        .members(refMembers<AudioSource>)
        .staticMethod(
            "create", [](const char* url) { return owned(AudioSource::create(url)); },
            [](Properties* properties) { return owned(AudioSource::create(properties)); })
        .method("getState", &AudioSource::getState)
        .method("play", &AudioSource::play)
        .method("pause", &AudioSource::pause)
        .method("resume", &AudioSource::resume)
        .method("stop", &AudioSource::stop)
        .method("rewind", &AudioSource::rewind)
        .method("isLooped", &AudioSource::isLooped)
        .method("setLooped", &AudioSource::setLooped)
        .method("getGain", &AudioSource::getGain)
        .method("setGain", &AudioSource::setGain)
        .method("getPitch", &AudioSource::getPitch)
        .method("setPitch", &AudioSource::setPitch)
        .method("getVelocity", &AudioSource::getVelocity)
        .method("setVelocity", &AudioSource::setVelocity)
        .method("getNode", &AudioSource::getNode)
        .method("setNode", &AudioSource::setNode)
        .method("transformChanged", &AudioSource::transformChanged)
        .method("clone", [](AudioSource* self, NodeCloneContext& context) { return owned(self->clone(context)); })
        .enumeration<AudioSource::State>();
}

// The lambdas call through T rather than taking member pointers, so each class uses its own
// getAudioSource and setAudioSource.
template <class T>
void audioAttachmentMembers(ClassBinding<T>& c)
{
    c.method("getAudioSource", [](const T* self) { return self->getAudioSource(); })
        .method("setAudioSource", [](T* self, AudioSource* source) { self->setAudioSource(source); });
}

// The audio members of classes bound with their own subsystems: nodes, and joints again.
void bindAudioAttachments(lua_State* L)
{
    // Reopening the classes by name adds these two members to bindings that their own subsystems
    // made.
    ClassBinding<Node>(L, "Node").members(audioAttachmentMembers<Node>);
    ClassBinding<Joint>(L, "Joint").members(audioAttachmentMembers<Joint>);
}

} // namespace

// The attachments come last, after AudioSource, whose type their members take and return.
void bindAudioClasses(lua_State* state)
{
    bindAudioBuffer(state);
    bindAudioController(state);
    bindAudioListener(state);
    bindAudioSource(state);
    bindAudioAttachments(state);
}

} // namespace tessera
