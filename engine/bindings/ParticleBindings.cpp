#include "bindings/Bindings.h"

#include "foundation/Logger.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/Texture.h"
#include "math/Rectangle.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "script/ScriptBinding.h"

namespace tessera
{
namespace
{

const char* const SET_SPRITE_COORDS_REPORTER = "tessera::ParticleEmitter::setSpriteFrameCoords";

/** A script's array must hold every frame the emitter will read from it. */
template <class E>
bool holdsFrames(const LuaArray<E>& array, size_t count)
{
    if (array.holds(count))
        return true;
    Logger::report(Logger::LEVEL_WARN, SET_SPRITE_COORDS_REPORTER, "The array holds %u values where %u are needed.",
                   static_cast<unsigned int>(array.size()), static_cast<unsigned int>(count));
    return false;
}

void bindParticleEmitter(lua_State* L)
{
    using E = ParticleEmitter;
    ClassBinding<E>(L, "ParticleEmitter")
        .staticMethod(
            "create", [](const char* url) { return owned(E::create(url)); },
            [](const char* texturePath, E::TextureBlending blending, unsigned int particleCountMax)
            { return owned(E::create(texturePath, blending, particleCountMax)); })
        .staticMethod("getTextureBlendingFromString", &E::getTextureBlendingFromString)
        .method(
            "setTexture",
            [](E* self, const char* path, E::TextureBlending blending) { self->setTexture(path, blending); },
            [](E* self, Texture* texture, E::TextureBlending blending) { self->setTexture(texture, blending); })
        .method("getTexture", &E::getTexture)
        .method("setTextureBlending", &E::setTextureBlending)
        .method("getTextureBlending", &E::getTextureBlending)
        .method("start", &E::start)
        .method("stop", &E::stop)
        .method("isStarted", &E::isStarted)
        .method("isActive", &E::isActive)
        .method("emitOnce", &E::emitOnce)
        .method("update", &E::update)
        .method("draw", &E::draw)
        .method("getParticlesCount", &E::getParticlesCount)
        .method("setEmissionRate", &E::setEmissionRate)
        .method("getEmissionRate", &E::getEmissionRate)
        .method("setParticleCountMax", &E::setParticleCountMax)
        .method("getParticleCountMax", &E::getParticleCountMax)
        .method("setSize", &E::setSize)
        .method("getSizeStartMin", &E::getSizeStartMin)
        .method("getSizeStartMax", &E::getSizeStartMax)
        .method("getSizeEndMin", &E::getSizeEndMin)
        .method("getSizeEndMax", &E::getSizeEndMax)
        .method("setEnergy", &E::setEnergy)
        .method("getEnergyMin", &E::getEnergyMin)
        .method("getEnergyMax", &E::getEnergyMax)
        .method("setColor", &E::setColor)
        .method("getColorStart", &E::getColorStart)
        .method("getColorStartVariance", &E::getColorStartVariance)
        .method("getColorEnd", &E::getColorEnd)
        .method("getColorEndVariance", &E::getColorEndVariance)
        .method("setPosition", &E::setPosition)
        .method("getPosition", &E::getPosition)
        .method("getPositionVariance", &E::getPositionVariance)
        .method("setVelocity", &E::setVelocity)
        .method("getVelocity", &E::getVelocity)
        .method("getVelocityVariance", &E::getVelocityVariance)
        .method("setAcceleration", &E::setAcceleration)
        .method("getAcceleration", &E::getAcceleration)
        .method("getAccelerationVariance", &E::getAccelerationVariance)
        .method("setRotationPerParticle", &E::setRotationPerParticle)
        .method("getRotationPerParticleSpeedMin", &E::getRotationPerParticleSpeedMin)
        .method("getRotationPerParticleSpeedMax", &E::getRotationPerParticleSpeedMax)
        .method("setRotation", &E::setRotation)
        .method("getRotationSpeedMin", &E::getRotationSpeedMin)
        .method("getRotationSpeedMax", &E::getRotationSpeedMax)
        .method("getRotationAxis", &E::getRotationAxis)
        .method("getRotationAxisVariance", &E::getRotationAxisVariance)
        .method("setEllipsoid", &E::setEllipsoid)
        .method("isEllipsoid", &E::isEllipsoid)
        .method("setOrbit", &E::setOrbit)
        .method("getOrbitPosition", &E::getOrbitPosition)
        .method("getOrbitVelocity", &E::getOrbitVelocity)
        .method("getOrbitAcceleration", &E::getOrbitAcceleration)
        .method("setSpriteAnimated", &E::setSpriteAnimated)
        .method("isSpriteAnimated", &E::isSpriteAnimated)
        .method("setSpriteLooped", &E::setSpriteLooped)
        .method("isSpriteLooped", &E::isSpriteLooped)
        .method("setSpriteFrameRandomOffset", &E::setSpriteFrameRandomOffset)
        .method("getSpriteFrameRandomOffset", &E::getSpriteFrameRandomOffset)
        .method("setSpriteFrameDuration", &E::setSpriteFrameDuration)
        .method("getSpriteFrameDuration", &E::getSpriteFrameDuration)
        .method("getSpriteWidth", &E::getSpriteWidth)
        .method("getSpriteHeight", &E::getSpriteHeight)
        .method("getSpriteFrameCount", &E::getSpriteFrameCount)
        .method("setSpriteTexCoords",
                [](E* self, unsigned int frameCount, LuaArray<float> texCoords)
                {
                    if (holdsFrames(texCoords, 4 * static_cast<size_t>(frameCount)))
                        self->setSpriteTexCoords(frameCount, texCoords.get());
                })
        .method(
            "setSpriteFrameCoords",
            [](E* self, unsigned int frameCount, LuaArray<Rectangle> frames)
            {
                if (holdsFrames(frames, frameCount))
                    self->setSpriteFrameCoords(frameCount, frames.get());
            },
            [](E* self, unsigned int frameCount, int width, int height)
            { self->setSpriteFrameCoords(frameCount, width, height); })
        .method("getNode", &E::getNode)
        .method("clone", [](E* self) { return owned(self->clone()); })
        .enumeration<E::TextureBlending>();
}

// The node's side of the attachment.
void bindParticleAttachments(lua_State* L)
{
    ClassBinding<Node>(L, "Node")
        .method("getParticleEmitter", &Node::getParticleEmitter)
        .method("setParticleEmitter", &Node::setParticleEmitter);
}

} // namespace

void bindParticleClasses(lua_State* L)
{
    bindParticleEmitter(L);
    bindParticleAttachments(L);
}

} // namespace tessera
