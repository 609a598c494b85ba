// Drawing a 257 x 257 terrain of 64 patches: the patches and triangles each frame draws at each
// level of detail (every patch held at one level), and on a flight over it where levels and
// frustum culling choose for themselves.
#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "graphics/HeightField.h"
#include "graphics/RenderState.h"
#include "graphics/Terrain.h"
#include "graphics/TerrainGeometry.h"
#include "graphics/TerrainPatch.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace tessera;

namespace
{

const unsigned int SIDE = 257;
const unsigned int PATCH = 32;
const unsigned int LEVELS = 4;

unsigned int gameWidth()
{
    return test::GLContext::WIDTH;
}
unsigned int gameHeight()
{
    return test::GLContext::HEIGHT;
}

/** Rolling hills, so levels differ in shape as well as in count. */
Terrain* hills()
{
    HeightField* field = HeightField::create(SIDE, SIDE);
    float* h = field->getArray();
    for (unsigned int z = 0; z < SIDE; ++z)
        for (unsigned int x = 0; x < SIDE; ++x)
            h[z * SIDE + x] = 0.5f + 0.25f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
    return Terrain::create(field, Vector3(1, 40, 1), PATCH, LEVELS, 0.5f);
}

/** The level the patch drew last: the one whose material getMaterial(-1) picks. */
unsigned int levelOf(TerrainPatch* patch)
{
    Material* current = patch->getMaterial(-1);
    for (unsigned int level = 0; level < patch->getMaterialCount(); ++level)
        if (patch->getMaterial(static_cast<int>(level)) == current)
            return level;
    return 0;
}

/** Triangles of a level's strip (degenerate joins included), skirts on both sides. */
double trianglesAt(unsigned int level)
{
    const unsigned int side = TerrainLevelGeometry::sampleCount(PATCH, 1u << level) + 2;
    return static_cast<double>(TerrainLevelGeometry::stripIndexCount(side, side) - 2);
}

struct Setup
{
    Scene* scene = nullptr;
    Terrain* terrain = nullptr;
    Camera* camera = nullptr;

    bool start(benchmark::State& state)
    {
        if (!test::GLContext::require())
        {
            state.SkipWithError("no X display for a GL context");
            return false;
        }
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
        gameServices::Provider provider{};
        provider.width = &gameWidth;
        provider.height = &gameHeight;
        gameServices::provide(provider);
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        RenderState::initialize();
        terrain = hills();
        scene = Scene::create();
        scene->addNode("ground")->setTerrain(terrain);
        camera = Camera::createPerspective(60, 640.0f / 480.0f, 1, 2000);
        scene->addNode("eye")->setCamera(camera);
        scene->setActiveCamera(camera);
        return true;
    }

    void frame(benchmark::State& state)
    {
        // One frame first: it builds the patches' materials, which later frames reuse.
        terrain->draw();
        glFinish();
        double patches = 0.0;
        double triangles = 0.0;
        for (auto _ : state)
        {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            patches = terrain->draw();
            glFinish();
        }
        // What the last frame drew: the same every frame, as nothing moves.
        triangles = 0.0;
        for (unsigned int i = 0; i < terrain->getPatchCount(); ++i)
        {
            TerrainPatch* patch = terrain->getPatch(i);
            const BoundingBox& box = patch->getBoundingBox(true);
            if (!terrain->isFlagSet(Terrain::FRUSTUM_CULLING) || box.intersects(camera->getFrustum()))
                triangles += trianglesAt(levelOf(patch));
        }
        state.counters["patches"] = patches;
        state.counters["triangles"] = triangles;
    }

    ~Setup()
    {
        if (camera)
            camera->release();
        if (scene)
            scene->release();
        if (terrain)
            terrain->release();
        RenderState::finalize();
        gameServices::provide(gameServices::Provider{});
    }
};

// Every patch at the level of the argument: a parallel projection makes each patch cover the
// same share of the screen, chosen so that its area asks for that level; nothing is culled.
void TerrainAtOneLevel(benchmark::State& state)
{
    Setup setup;
    if (!setup.start(state))
        return;
    const unsigned int level = static_cast<unsigned int>(state.range(0));
    const float share = 1.0f / (10.0f * (level + 0.5f));
    const float a = std::sqrt(share) * 2 / PATCH;
    Matrix projection;
    projection.m[0] = a;
    projection.m[5] = 0;
    projection.m[6] = 0.001f;
    projection.m[9] = a;
    projection.m[10] = 0;
    setup.camera->setProjectionMatrix(projection);
    setup.terrain->setFlag(Terrain::FRUSTUM_CULLING, false);
    setup.frame(state);
    state.counters["level"] = level;
}
BENCHMARK(TerrainAtOneLevel)->DenseRange(0, LEVELS - 1)->Unit(benchmark::kMillisecond);

// From the argument's height, looking down at 45 degrees: far patches coarsen and those out of
// view are culled.
void TerrainFlyover(benchmark::State& state)
{
    Setup setup;
    if (!setup.start(state))
        return;
    Node* eye = setup.camera->getNode();
    eye->setTranslation(0, static_cast<float>(state.range(0)), 150);
    eye->rotateX(-MATH_PIOVER2 * 0.5f);
    setup.frame(state);
}
BENCHMARK(TerrainFlyover)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMillisecond);

} // namespace
