/*
 * Simulates and draws camera-facing sprite particles for a scene node. A file or the setters fill
 * in ranges and variances; emitOnce draws each new particle's values from them and places it
 * through the node's world matrix. update accumulates elapsed milliseconds, emits at the emission
 * rate, ages particles and moves them, and drops dead ones by swapping the last live particle into
 * their slot, so the live ones always fill the front of the pool. draw sends them to a SpriteBatch
 * that setTexture builds for the active camera's view. Every emitter draws from one shared random
 * state, so a seed reproduces particles only when the calls come in the same order.
 */
#include "graphics/ParticleEmitter.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/ParticleFile.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/StateBlock.h"
#include "graphics/Texture.h"
#include "math/MathUtil.h"
#include "math/Vector2.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace tessera
{
namespace
{

// getTextureBlendingFromString and enumTable both read this table; the unprefixed match there
// depends on every name here starting with the six characters "BLEND_".
const EnumName blendingNames[] = {{"BLEND_OPAQUE", ParticleEmitter::BLEND_OPAQUE},
                                  {"BLEND_TRANSPARENT", ParticleEmitter::BLEND_TRANSPARENT},
                                  {"BLEND_ADDITIVE", ParticleEmitter::BLEND_ADDITIVE},
                                  {"BLEND_MULTIPLIED", ParticleEmitter::BLEND_MULTIPLIED}};

// Reports of the loads keep the name they are known by, whichever function finds the fault.
const char* const PARTICLE_EMITTER_CREATE_REPORTER = "tessera::ParticleEmitter::create";

// Simulation steps are at least this long: shorter updates only accumulate.
const double UPDATE_STEP_MIN = 8.0;

// The values are drawn from a generator of C's rand shape with a 15-bit range (0 to 32767), so
// that a seed gives the same particles everywhere; the platform's own rand reaches 2^31 - 1.
const int RANDOM_MAX = 32767;
// One state for all emitters; it starts at 1 until seedRandom changes it.
unsigned int randomState = 1;

// Each call advances the state once and returns its bits 16 to 30, so the result stays within 0 to
// RANDOM_MAX.
int random15()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fffu);
}

/** 0 to 1. */
float unitRandom()
{
    // Dividing by RANDOM_MAX makes both ends reachable: 0 gives 0.0 and 32767 gives 1.0.
    return static_cast<float>(random15()) / RANDOM_MAX;
}

/** -1 to 1. */
float signedRandom()
{
    // Maps 0..1 onto -1..1: 0.5 gives 0.0, 1.0 gives 1.0.
    return 2.0f * unitRandom() - 1.0f;
}

Vector3 varied(const Vector3& base, const Vector3& variance)
{
    // The draws are separate statements because the order in which function arguments are
    // evaluated is unspecified; this fixes x, then y, then z, so a seed yields the same vector on
    // every compiler.
    const float x = signedRandom();
    const float y = signedRandom();
    const float z = signedRandom();
    return Vector3(base.x + x * variance.x, base.y + y * variance.y, base.z + z * variance.z);
}

// Same as the Vector3 form, with a fourth draw for w; an all-zero variance returns the base
// unchanged.
Vector4 varied(const Vector4& base, const Vector4& variance)
{
    const float x = signedRandom();
    const float y = signedRandom();
    const float z = signedRandom();
    const float w = signedRandom();
    return Vector4(base.x + x * variance.x, base.y + y * variance.y, base.z + z * variance.z, base.w + w * variance.w);
}

/** Float milliseconds to the integer ones a particle counts, saturating (NaN is 0). */
int toMilliseconds(double value)
{
    // Used for lifetimes: a negative or NaN difference becomes zero or less, and update treats
    // that as a dead particle.
    return MathUtil::saturatingInt(value);
}

/**
 * A stored energy back as the long it was set as, saturating: a long's float may lie just past
 * the long range (the largest long rounds up to 2^63), and NaN (from a file) is 0.
 */
long toLong(float value)
{
    // NaN is the only value that is not equal to itself.
    if (!(value == value))
        return 0;
    // The limits are compared as floats; converting a float at or beyond them back to long would
    // be undefined, so those cases return the limit directly.
    if (value >= static_cast<float>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (value <= static_cast<float>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    return static_cast<long>(value);
}

/** The upper-left 3 x 3 part of a matrix applied to a vector. */
Vector3 turned(const Matrix& m, const Vector3& v)
{
    // transformVector leaves out the matrix's translation, so only the node's rotation and scale
    // reach the vector; emitOnce adds the translation on its own afterwards.
    Vector3 out;
    m.transformVector(v, &out);
    return out;
}

} // namespace

// The table is built on the first call and reused after that.
template <>
const EnumTable& enumTable<ParticleEmitter::TextureBlending>()
{
    static const EnumTable table = makeEnumTable("ParticleEmitter::TextureBlending", blendingNames);
    return table;
}

// The pool is sized once, clamped to PARTICLE_COUNT_MAX_LIMIT, and allocated with at least one
// element; setParticleCountMax can later lower the live limit but never raise it past _poolSize.
ParticleEmitter::ParticleEmitter(unsigned int particleCountMax)
    : _poolSize(std::min(particleCountMax, PARTICLE_COUNT_MAX_LIMIT)), _particleCountMax(_poolSize),
      _particles(new Particle[_poolSize == 0 ? 1 : _poolSize])
{
    // Coordinates are u0, v0, u1, v1 with v flipped, so this single frame covers the whole texture
    // until setTexture or the frame setters replace it.
    static const float wholeTexture[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    setFrames(1, wholeTexture);
}

ParticleEmitter::~ParticleEmitter()
{
    delete _spriteBatch;
    delete[] _particles;
    delete[] _spriteFrameCoords;
}

ParticleEmitter* ParticleEmitter::create(const char* url)
{
    // The unique_ptr frees the parsed file on every path once create(space) has returned.
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
        TESSERA_ERROR("Failed to create particle emitter from file.");
    Properties* space = properties.get();
    // When the root namespace has no name, the emitter's settings are taken from the first
    // namespace nested under it.
    if (!*space->getNamespace())
    {
        space->rewind();
        space = space->getNextNamespace();
    }
    return create(space);
}

ParticleEmitter* ParticleEmitter::create(Properties* properties)
{
    // parse does all the work and leaves the emitter, or the failure, in the two out-parameters
    // that loadOrReport passes it.
    return loadOrReport<ParticleEmitter>([&](ParticleEmitter** emitter, LoadError* error)
                                         { return parse(properties, emitter, error); });
}

bool ParticleEmitter::parse(Properties* properties, ParticleEmitter** result, LoadError* error)
{
    *result = nullptr;
    // The file's values are all read and checked before any texture or emitter is created.
    ParticleFile file;
    if (!ParticleFile::read(properties, &file, error))
        return false;

    Texture* parsed = nullptr;
    // A successful parse can still hand back a null texture, which is why the next check exists.
    if (!Texture::parse(file.path.c_str(), true, &parsed, error))
        return false;
    RefPtr<Texture> texture = adoptRef(parsed);
    if (!texture)
        return LoadError::fail(error, PARTICLE_EMITTER_CREATE_REPORTER,
                               "Failed to create texture for particle emitter.");
    // adoptRef takes over the reference that create returned, so an early exit from here on would
    // release the emitter.
    RefPtr<ParticleEmitter> emitter = adoptRef(create(texture.get(), file.blending, file.particleCountMax));
    emitter->setEmissionRate(file.emissionRate);
    emitter->_ellipsoid = file.ellipsoid;
    emitter->setSize(file.sizeStartMin, file.sizeStartMax, file.sizeEndMin, file.sizeEndMax);
    emitter->setEnergy(file.energyMin, file.energyMax);
    emitter->setColor(file.colorStart, file.colorStartVariance, file.colorEnd, file.colorEndVariance);
    emitter->setPosition(file.position, file.positionVariance);
    emitter->setVelocity(file.velocity, file.velocityVariance);
    emitter->setAcceleration(file.acceleration, file.accelerationVariance);
    emitter->setRotationPerParticle(file.rotationPerParticleSpeedMin, file.rotationPerParticleSpeedMax);
    emitter->setRotation(file.rotationSpeedMin, file.rotationSpeedMax, file.rotationAxis, file.rotationAxisVariance);
    emitter->setSpriteAnimated(file.animated);
    emitter->setSpriteLooped(file.looped);
    emitter->setSpriteFrameRandomOffset(file.frameRandomOffset);
    emitter->setSpriteFrameDuration(file.frameDuration);
    emitter->setOrbit(file.orbitPosition, file.orbitVelocity, file.orbitAcceleration);
    // This must come after create's setTexture: the grid is sized from the texture's width and
    // height, and setTexture resets the frames to one whole-texture frame.
    emitter->setSpriteFrameCoords(file.frameCount, file.frameWidth, file.frameHeight);
    *result = emitter.take();
    return true;
}

ParticleEmitter* ParticleEmitter::create(const char* texturePath, TextureBlending textureBlending,
                                         unsigned int particleCountMax)
{
    // This local reference is released on return; create adds its own through the SpriteBatch.
    RefPtr<Texture> texture = adoptRef(Texture::create(texturePath, true));
    if (!texture)
        TESSERA_ERROR("Failed to create texture for particle emitter.");
    return create(texture.get(), textureBlending, particleCountMax);
}

ParticleEmitter* ParticleEmitter::create(Texture* texture, TextureBlending textureBlending,
                                         unsigned int particleCountMax)
{
    // Only a warning: the constructor clamps the count itself, for example 100000 becomes
    // PARTICLE_COUNT_MAX_LIMIT.
    if (particleCountMax > PARTICLE_COUNT_MAX_LIMIT)
        TESSERA_WARN("A particle count of %u is more than one batch draws; the emitter takes %u.", particleCountMax,
                     PARTICLE_COUNT_MAX_LIMIT);
    auto* emitter = new ParticleEmitter(particleCountMax);
    emitter->setTexture(texture, textureBlending);
    return emitter;
}

ParticleEmitter::TextureBlending ParticleEmitter::getTextureBlendingFromString(const char* name)
{
    if (name)
    {
        // Example: "ADDITIVE" matches the third entry through entry.name + 6, and "BLEND_ADDITIVE"
        // matches it directly; any other string, including lowercase, falls through.
        for (const EnumName& entry : blendingNames)
        {
            // With or without the "BLEND_" prefix, exactly.
            if (std::strcmp(name, entry.name) == 0 || std::strcmp(name, entry.name + 6) == 0)
                return static_cast<TextureBlending>(entry.value);
        }
    }
    // A null or unknown name gives transparent blending instead of an error.
    return BLEND_TRANSPARENT;
}

void ParticleEmitter::seedRandom(unsigned int seed)
{
    // Seeds the state shared by every emitter, not only this one.
    randomState = seed;
}

void ParticleEmitter::setTexture(const char* texturePath, TextureBlending textureBlending)
{
    // A texture that cannot be made leaves the current batch and frames as they are.
    RefPtr<Texture> texture = adoptRef(Texture::create(texturePath, true));
    if (!texture)
    {
        TESSERA_WARN("Failed set new texture on particle emitter: %s", texturePath ? texturePath : "");
        return;
    }
    setTexture(texture.get(), textureBlending);
}

void ParticleEmitter::setTexture(Texture* texture, TextureBlending textureBlending)
{
    // A null texture returns before anything is touched, so no batch is built and no blend state
    // is set; clone depends on this case.
    if (!texture)
        return;
    // The new batch is built before the old one is deleted and holds up to the whole pool, never
    // just the current limit.
    SpriteBatch* batch = SpriteBatch::create(texture, nullptr, _poolSize);
    batch->getSampler()->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    delete _spriteBatch;
    _spriteBatch = batch;
    RenderState::StateBlock* state = _spriteBatch->getStateBlock();
    // Depth is tested but not written, so sprites are hidden by opaque geometry but do not hide
    // each other by draw order.
    state->setDepthWrite(false);
    state->setDepthTest(true);
    // Reapplies the blending to the new batch, whose state block starts out fresh.
    setTextureBlending(textureBlending);

    _spriteWidth = static_cast<float>(texture->getWidth());
    _spriteHeight = static_cast<float>(texture->getHeight());
    // The reciprocals convert pixel rectangles to texture coordinates; a zero-size texture gives 0
    // rather than a division by zero.
    _spriteWidthRatio = _spriteWidth > 0.0f ? 1.0f / _spriteWidth : 0.0f;
    _spriteHeightRatio = _spriteHeight > 0.0f ? 1.0f / _spriteHeight : 0.0f;
    const Rectangle whole(0.0f, 0.0f, _spriteWidth, _spriteHeight);
    // Every texture change resets the frames to one whole-texture frame, so any frame layout must
    // be set afterwards.
    setSpriteFrameCoords(1, &whole);
}

Texture* ParticleEmitter::getTexture() const
{
    return _spriteBatch ? _spriteBatch->getSampler()->getTexture() : nullptr;
}

void ParticleEmitter::setTextureBlending(TextureBlending textureBlending)
{
    // The value is checked and stored even when there is no batch yet; setTexture applies it
    // later.
    if (textureBlending < BLEND_OPAQUE || textureBlending > BLEND_MULTIPLIED)
        TESSERA_ERROR("Unsupported texture blending mode (%d).", static_cast<int>(textureBlending));
    _textureBlending = textureBlending;
    if (!_spriteBatch)
        return;
    RenderState::StateBlock* state = _spriteBatch->getStateBlock();
    switch (textureBlending)
    {
    case BLEND_OPAQUE:
        state->setBlend(false);
        break;
    case BLEND_TRANSPARENT:
        state->setBlend(true);
        state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
        state->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_ADDITIVE:
        state->setBlend(true);
        state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
        state->setBlendDst(RenderState::BLEND_ONE);
        break;
    // Source factor zero and destination source colour make the result the framebuffer colour
    // times the sprite colour, which can only darken.
    case BLEND_MULTIPLIED:
        state->setBlend(true);
        state->setBlendSrc(RenderState::BLEND_ZERO);
        state->setBlendDst(RenderState::BLEND_SRC_COLOR);
        break;
    }
}

ParticleEmitter::TextureBlending ParticleEmitter::getTextureBlending() const
{
    return _textureBlending;
}

void ParticleEmitter::start()
{
    // Starting only lets update emit; the emitter still needs a node, and emission runs at the
    // rate's pace from the next update on.
    _started = true;
}

void ParticleEmitter::stop()
{
    // Stopping ends emission only: the live particles keep ageing and drawing until they die.
    _started = false;
}

bool ParticleEmitter::isStarted() const
{
    return _started;
}

bool ParticleEmitter::isActive() const
{
    // Without a node nothing can be emitted or drawn, so leftover particles no longer count.
    return _started || (_node && _particleCount > 0);
}

void ParticleEmitter::emitOnce(unsigned int particleCount)
{
    // The limit may have been lowered below the live count.
    const unsigned int room = _particleCountMax > _particleCount ? _particleCountMax - _particleCount : 0;
    // Example: with a limit of 100 and 98 live particles, a request for 5 emits 2.
    particleCount = std::min(particleCount, room);
    // The node's world matrix places every new particle, so nothing is emitted without one.
    if (particleCount == 0 || !_node)
        return;

    const Matrix& world = _node->getWorldMatrix();
    Vector3 translation;
    world.getTranslation(&translation);

    for (unsigned int i = 0; i < particleCount; ++i)
    {
        // The new particle goes into the first unused slot, which keeps live particles packed at
        // the front.
        Particle& p = _particles[_particleCount];
        p.colorStart = varied(_colorStart, _colorStartVariance);
        p.colorEnd = varied(_colorEnd, _colorEndVariance);
        p.color = p.colorStart;

        // Energy is the lifetime in milliseconds, drawn uniformly between the stored minimum and
        // maximum and saturated to int.
        p.energyStart = p.energy = toMilliseconds(_energyMin + unitRandom() * (_energyMax - _energyMin));
        p.sizeStart = p.size = _sizeStartMin + unitRandom() * (_sizeStartMax - _sizeStartMin);
        p.sizeEnd = _sizeEndMin + unitRandom() * (_sizeEndMax - _sizeEndMin);
        p.rotationPerParticleSpeed =
            _rotationPerParticleSpeedMin + unitRandom() * (_rotationPerParticleSpeedMax - _rotationPerParticleSpeedMin);
        // The starting angle is a random fraction of the particle's own spin speed, so particles
        // with a speed of zero all start at angle 0.
        p.angle = unitRandom() * p.rotationPerParticleSpeed;
        p.rotationSpeed = _rotationSpeedMin + unitRandom() * (_rotationSpeedMax - _rotationSpeedMin);

        if (_ellipsoid)
        {
            // A point in the unit ball, drawn until one falls inside (about half of them do).
            Vector3 point;
            do
            {
                // Rejection sampling: a point of the cube is kept only when it falls inside the
                // unit sphere, then scaled per axis by the variance, which makes the spawn volume
                // an ellipsoid.
                const float x = signedRandom();
                const float y = signedRandom();
                const float z = signedRandom();
                point.set(x, y, z);
            } while (point.lengthSquared() > 1.0f);
            p.position.set(_position.x + point.x * _positionVariance.x, _position.y + point.y * _positionVariance.y,
                           _position.z + point.z * _positionVariance.z);
        }
        else
        {
            p.position = varied(_position, _positionVariance);
        }
        p.velocity = varied(_velocity, _velocityVariance);
        p.acceleration = varied(_acceleration, _accelerationVariance);
        p.rotationAxis = varied(_rotationAxis, _rotationAxisVariance);

        // With an orbit flag set, the spawn offset, velocity or acceleration is turned by the
        // node's rotation and scale; without it, the value keeps its world-space direction.
        if (_orbitPosition)
            p.position = turned(world, p.position);
        if (_orbitVelocity)
            p.velocity = turned(world, p.velocity);
        if (_orbitAcceleration)
            p.acceleration = turned(world, p.acceleration);
        // The axis is turned only when the particle will actually spin, which is the same
        // condition update uses.
        if (p.rotationSpeed != 0.0f && !p.rotationAxis.isZero())
            p.rotationAxis = turned(world, p.rotationAxis);
        // The node's translation is always added, so the position lands in world space whether or
        // not the offset was turned.
        p.position += translation;

        // A random start frame never reaches past the frames there are.
        const unsigned int offset = std::min(_spriteFrameRandomOffset, _spriteFrameCount);
        // Example: with an offset of 3 and 8 frames, the start frame is 0, 1 or 2; an offset of 0
        // always starts at frame 0.
        p.frame = offset > 0 ? static_cast<unsigned int>(random15()) % offset : 0;
        p.timeOnCurrentFrame = 0.0f;
        ++_particleCount;
    }
}

void ParticleEmitter::update(float elapsedTime)
{
    // Same condition as isActive: a stopped emitter with no node or no particles does nothing.
    if (!_started && (!_node || _particleCount == 0))
        return;
    _updateTime += elapsedTime;
    // Example: two updates of 5 ms step nothing on the first call and step once with t = 10 on the
    // second.
    if (_updateTime < UPDATE_STEP_MIN)
        return;
    const double t = _updateTime;
    _updateTime = 0.0;
    // t is in milliseconds for energy and emission; dt is the same span in seconds for motion and
    // frames.
    const float dt = static_cast<float>(t * 0.001);

    if (_started && _emissionRate != 0)
    {
        // Emission time carries its remainder across steps, so rates that do not divide the step
        // evenly still average out.
        _emissionTime += static_cast<float>(t);
        // An endless or undefined time (from an elapsed time of that kind) would stay so forever.
        if (!std::isfinite(_emissionTime))
            _emissionTime = 0.0f;
        // Example: at a rate of 50, _timePerEmission is 20 ms; 45 ms of accumulated time gives due
        // = 2.25, so 2 particles are emitted and 5 ms are kept.
        const double due = static_cast<double>(_emissionTime) / _timePerEmission;
        // More than the pool holds cannot be emitted anyway; the cut keeps the count in range.
        const int emitted = !(due < static_cast<double>(PARTICLE_COUNT_MAX_LIMIT) + 1.0)
                                ? static_cast<int>(PARTICLE_COUNT_MAX_LIMIT) + 1
                                : static_cast<int>(due);
        if (emitted > 0)
        {
            if (static_cast<int>(_timePerEmission) > 0)
                _emissionTime = std::fmod(_emissionTime, _timePerEmission);
            // Emission happens before ageing, so new particles lose this step's time straight
            // away; emitOnce also trims the count to the free room.
            emitOnce(static_cast<unsigned int>(emitted));
        }
    }

    for (unsigned int i = 0; i < _particleCount; ++i)
    {
        Particle& p = _particles[i];
        // Energy goes through float and double so the subtraction cannot overflow int;
        // toMilliseconds then saturates the result.
        p.energy = toMilliseconds(static_cast<double>(static_cast<float>(p.energy)) - t);
        if (p.energy <= 0)
        {
            // The last particle takes the slot; it is not updated in this step.
            if (i != _particleCount - 1)
                p = _particles[_particleCount - 1];
            --_particleCount;
            continue;
        }
        if (p.rotationSpeed != 0.0f && !p.rotationAxis.isZero())
        {
            // _rotation is shared scratch storage; each particle's velocity and acceleration are
            // turned about its own axis by its speed times dt.
            Matrix::createRotation(p.rotationAxis, p.rotationSpeed * dt, &_rotation);
            _rotation.transformPoint(&p.velocity);
            _rotation.transformPoint(&p.acceleration);
        }
        // Explicit Euler order: velocity is updated first, then position uses the new velocity.
        p.velocity += p.acceleration * dt;
        p.position += p.velocity * dt;
        p.angle += p.rotationPerParticleSpeed * dt;

        // percent goes from 0 at birth to just under 1 near death; for example, energy 250 of 1000
        // gives 0.75, and colour and size are interpolated linearly by it.
        const float percent = 1.0f - static_cast<float>(p.energy) / static_cast<float>(p.energyStart);
        p.color = p.colorStart + (p.colorEnd - p.colorStart) * percent;
        p.size = p.sizeStart + (p.sizeEnd - p.sizeStart) * percent;
        if (_spriteAnimated)
            updateFrame(p, percent, dt);
    }
}

void ParticleEmitter::updateFrame(Particle& p, float percent, float dt) const
{
    // In looped mode the frame moves forward by time, at most once per step even when dt covers
    // several frame durations, and wraps to 0 after the last frame.
    if (_spriteLooped)
    {
        p.timeOnCurrentFrame += dt;
        if (p.timeOnCurrentFrame >= _spriteFrameDurationSecs)
        {
            ++p.frame;
            p.timeOnCurrentFrame -= _spriteFrameDurationSecs;
            if (p.frame >= _spriteFrameCount)
                p.frame = 0;
        }
        return;
    }
    // Otherwise the frame follows the particle's life: with 4 frames each covers 0.25, so at
    // percent 0.6 on frame 1, 0.35 of progress is at least 0.25 and the frame becomes 2; it stops
    // at the last frame and never advances more than once per step.
    const float spent = static_cast<float>(p.frame) * _spritePercentPerFrame;
    p.timeOnCurrentFrame = percent - spent;
    if (p.frame + 1 < _spriteFrameCount && percent - spent >= _spritePercentPerFrame)
        ++p.frame;
}

unsigned int ParticleEmitter::draw()
{
    if (!_started && (!_node || _particleCount == 0))
        return 0;
    // A started emitter that has nothing alive yet still returns 1 but draws nothing.
    if (_particleCount == 0)
        return 1;
    // The sprites face the active camera of the node's scene; without one there is no view.
    Scene* scene = _node ? _node->getScene() : nullptr;
    Camera* camera = scene ? scene->getActiveCamera() : nullptr;
    if (!camera || !_spriteBatch)
        return 0;

    _spriteBatch->setProjectionMatrix(camera->getViewProjectionMatrix());
    _spriteBatch->start();
    // The camera node's world matrix supplies the sprites' facing axes; a camera without a node
    // uses the identity matrix, which gives world x and y.
    const Matrix& view = camera->getNode() ? camera->getNode()->getWorldMatrix() : Matrix::identity();
    const Vector3 right(view.m[0], view.m[1], view.m[2]);
    const Vector3 up(view.m[4], view.m[5], view.m[6]);
    const Vector2 pivot(0.5f, 0.5f);
    for (unsigned int i = 0; i < _particleCount; ++i)
    {
        const Particle& p = _particles[i];
        // A frame beyond the current frame count (possible after frames were replaced while
        // particles lived) draws with frame 0.
        const float* coords = _spriteFrameCoords + 4 * (p.frame < _spriteFrameCount ? p.frame : 0);
        _spriteBatch->draw(p.position, right, up, p.size, p.size, coords[0], coords[1], coords[2], coords[3], p.color,
                           pivot, p.angle);
    }
    _spriteBatch->finish();
    return 1;
}

unsigned int ParticleEmitter::getParticlesCount() const
{
    return _particleCount;
}

void ParticleEmitter::setEmissionRate(unsigned int rate)
{
    _emissionRate = rate;
    // A rate of 0 makes this infinite; update skips emission whenever the rate is 0, so that value
    // is never divided by.
    _timePerEmission = 1000.0f / static_cast<float>(rate);
}

unsigned int ParticleEmitter::getEmissionRate() const
{
    return _emissionRate;
}

void ParticleEmitter::setParticleCountMax(unsigned int max)
{
    // Lowering the limit keeps the particles already alive; emitOnce just finds no room until
    // enough of them die.
    _particleCountMax = std::min(max, _poolSize);
}

unsigned int ParticleEmitter::getParticleCountMax() const
{
    return _particleCountMax;
}

void ParticleEmitter::setSize(float startMin, float startMax, float endMin, float endMax)
{
    _sizeStartMin = startMin;
    _sizeStartMax = startMax;
    _sizeEndMin = endMin;
    _sizeEndMax = endMax;
}

float ParticleEmitter::getSizeStartMin() const
{
    return _sizeStartMin;
}

float ParticleEmitter::getSizeStartMax() const
{
    return _sizeStartMax;
}

float ParticleEmitter::getSizeEndMin() const
{
    return _sizeEndMin;
}

float ParticleEmitter::getSizeEndMax() const
{
    return _sizeEndMax;
}

void ParticleEmitter::setEnergy(long energyMin, long energyMax)
{
    // Stored as float so emitOnce can interpolate between the two; the getters convert back
    // through toLong.
    _energyMin = static_cast<float>(energyMin);
    _energyMax = static_cast<float>(energyMax);
}

long ParticleEmitter::getEnergyMin() const
{
    return toLong(_energyMin);
}

long ParticleEmitter::getEnergyMax() const
{
    return toLong(_energyMax);
}

void ParticleEmitter::setColor(const Vector4& start, const Vector4& startVariance, const Vector4& end,
                               const Vector4& endVariance)
{
    _colorStart = start;
    _colorStartVariance = startVariance;
    _colorEnd = end;
    _colorEndVariance = endVariance;
}

const Vector4& ParticleEmitter::getColorStart() const
{
    return _colorStart;
}

const Vector4& ParticleEmitter::getColorStartVariance() const
{
    return _colorStartVariance;
}

const Vector4& ParticleEmitter::getColorEnd() const
{
    return _colorEnd;
}

const Vector4& ParticleEmitter::getColorEndVariance() const
{
    return _colorEndVariance;
}

void ParticleEmitter::setPosition(const Vector3& position, const Vector3& positionVariance)
{
    _position = position;
    _positionVariance = positionVariance;
}

const Vector3& ParticleEmitter::getPosition() const
{
    return _position;
}

const Vector3& ParticleEmitter::getPositionVariance() const
{
    return _positionVariance;
}

void ParticleEmitter::setVelocity(const Vector3& velocity, const Vector3& velocityVariance)
{
    _velocity = velocity;
    _velocityVariance = velocityVariance;
}

const Vector3& ParticleEmitter::getVelocity() const
{
    return _velocity;
}

const Vector3& ParticleEmitter::getVelocityVariance() const
{
    return _velocityVariance;
}

void ParticleEmitter::setAcceleration(const Vector3& acceleration, const Vector3& accelerationVariance)
{
    _acceleration = acceleration;
    _accelerationVariance = accelerationVariance;
}

const Vector3& ParticleEmitter::getAcceleration() const
{
    return _acceleration;
}

const Vector3& ParticleEmitter::getAccelerationVariance() const
{
    return _accelerationVariance;
}

void ParticleEmitter::setRotationPerParticle(float speedMin, float speedMax)
{
    _rotationPerParticleSpeedMin = speedMin;
    _rotationPerParticleSpeedMax = speedMax;
}

float ParticleEmitter::getRotationPerParticleSpeedMin() const
{
    return _rotationPerParticleSpeedMin;
}

float ParticleEmitter::getRotationPerParticleSpeedMax() const
{
    return _rotationPerParticleSpeedMax;
}

void ParticleEmitter::setRotation(float speedMin, float speedMax, const Vector3& axis, const Vector3& axisVariance)
{
    _rotationSpeedMin = speedMin;
    _rotationSpeedMax = speedMax;
    _rotationAxis = axis;
    _rotationAxisVariance = axisVariance;
}

float ParticleEmitter::getRotationSpeedMin() const
{
    return _rotationSpeedMin;
}

float ParticleEmitter::getRotationSpeedMax() const
{
    return _rotationSpeedMax;
}

const Vector3& ParticleEmitter::getRotationAxis() const
{
    return _rotationAxis;
}

const Vector3& ParticleEmitter::getRotationAxisVariance() const
{
    return _rotationAxisVariance;
}

void ParticleEmitter::setEllipsoid(bool ellipsoid)
{
    _ellipsoid = ellipsoid;
}

bool ParticleEmitter::isEllipsoid() const
{
    return _ellipsoid;
}

void ParticleEmitter::setOrbit(bool orbitPosition, bool orbitVelocity, bool orbitAcceleration)
{
    _orbitPosition = orbitPosition;
    _orbitVelocity = orbitVelocity;
    _orbitAcceleration = orbitAcceleration;
}

bool ParticleEmitter::getOrbitPosition() const
{
    return _orbitPosition;
}

bool ParticleEmitter::getOrbitVelocity() const
{
    return _orbitVelocity;
}

bool ParticleEmitter::getOrbitAcceleration() const
{
    return _orbitAcceleration;
}

void ParticleEmitter::setSpriteAnimated(bool animated)
{
    _spriteAnimated = animated;
}

bool ParticleEmitter::isSpriteAnimated() const
{
    return _spriteAnimated;
}

void ParticleEmitter::setSpriteLooped(bool looped)
{
    _spriteLooped = looped;
}

bool ParticleEmitter::isSpriteLooped() const
{
    return _spriteLooped;
}

void ParticleEmitter::setSpriteFrameRandomOffset(unsigned int maxOffset)
{
    _spriteFrameRandomOffset = maxOffset;
}

unsigned int ParticleEmitter::getSpriteFrameRandomOffset() const
{
    return _spriteFrameRandomOffset;
}

void ParticleEmitter::setSpriteFrameDuration(long duration)
{
    // The seconds copy is what looped animation compares against on each update.
    _spriteFrameDuration = static_cast<unsigned int>(duration);
    _spriteFrameDurationSecs = static_cast<float>(_spriteFrameDuration) / 1000.0f;
}

long ParticleEmitter::getSpriteFrameDuration() const
{
    return static_cast<long>(_spriteFrameDuration);
}

unsigned int ParticleEmitter::getSpriteWidth() const
{
    // The float width from the texture is truncated back to the pixel count.
    return static_cast<unsigned int>(_spriteWidth);
}

unsigned int ParticleEmitter::getSpriteHeight() const
{
    return static_cast<unsigned int>(_spriteHeight);
}

unsigned int ParticleEmitter::getSpriteFrameCount() const
{
    return _spriteFrameCount;
}

void ParticleEmitter::setFrames(unsigned int frameCount, const float* texCoords)
{
    // No frames would leave nothing to draw a particle with: one frame over the whole texture.
    static const float wholeTexture[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    // A frame count of zero or a null array falls back to one whole-texture frame, so draw always
    // has at least frame 0.
    if (frameCount == 0 || !texCoords)
    {
        frameCount = 1;
        texCoords = wholeTexture;
    }
    // The new array is filled before the old one is freed, so texCoords may point into the current
    // array, as clone's call does.
    auto* coords = new float[4 * static_cast<size_t>(frameCount)];
    std::memcpy(coords, texCoords, 4 * sizeof(float) * frameCount);
    delete[] _spriteFrameCoords;
    _spriteFrameCoords = coords;
    _spriteFrameCount = frameCount;
    // Example: 4 frames give 0.25 of a particle's life per frame in non-looped animation.
    _spritePercentPerFrame = 1.0f / static_cast<float>(frameCount);
}

void ParticleEmitter::setSpriteTexCoords(unsigned int frameCount, const float* texCoords)
{
    // texCoords holds four floats per frame in the u0, v0, u1, v1 order that draw reads.
    setFrames(frameCount, texCoords);
}

void ParticleEmitter::setSpriteFrameCoords(unsigned int frameCount, const Rectangle* frameCoords)
{
    if (frameCount == 0 || !frameCoords)
    {
        setFrames(0, nullptr);
        return;
    }
    std::unique_ptr<float[]> coords(new float[4 * static_cast<size_t>(frameCount)]);
    for (unsigned int i = 0; i < frameCount; ++i)
    {
        const Rectangle& r = frameCoords[i];
        float* c = coords.get() + 4 * i;
        // Pixel rectangles become texture coordinates with v flipped: on a 256 x 128 texture, x
        // 64, y 0, width 64, height 64 gives 0.25, 1.0, 0.5, 0.5.
        c[0] = r.x * _spriteWidthRatio;
        c[1] = 1.0f - r.y * _spriteHeightRatio;
        c[2] = c[0] + r.width * _spriteWidthRatio;
        c[3] = c[1] - r.height * _spriteHeightRatio;
    }
    setFrames(frameCount, coords.get());
}

void ParticleEmitter::setSpriteFrameCoords(unsigned int frameCount, int width, int height)
{
    if (frameCount == 0)
    {
        setFrames(0, nullptr);
        return;
    }
    // The count is clamped to FRAME_COUNT_LIMIT before the rectangles are allocated.
    frameCount = std::min(frameCount, FRAME_COUNT_LIMIT);
    std::unique_ptr<Rectangle[]> frames(new Rectangle[frameCount]);
    // Uses the current texture's size, so a texture set later replaces this grid with one whole
    // frame.
    frameGrid(frameCount, width, height, static_cast<unsigned int>(_spriteWidth),
              static_cast<unsigned int>(_spriteHeight), frames.get());
    setSpriteFrameCoords(frameCount, frames.get());
}

void ParticleEmitter::frameGrid(unsigned int frameCount, int width, int height, unsigned int textureWidth,
                                unsigned int textureHeight, Rectangle* frames)
{
    // A frame size of 0 (or less) is the texture's; a frame larger than the texture still
    // makes one column or row, so the grid never divides by zero.
    const float w = width > 0 ? static_cast<float>(width) : static_cast<float>(textureWidth);
    const float h = height > 0 ? static_cast<float>(height) : static_cast<float>(textureHeight);
    const unsigned int columns =
        w > 0.0f ? std::max(1u, static_cast<unsigned int>(static_cast<float>(textureWidth) / w)) : 1u;
    const unsigned int rows =
        h > 0.0f ? std::max(1u, static_cast<unsigned int>(static_cast<float>(textureHeight) / h)) : 1u;
    for (unsigned int k = 0; k < frameCount; ++k)
    {
        // Frames run left to right and then top to bottom: on a 256 x 128 texture with 64 x 64
        // frames there are 4 columns and 2 rows, so frame 5 is column 1, row 1 at (64, 64), and
        // frame 8 falls past the last row.
        const unsigned int column = k % columns;
        const unsigned int row = k / columns;
        // Frames past the last row get an empty rectangle, which maps to a zero-area sprite.
        frames[k] = row < rows ? Rectangle(static_cast<float>(column) * w, static_cast<float>(row) * h, w, h)
                               : Rectangle(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

const float* ParticleEmitter::getSpriteFrameTexCoords(unsigned int frame) const
{
    // Null for any frame at or past the count.
    return frame < _spriteFrameCount ? _spriteFrameCoords + 4 * frame : nullptr;
}

Node* ParticleEmitter::getNode() const
{
    return _node;
}

void ParticleEmitter::setNode(Node* node)
{
    // Only stored; emitOnce reads the node's world matrix and draw reads its scene's camera, each
    // time they run.
    _node = node;
}

NodeAttachment* ParticleEmitter::cloneAttachment(NodeCloneContext& /*context*/)
{
    // The clone context is not used: an emitter copies its own settings and holds no references to
    // other nodes.
    return clone();
}

ParticleEmitter* ParticleEmitter::clone()
{
    // The copy gets the current limit as its pool size, its own settings, and no live particles.
    auto* copy = new ParticleEmitter(_particleCountMax);
    copy->setTexture(getTexture(), _textureBlending);
    // Assigned again because setTexture returns early for a null texture without storing the
    // blending, which would otherwise be lost.
    copy->_textureBlending = _textureBlending;
    copy->setEmissionRate(_emissionRate);
    copy->_ellipsoid = _ellipsoid;
    copy->setSize(_sizeStartMin, _sizeStartMax, _sizeEndMin, _sizeEndMax);
    // Energies are copied as the stored floats, skipping the round trip through long.
    copy->_energyMin = _energyMin;
    copy->_energyMax = _energyMax;
    copy->setColor(_colorStart, _colorStartVariance, _colorEnd, _colorEndVariance);
    copy->setPosition(_position, _positionVariance);
    copy->setVelocity(_velocity, _velocityVariance);
    copy->setAcceleration(_acceleration, _accelerationVariance);
    copy->setRotationPerParticle(_rotationPerParticleSpeedMin, _rotationPerParticleSpeedMax);
    copy->setRotation(_rotationSpeedMin, _rotationSpeedMax, _rotationAxis, _rotationAxisVariance);
    // Placed after setTexture, which resets the frames, so the copy keeps the source's frame
    // layout.
    copy->setFrames(_spriteFrameCount, _spriteFrameCoords);
    copy->setSpriteAnimated(_spriteAnimated);
    copy->setSpriteLooped(_spriteLooped);
    copy->setSpriteFrameRandomOffset(_spriteFrameRandomOffset);
    copy->setSpriteFrameDuration(_spriteFrameDuration);
    copy->setOrbit(_orbitPosition, _orbitVelocity, _orbitAcceleration);
    return copy;
}

ParticleEmitter* Node::getParticleEmitter() const
{
    // The static_cast assumes the PARTICLE_EMITTER slot holds only emitters, which
    // setParticleEmitter ensures here.
    return static_cast<ParticleEmitter*>(attachment(NodeAttachment::PARTICLE_EMITTER));
}

void Node::setParticleEmitter(ParticleEmitter* emitter)
{
    // The emitter goes into the node's PARTICLE_EMITTER attachment slot; null is passed straight
    // to attach.
    attach(NodeAttachment::PARTICLE_EMITTER, emitter);
}

} // namespace tessera
