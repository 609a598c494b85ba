/*
 * Reads a "particle" properties namespace into a ParticleFile, bringing counts and sizes into
 * range, and reports a missing namespace, "sprite" namespace or image path as a fatal create
 * report. ParticleFile::read hands readParticle to parseRefusing. readParticle resets the struct,
 * checks the namespaces, then reads the sprite values and the particle values. The count and
 * readVector helpers keep absent or negative values from overwriting the struct's defaults with
 * unusable numbers.
 */
#include "graphics/ParticleFile.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"

#include <cstring>

namespace tessera
{
namespace
{

// The reporter of the fatal report a load makes of a refused file.
const char* const CREATE_REPORTER = "tessera::ParticleEmitter::create";

/** A count read from a file, of which negative values make no sense: they count as 0. */
unsigned int count(const Properties* space, const char* name)
{
    // For example, -5 and 0 both give 0, which callers turn into their own defaults.
    const int value = space->getInt(name);
    return value > 0 ? static_cast<unsigned int>(value) : 0u;
}

void readVector(const Properties* space, const char* name, Vector3* out)
{
    // An absent key leaves `out` as it was, so the zero vectors of a fresh ParticleFile stay in
    // place.
    if (space->exists(name))
        Properties::parseVector3(space->getString(name), out);
}

void readVector(const Properties* space, const char* name, Vector4* out)
{
    if (space->exists(name))
        Properties::parseVector4(space->getString(name), out);
}

bool readParticle(Properties* properties, ParticleFile* file, LoadError* error)
{
    *file = ParticleFile();
    // The struct was reset just above, so a refused read leaves defaults behind and not an earlier
    // file's values.
    if (!properties || std::strcmp(properties->getNamespace(), "particle") != 0)
        return LoadError::fail(error, CREATE_REPORTER,
                               "Properties object must be non-null and have namespace equal to 'particle'.");
    // Rewinding makes the lookup start from the first nested namespace even if the namespace was
    // iterated before. Only that first namespace is checked, so "sprite" must come first.
    properties->rewind();
    Properties* sprite = properties->getNextNamespace();
    if (!sprite || std::strcmp(sprite->getNamespace(), "sprite") != 0)
        return LoadError::fail(error, CREATE_REPORTER,
                               "Failed to load particle emitter: required namespace 'sprite' is missing.");
    if (!sprite->getPath("path", &file->path))
        return LoadError::fail(error, CREATE_REPORTER,
                               "Failed to load particle emitter: required image file path ('path') is missing.");
    // Both frame sizes are kept signed so that they can be clamped below; a width of -8 becomes 0.
    file->blending = ParticleEmitter::getTextureBlendingFromString(sprite->getString("blending"));
    // A negative frame size is no size: the whole texture, as 0.
    file->frameWidth = sprite->getInt("width");
    file->frameHeight = sprite->getInt("height");
    if (file->frameWidth < 0)
        file->frameWidth = 0;
    if (file->frameHeight < 0)
        file->frameHeight = 0;
    file->animated = sprite->getBool("animated");
    file->looped = sprite->getBool("looped");
    file->frameCount = count(sprite, "frameCount");
    // Caps the count at FRAME_COUNT_LIMIT, because the emitter allocates its frame array for that
    // many frames.
    if (file->frameCount > ParticleEmitter::FRAME_COUNT_LIMIT)
        file->frameCount = ParticleEmitter::FRAME_COUNT_LIMIT;
    file->frameRandomOffset = count(sprite, "frameRandomOffset");
    // For example, 12.7 becomes 12 and -3 becomes 0.
    const float duration = sprite->getFloat("frameDuration");
    // Truncated to whole milliseconds; what an unsigned millisecond count cannot hold is 0.
    file->frameDuration = duration >= 0.0f && duration < 4294967040.0f ? static_cast<unsigned int>(duration) : 0u;

    // Below 1 the defaults; above what one batch draws, the most it draws.
    const unsigned int countMax = count(properties, "particleCountMax");
    // For example, 0 or a negative value gives 100, 20000 gives PARTICLE_COUNT_MAX_LIMIT, and 500
    // stays 500.
    file->particleCountMax = countMax == 0 ? 100u
                             : countMax > ParticleEmitter::PARTICLE_COUNT_MAX_LIMIT
                                 ? ParticleEmitter::PARTICLE_COUNT_MAX_LIMIT
                                 : countMax;
    const unsigned int rate = count(properties, "emissionRate");
    // A rate of 0 or a negative rate gives the default of 10, the same as the emitter's own
    // default.
    file->emissionRate = rate == 0 ? 10u : rate;
    file->ellipsoid = properties->getBool("ellipsoid");
    // Sizes, energies and rotation speeds are taken as read, with no ordering or range check
    // between each min and max.
    file->sizeStartMin = properties->getFloat("sizeStartMin");
    file->sizeStartMax = properties->getFloat("sizeStartMax");
    file->sizeEndMin = properties->getFloat("sizeEndMin");
    file->sizeEndMax = properties->getFloat("sizeEndMax");
    file->energyMin = properties->getLong("energyMin");
    file->energyMax = properties->getLong("energyMax");
    // An absent colorEnd or velocityVar stays zero here, although the emitter's own defaults for
    // them are ones.
    readVector(properties, "colorStart", &file->colorStart);
    readVector(properties, "colorStartVar", &file->colorStartVariance);
    readVector(properties, "colorEnd", &file->colorEnd);
    readVector(properties, "colorEndVar", &file->colorEndVariance);
    readVector(properties, "position", &file->position);
    readVector(properties, "positionVar", &file->positionVariance);
    readVector(properties, "velocity", &file->velocity);
    readVector(properties, "velocityVar", &file->velocityVariance);
    readVector(properties, "acceleration", &file->acceleration);
    readVector(properties, "accelerationVar", &file->accelerationVariance);
    file->rotationPerParticleSpeedMin = properties->getFloat("rotationPerParticleSpeedMin");
    file->rotationPerParticleSpeedMax = properties->getFloat("rotationPerParticleSpeedMax");
    file->rotationSpeedMin = properties->getFloat("rotationSpeedMin");
    file->rotationSpeedMax = properties->getFloat("rotationSpeedMax");
    readVector(properties, "rotationAxis", &file->rotationAxis);
    readVector(properties, "rotationAxisVar", &file->rotationAxisVariance);
    file->orbitPosition = properties->getBool("orbitPosition");
    file->orbitVelocity = properties->getBool("orbitVelocity");
    file->orbitAcceleration = properties->getBool("orbitAcceleration");
    return true;
}

} // namespace

bool ParticleFile::read(Properties* properties, ParticleFile* file, LoadError* error)
{
    // A value that is no number is the read's refusal; the reading goes on with 0 in its place.
    return parseRefusing(error, [&](LoadError* e) { return readParticle(properties, file, e); });
}

} // namespace tessera
