// Particle emitters at the most particles one emitter takes: the simulation step alone, and the
// camera-facing draw (the quads built into the sprite batch and drawn, finished by the GPU).
#include "graphics/ImageFiles.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/RenderState.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tessera;

namespace
{

// The whole file is read as bytes through the stream buffer, with no newline translation.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** A full emitter on a node of a scene under a perspective camera, its particles long-lived. */
class FullEmitter
{
public:
    FullEmitter()
    {
        // The viewport matches the size of the GL context.
        _game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
        // The sprite shaders are copied from the resource directory into the temporary folder
        // under res/shaders/.
        for (const char* shader : {"sprite.vert", "sprite.frag"})
            _folder.write(std::string("res/shaders/") + shader,
                          readFile(std::string(TESSERA_RESOURCE_DIR "/shaders/") + shader));
        // A 32×32 RGBA image of pattern bytes (32·32·4 = 4,096) is written as spark.png, the
        // texture the emitter is created with below.
        imagefiles::PngSpec spec;
        spec.width = spec.height = 32;
        spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        spec.pixels = imagefiles::pattern(32 * 32 * 4);
        _folder.writeBytes("spark.png", imagefiles::png(spec));

        _scene = Scene::create("bench");
        Node* eye = _scene->addNode("eye");
        eye->setTranslation(0, 0, 30);
        Camera* camera = Camera::createPerspective(45, 4.0f / 3.0f, 0.1f, 100);
        eye->setCamera(camera);
        _scene->setActiveCamera(camera);
        camera->release();

        emitter = ParticleEmitter::create("spark.png", ParticleEmitter::BLEND_ADDITIVE,
                                          ParticleEmitter::PARTICLE_COUNT_MAX_LIMIT);
        // Equal minimum and maximum energy of 1,000,000,000 keep particles alive through any run,
        // so the count stays at the maximum.
        emitter->setEnergy(1000000000, 1000000000);
        emitter->setPosition(Vector3(), Vector3(5, 5, 5));
        emitter->setVelocity(Vector3(0, 1, 0), Vector3(1, 1, 1));
        emitter->setAcceleration(Vector3(0, -0.1f, 0), Vector3());
        emitter->setRotation(0.5f, 1.0f, Vector3(0, 1, 0), Vector3(0.1f, 0, 0.1f));
        emitter->setRotationPerParticle(-1, 1);
        emitter->setColor(Vector4(1, 0.5f, 0, 1), Vector4(0, 0.2f, 0, 0), Vector4(0.2f, 0.2f, 0.2f, 0), Vector4());
        emitter->setSize(0.2f, 0.4f, 1, 2);
        _scene->addNode("emitter")->setParticleEmitter(emitter);
        emitter->release();
        // Seeding before emitOnce makes each run start from the same particle attributes.
        ParticleEmitter::seedRandom(7);
        emitter->emitOnce(ParticleEmitter::PARTICLE_COUNT_MAX_LIMIT);
    }

    ~FullEmitter()
    {
        _scene->release();
        // The render state is finalized only after the scene that used it has been released.
        RenderState::finalize();
    }

    ParticleEmitter* emitter = nullptr;

private:
    test::RecordingGame _game;
    test::TempFolder _folder;
    Scene* _scene = nullptr;
};

void ParticleUpdateAtMax(benchmark::State& state)
{
    if (!test::GLContext::require())
    {
        state.SkipWithError("no X display for a GL context");
        return;
    }
    FullEmitter full;
    for (auto _ : state)
    {
        // Each iteration advances the simulation by 16, about one frame at 60 per second.
        full.emitter->update(16);
        benchmark::DoNotOptimize(full.emitter->getParticlesCount());
    }
    // Items processed are iterations multiplied by the live particle count.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * full.emitter->getParticlesCount());
}
BENCHMARK(ParticleUpdateAtMax)->Unit(benchmark::kMicrosecond);

void ParticleDrawAtMax(benchmark::State& state)
{
    if (!test::GLContext::require())
    {
        state.SkipWithError("no X display for a GL context");
        return;
    }
    FullEmitter full;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(full.emitter->draw());
        // glFinish waits for the GPU to finish the draw, so the timing covers the rendering and
        // not just issuing the commands.
        glFinish();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * full.emitter->getParticlesCount());
}
BENCHMARK(ParticleDrawAtMax)->Unit(benchmark::kMicrosecond);

} // namespace
