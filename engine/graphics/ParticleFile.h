#pragma once

#include "graphics/ParticleEmitter.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <string>

namespace tessera
{

struct LoadError;
class Properties;

/**
 * What a "particle" namespace asks for, read and checked without touching GL; creating the
 * emitter from it only loads the texture. Values a pool or a frame array would be sized by
 * are brought into range here.
 */
struct ParticleFile
{
    // "sprite"
    std::string path;
    ParticleEmitter::TextureBlending blending = ParticleEmitter::BLEND_TRANSPARENT;
    int frameWidth = 0;
    int frameHeight = 0;
    bool animated = false;
    bool looped = false;
    unsigned int frameCount = 0;
    unsigned int frameRandomOffset = 0;
    unsigned int frameDuration = 0;

    // "particle"
    unsigned int particleCountMax = 100;
    unsigned int emissionRate = 10;
    bool ellipsoid = false;
    float sizeStartMin = 0.0f;
    float sizeStartMax = 0.0f;
    float sizeEndMin = 0.0f;
    float sizeEndMax = 0.0f;
    long energyMin = 0;
    long energyMax = 0;
    Vector4 colorStart;
    Vector4 colorStartVariance;
    Vector4 colorEnd;
    Vector4 colorEndVariance;
    Vector3 position;
    Vector3 positionVariance;
    Vector3 velocity;
    Vector3 velocityVariance;
    Vector3 acceleration;
    Vector3 accelerationVariance;
    float rotationPerParticleSpeedMin = 0.0f;
    float rotationPerParticleSpeedMax = 0.0f;
    float rotationSpeedMin = 0.0f;
    float rotationSpeedMax = 0.0f;
    Vector3 rotationAxis;
    Vector3 rotationAxisVariance;
    bool orbitPosition = false;
    bool orbitVelocity = false;
    bool orbitAcceleration = false;

    /**
     * Reads a "particle" namespace. False, with the report a load makes, when the namespace or
     * its "sprite" namespace or image path is missing, or a value is no number.
     */
    static bool read(Properties* properties, ParticleFile* file, LoadError* error);
};

} // namespace tessera
