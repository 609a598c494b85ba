// Particle files of any shape through the reader that creating an emitter starts with, then
// the frame grid the file asks for: nothing may crash, read or write out of bounds or allocate
// without bound, and what the reader accepts is in range for a pool and a frame array. A
// refusal (a value that does not parse) comes back as an error that says why, and a fatal report
// is a finding. The texture is never
// loaded (that needs GL); the file named "spark.png" exists in the run's own folder, the
// resource path, so a path can be found.
#include "BytesStream.h"
#include "FuzzSupport.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/ParticleFile.h"
#include "math/Rectangle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::fuzz;

namespace
{

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    makeFolder("tessera-particle-fuzz-");
    write("spark.png", "a texture");
    useFolderForResources();
    trapFatalReports();
}

void readParticle(Properties* space)
{
    ParticleFile file;
    LoadError error;
    if (!ParticleFile::read(space, &file, &error))
    {
        if (error.reporter.empty() || error.message.empty())
            __builtin_trap(); // a refusal always says why
        return;
    }
    if (file.particleCountMax == 0 || file.particleCountMax > ParticleEmitter::PARTICLE_COUNT_MAX_LIMIT ||
        file.emissionRate == 0 || file.frameCount > ParticleEmitter::FRAME_COUNT_LIMIT || file.frameWidth < 0 ||
        file.frameHeight < 0)
        __builtin_trap();
    // The grid over a few texture sizes, as setSpriteFrameCoords cuts it once the texture is in.
    const unsigned int frames = file.frameCount == 0 ? 1 : file.frameCount;
    std::vector<Rectangle> grid(frames);
    for (unsigned int size : {1u, 7u, 64u, 4096u})
        ParticleEmitter::frameGrid(frames, file.frameWidth, file.frameHeight, size, size, grid.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    BytesStream stream(data, size);
    std::string error;
    std::unique_ptr<Properties> root(Properties::create(&stream, &error));
    if (!root)
        return 0;
    // As ParticleEmitter::create takes a file: the root when it is named, else its first
    // namespace; and every other namespace too, as a URL could select any of them.
    readParticle(*root->getNamespace() ? root.get() : root->getNextNamespace());
    root->rewind();
    while (Properties* space = root->getNextNamespace())
        readParticle(space);
    return 0;
}
