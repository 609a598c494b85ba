#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/NodeAttachment.h"

namespace tessera
{

class Node;
class NodeCloneContext;
class Properties;
struct LoadError;
class SpriteBatch;
class Texture;

/**
 * A pool of camera-facing textured particles for a node: emitted at a rate with start values
 * drawn from ranges, moved and faded on update, drawn as one sprite batch. The frame loop does
 * neither: the emitter's owner calls update and draw.
 */
class ParticleEmitter final : public Ref, public NodeAttachment
{
public:
    enum TextureBlending
    {
        BLEND_OPAQUE = 0,
        BLEND_TRANSPARENT = 1,
        BLEND_ADDITIVE = 2,
        BLEND_MULTIPLIED = 3
    };

    /**
     * The most particles one emitter takes: all of them must fit in one sprite batch, whose
     * 16-bit indices address at most 65535 vertices.
     */
    static constexpr unsigned int PARTICLE_COUNT_MAX_LIMIT = 10000;

    /** From a particle file ("file#id"; without an id, the file's first namespace). */
    static ParticleEmitter* create(const char* url);
    /** From a "particle" namespace; a definition that cannot be used, or its texture, is fatal. */
    static ParticleEmitter* create(Properties* properties);
    /** As create, but a refusal is null with the report create would make in `error`. */
    static ParticleEmitter* parse(Properties* properties, LoadError* error);
    /** Over a texture file, with a pool of particleCountMax (clamped to PARTICLE_COUNT_MAX_LIMIT). */
    static ParticleEmitter* create(const char* texturePath, TextureBlending textureBlending,
                                   unsigned int particleCountMax);

    /** Exact names, with or without the "BLEND_" prefix; anything else is BLEND_TRANSPARENT. */
    static TextureBlending getTextureBlendingFromString(const char* name);

    /** Seeds the generator every emitter draws its random values from (15-bit, as C's rand). */
    static void seedRandom(unsigned int seed);

    /** Keeps the old texture, with a warning, when the file cannot be loaded. */
    void setTexture(const char* texturePath, TextureBlending textureBlending);
    void setTexture(Texture* texture, TextureBlending textureBlending);
    Texture* getTexture() const;
    void setTextureBlending(TextureBlending textureBlending);
    TextureBlending getTextureBlending() const;

    void start();
    void stop();
    bool isStarted() const;
    /** Started, or on a node with particles still alive. */
    bool isActive() const;

    /** Emits up to `particleCount` particles at once, as far as the limit allows; needs a node. */
    void emitOnce(unsigned int particleCount);
    /** Simulates elapsedTime milliseconds (in steps of at least 8 milliseconds). */
    void update(float elapsedTime);
    /** Draws the live particles facing the active camera of the node's scene. */
    unsigned int draw();

    unsigned int getParticlesCount() const;
    void setEmissionRate(unsigned int rate);
    unsigned int getEmissionRate() const;
    /** The emission limit; never above the pool made at creation. */
    void setParticleCountMax(unsigned int max);
    unsigned int getParticleCountMax() const;

    void setSize(float startMin, float startMax, float endMin, float endMax);
    float getSizeStartMin() const;
    float getSizeStartMax() const;
    float getSizeEndMin() const;
    float getSizeEndMax() const;

    /** Milliseconds. */
    void setEnergy(long energyMin, long energyMax);
    long getEnergyMin() const;
    long getEnergyMax() const;

    void setColor(const Vector4& start, const Vector4& startVariance, const Vector4& end, const Vector4& endVariance);
    const Vector4& getColorStart() const;
    const Vector4& getColorStartVariance() const;
    const Vector4& getColorEnd() const;
    const Vector4& getColorEndVariance() const;

    void setPosition(const Vector3& position, const Vector3& positionVariance);
    const Vector3& getPosition() const;
    const Vector3& getPositionVariance() const;
    void setVelocity(const Vector3& velocity, const Vector3& velocityVariance);
    const Vector3& getVelocity() const;
    const Vector3& getVelocityVariance() const;
    void setAcceleration(const Vector3& acceleration, const Vector3& accelerationVariance);
    const Vector3& getAcceleration() const;
    const Vector3& getAccelerationVariance() const;

    /** Radians per second of each sprite's own rotation. */
    void setRotationPerParticle(float speedMin, float speedMax);
    float getRotationPerParticleSpeedMin() const;
    float getRotationPerParticleSpeedMax() const;
    /** Radians per second about an axis, turning velocity and acceleration. */
    void setRotation(float speedMin, float speedMax, const Vector3& axis, const Vector3& axisVariance);
    float getRotationSpeedMin() const;
    float getRotationSpeedMax() const;
    const Vector3& getRotationAxis() const;
    const Vector3& getRotationAxisVariance() const;

    void setEllipsoid(bool ellipsoid);
    bool isEllipsoid() const;
    /** Which start values turn with the node's world matrix. */
    void setOrbit(bool orbitPosition, bool orbitVelocity, bool orbitAcceleration);
    bool getOrbitPosition() const;
    bool getOrbitVelocity() const;
    bool getOrbitAcceleration() const;

    void setSpriteAnimated(bool animated);
    bool isSpriteAnimated() const;
    void setSpriteLooped(bool looped);
    bool isSpriteLooped() const;
    /** New particles start on a random frame below this (and below the frame count); 0 for frame 0. */
    void setSpriteFrameRandomOffset(unsigned int maxOffset);
    unsigned int getSpriteFrameRandomOffset() const;
    void setSpriteFrameDuration(long duration);
    long getSpriteFrameDuration() const;
    unsigned int getSpriteWidth() const;
    unsigned int getSpriteHeight() const;
    unsigned int getSpriteFrameCount() const;

    /**
     * Frames given as texture coordinates, four floats (s1, t1, s2, t2) each. A frame count of
     * 0 means one frame over the whole texture.
     */
    void setSpriteTexCoords(unsigned int frameCount, const float* texCoords);
    /** Frames given as rectangles in texels. */
    void setSpriteFrameCoords(unsigned int frameCount, const Rectangle* frameCoords);
    /**
     * Frames of width x height texels cut row by row from the texture's top left; a width or
     * height of 0 is the texture's. Frames beyond the grid are empty.
     */
    void setSpriteFrameCoords(unsigned int frameCount, int width, int height);
    /** The four texture coordinates of a frame, null beyond the frame count. */
    const float* getSpriteFrameTexCoords(unsigned int frame) const;

    Node* getNode() const override;
    /** Set and cleared by the node the emitter is attached to. */
    void setNode(Node* node) override;

    /** A stopped copy without particles or node, with the same texture and settings. */
    ParticleEmitter* clone();

    /** What the sprites are drawn with; null until a texture is set. */
    SpriteBatch* getSpriteBatch() const { return _spriteBatch; }

    /** The rectangles setSpriteFrameCoords(frameCount, width, height) cuts from a texture of that size. */
    static void frameGrid(unsigned int frameCount, int width, int height, unsigned int textureWidth,
                          unsigned int textureHeight, Rectangle* frames);

    /** The most frames an emitter takes: the frame array is allocated for all of them. */
    static constexpr unsigned int FRAME_COUNT_LIMIT = 4096;

private:
    NodeAttachment* cloneAttachment(NodeCloneContext& context) override;
    Ref* attachmentRef() override { return this; }

    /** Over a texture already loaded, which the emitter's batch then holds. */
    static ParticleEmitter* create(Texture* texture, TextureBlending textureBlending, unsigned int particleCountMax);

    struct Particle
    {
        Vector3 position;
        Vector3 velocity;
        Vector3 acceleration;
        Vector4 colorStart;
        Vector4 colorEnd;
        Vector4 color;
        float rotationPerParticleSpeed;
        Vector3 rotationAxis;
        float rotationSpeed;
        float angle;
        int energyStart;
        int energy;
        float sizeStart;
        float sizeEnd;
        float size;
        unsigned int frame;
        float timeOnCurrentFrame;
    };

    explicit ParticleEmitter(unsigned int particleCountMax);
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    ~ParticleEmitter() override;

    void setFrames(unsigned int frameCount, const float* texCoords);
    void updateFrame(Particle& particle, float percent, float dt) const;

    unsigned int _poolSize;
    unsigned int _particleCountMax;
    unsigned int _particleCount = 0;
    Particle* _particles;
    unsigned int _emissionRate = 10;
    bool _started = false;
    bool _ellipsoid = false;
    float _sizeStartMin = 1.0f;
    float _sizeStartMax = 1.0f;
    float _sizeEndMin = 1.0f;
    float _sizeEndMax = 1.0f;
    float _energyMin = 1000.0f;
    float _energyMax = 1000.0f;
    Vector4 _colorStart;
    Vector4 _colorStartVariance;
    Vector4 _colorEnd = Vector4(1, 1, 1, 1);
    Vector4 _colorEndVariance;
    Vector3 _position;
    Vector3 _positionVariance;
    Vector3 _velocity;
    Vector3 _velocityVariance = Vector3(1, 1, 1);
    Vector3 _acceleration;
    Vector3 _accelerationVariance;
    float _rotationPerParticleSpeedMin = 0.0f;
    float _rotationPerParticleSpeedMax = 0.0f;
    float _rotationSpeedMin = 0.0f;
    float _rotationSpeedMax = 0.0f;
    Vector3 _rotationAxis;
    Vector3 _rotationAxisVariance;
    Matrix _rotation;
    SpriteBatch* _spriteBatch = nullptr;
    TextureBlending _textureBlending = BLEND_TRANSPARENT;
    float _spriteWidth = 0.0f;
    float _spriteHeight = 0.0f;
    float _spriteWidthRatio = 0.0f;
    float _spriteHeightRatio = 0.0f;
    float* _spriteFrameCoords = nullptr;
    bool _spriteAnimated = false;
    bool _spriteLooped = false;
    unsigned int _spriteFrameCount = 1;
    unsigned int _spriteFrameRandomOffset = 0;
    unsigned int _spriteFrameDuration = 0;
    float _spriteFrameDurationSecs = 0.0f;
    float _spritePercentPerFrame = 1.0f;
    Node* _node = nullptr;
    bool _orbitPosition = false;
    bool _orbitVelocity = false;
    bool _orbitAcceleration = false;
    float _timePerEmission = 100.0f;
    float _emissionTime = 0.0f;
    double _updateTime = 0.0;
};

template <>
const EnumTable& enumTable<ParticleEmitter::TextureBlending>();

} // namespace tessera
