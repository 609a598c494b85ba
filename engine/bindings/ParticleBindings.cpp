/*
 * Registers ParticleEmitter with Lua, and gives Node and Joint methods to get and set an attached
 * emitter. Most methods map straight onto the emitter. The two sprite setters that take arrays
 * first use holdsFrames to check the array's length; if it is short they log a warning and set
 * nothing. getSpriteFrameTexCoords and frameGrid work on the raw Lua stack. Each has a test that
 * accepts the call by argument types and a handler that range-checks its number, then returns 1
 * result or -1 after ScriptUtil::fail. bindParticleClasses is the entry point.
 */
#include "bindings/Bindings.h"

#include "bindings/BindingChecks.h"
#include "bindings/BindingHelpers.h"
#include "bindings/CoreResults.h"
#include "core/Properties.h"

#include "foundation/Logger.h"
#include "graphics/Joint.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "math/Rectangle.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "script/ScriptBinding.h"

#include <vector>

namespace tessera
{
namespace
{

// The source tag on warnings from holdsFrames, which both setSpriteTexCoords and
// setSpriteFrameCoords go through.
const char* const SET_SPRITE_COORDS_REPORTER = "tessera::ParticleEmitter::setSpriteFrameCoords";

/** A script's array must hold every frame the emitter will read from it. */
template <class E>
bool holdsFrames(const LuaArray<E>& array, size_t count)
{
    // count is in array elements: floats for texture coordinates, rectangles for frame
    // coordinates.
    if (array.holds(count))
        return true;
    // For example, 3 frames of texture coordinates need 12 floats, so an array of 10 logs "holds
    // 10 values where 12 are needed". The sizes are cast to match %u.
    Logger::report(Logger::LEVEL_WARN, SET_SPRITE_COORDS_REPORTER, "The array holds %u values where %u are needed.",
                   static_cast<unsigned int>(array.size()), static_cast<unsigned int>(count));
    // Returning false makes the calling lambda skip the engine setter, so a short array leaves the
    // emitter unchanged instead of raising a script error.
    return false;
}

/** The four texture coordinates of a frame as a table; a frame at or past the count is the script's error. */
int getSpriteFrameTexCoordsFromScript(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // With no emitter in the first argument, the call ends with -1, the same failure return as the
    // range check below.
    ScriptUtil::LuaObject* self = binding::refSelf<ParticleEmitter>(L, error);
    if (!self)
        return -1;
    const auto* emitter = static_cast<const ParticleEmitter*>(self->instance);
    // acceptsFrame has already required a number here, so this reads the script's value, not a
    // conversion fallback.
    const lua_Number frame = lua_tonumber(L, 2);
    const unsigned int count = emitter->getSpriteFrameCount();
    // The negated test also refuses NaN. With a count of 4, 3.5 passes and is truncated to frame
    // 3, while 4 and -1 are refused.
    if (!(frame >= 0) || frame >= static_cast<lua_Number>(count))
    {
        ScriptUtil::fail(L, error, "Parameter 1: frame %.0f is out of range (count %u).", frame, count);
        return -1;
    }
    // Pushes the frame's four coordinates as a single table; return 1 tells Lua there is one
    // result.
    binding::pushNumbers(L, emitter->getSpriteFrameTexCoords(static_cast<unsigned int>(frame)), 4);
    return 1;
}

bool acceptsFrame(lua_State* L)
{
    // Accepts only an emitter userdata in argument 1 and a number in argument 2.
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TNUMBER;
}

/**
 * frameGrid(frameCount, width, height, textureWidth, textureHeight): the rectangles as a table,
 * for at most FRAME_COUNT_LIMIT frames (the most an emitter takes).
 */
int frameGridFromScript(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    const lua_Number requested = lua_tonumber(L, 1);
    // As with frames, the negated test refuses NaN and negatives. The cap also bounds the vector
    // allocated below. A request of 2.7 passes and yields 2 frames.
    if (!(requested >= 0) || requested > ParticleEmitter::FRAME_COUNT_LIMIT)
    {
        ScriptUtil::fail(L, error, "Parameter 1: %.0f frames where at most %u are taken.", requested,
                         ParticleEmitter::FRAME_COUNT_LIMIT);
        return -1;
    }
    const auto frameCount = static_cast<unsigned int>(requested);
    // The vector is sized before the call so frameGrid writes exactly frameCount rectangles into
    // it.
    std::vector<Rectangle> frames(frameCount);
    // Width and height are read as ints and the texture size as unsigned. acceptsGrid has already
    // made all five arguments numbers.
    ParticleEmitter::frameGrid(frameCount, static_cast<int>(lua_tointeger(L, 2)), static_cast<int>(lua_tointeger(L, 3)),
                               static_cast<unsigned int>(lua_tounsigned(L, 4)),
                               static_cast<unsigned int>(lua_tounsigned(L, 5)), frames.data());
    // The table's array part is sized for frameCount entries before they are filled.
    lua_createtable(L, static_cast<int>(frameCount), 0);
    for (unsigned int i = 0; i < frameCount; ++i)
    {
        binding::pushResult<Rectangle>(L, Rectangle(frames[i]));
        // Lua tables are 1-based, so frame i is stored at key i + 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// frameGrid is accepted only when all five arguments are numbers.
bool acceptsGrid(lua_State* L)
{
    for (int i = 1; i <= 5; ++i)
        if (lua_type(L, i) != LUA_TNUMBER)
            return false;
    return true;
}

void bindParticleEmitter(lua_State* L)
{
    using E = ParticleEmitter;
    // The path form of create checks the texture path as parameter 1 with checkedText.
    ClassBinding<E>(L, "ParticleEmitter")
        .staticMethod(
            "create", [](const char* url) { return owned(E::create(url)); },
            [](Properties* properties) { return owned(E::create(properties)); },
            [](const char* texturePath, E::TextureBlending blending, unsigned int particleCountMax)
            { return owned(E::create(binding::checkedText(texturePath, 1), blending, particleCountMax)); })
        .staticMethod("getTextureBlendingFromString", &E::getTextureBlendingFromString)
        .staticMethod("seedRandom", &E::seedRandom)
        .method(
            "setTexture",
            [](E* self, const char* path, E::TextureBlending blending)
            { self->setTexture(binding::checkedText(path, 1), blending); },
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
                    // The product is taken in size_t, so 4 floats per frame cannot wrap for a
                    // large frameCount.
                    if (holdsFrames(texCoords, 4 * static_cast<size_t>(frameCount)))
                        self->setSpriteTexCoords(frameCount, texCoords.get());
                })
        .method(
            "setSpriteFrameCoords",
            [](E* self, unsigned int frameCount, LuaArray<Rectangle> frames)
            {
                // One rectangle per frame; the width-and-height form below takes no array, so it
                // needs no check.
                if (holdsFrames(frames, frameCount))
                    self->setSpriteFrameCoords(frameCount, frames.get());
            },
            [](E* self, unsigned int frameCount, int width, int height)
            { self->setSpriteFrameCoords(frameCount, width, height); })
        .overload("getSpriteFrameTexCoords",
                  ScriptUtil::Overload{2, &acceptsFrame, &getSpriteFrameTexCoordsFromScript, nullptr})
        .method("getSpriteBatch", &E::getSpriteBatch)
        .method("getNode", &E::getNode)
        .method("clone", [](E* self) { return owned(self->clone()); })
        .enumeration<E::TextureBlending>();
    // frameGrid is added after the class chain as a raw static overload, because its handler
    // builds the table on the stack itself.
    binding::addStaticOverload(L, "ParticleEmitter", "frameGrid",
                               ScriptUtil::Overload{5, &acceptsGrid, &frameGridFromScript, nullptr});
    binding::setConstant(L, "ParticleEmitter", "PARTICLE_COUNT_MAX_LIMIT", E::PARTICLE_COUNT_MAX_LIMIT);
    // The same limit that frameGridFromScript enforces, published so scripts can stay under it.
    binding::setConstant(L, "ParticleEmitter", "FRAME_COUNT_LIMIT", E::FRAME_COUNT_LIMIT);
}

// The node's side of the attachment.
void bindParticleAttachments(lua_State* L)
{
    // Adds emitter accessors to the Node binding.
    ClassBinding<Node>(L, "Node")
        .method("getParticleEmitter", &Node::getParticleEmitter)
        .method("setParticleEmitter", &Node::setParticleEmitter);
    // Joint's accessors are bound through lambdas rather than member pointers.
    ClassBinding<Joint>(L, "Joint")
        .method("getParticleEmitter", [](const Joint* self) { return self->getParticleEmitter(); })
        .method("setParticleEmitter", [](Joint* self, ParticleEmitter* emitter) { self->setParticleEmitter(emitter); });
}

} // namespace

void bindParticleClasses(lua_State* L)
{
    // The emitter class is bound first; the Node and Joint methods bound next take and return
    // ParticleEmitter values.
    bindParticleEmitter(L);
    bindParticleAttachments(L);
}

} // namespace tessera
