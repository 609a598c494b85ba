// What the material system costs a frame: 2,000 small meshes drawn through nodes, materials,
// passes and vertex bindings, and the same meshes drawn by hand-written GL calls with the same
// shader. Both ways run in every iteration, one after the other, so they share the machine's
// state; the counters give each way's time per frame (until the driver has finished) and their
// ratio, with the ratio of the time spent issuing the calls beside it, and a summary line
// repeats them.
#include "FlatColorFrame.h"

#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "math/Matrix.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace tessera;
using bench::FRAGMENT_SHADER;
using bench::MESH_COUNT;
using bench::VERTEX_SHADER;

namespace
{

/** One object as a model would hold it: its node, mesh and material. */
struct Object
{
    Node* node;
    Mesh* mesh;
    Material* material;
    Vector4 color;
};

class Scene2000
{
public:
    explicit Scene2000(Effect* effect) : _effect(effect)
    {
        const int columns = 50;
        for (int i = 0; i < MESH_COUNT; ++i)
        {
            Object o;
            o.node = Node::create("object");
            o.node->setTranslation(-0.98f + 0.04f * static_cast<float>(i % columns),
                                   -0.98f + 0.04f * static_cast<float>(i / columns % columns), 0.0f);
            o.mesh = Mesh::createQuad(0.0f, 0.0f, 0.03f, 0.03f);
            o.color = Vector4(static_cast<float>(i % 7) / 7.0f, static_cast<float>(i % 5) / 5.0f, 0.5f, 1.0f);
            o.material = Material::create(effect);
            o.material->setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_VIEW_PROJECTION_MATRIX");
            Pass* pass = o.material->getTechnique()->getPassByIndex(0);
            pass->getParameter("u_color")->setValue(o.color);
            VertexAttributeBinding* binding = VertexAttributeBinding::create(o.mesh, effect);
            pass->setVertexAttributeBinding(binding);
            binding->release();
            o.material->setNodeBinding(o.node);
            _objects.push_back(o);
        }
        _position = effect->getVertexAttribute("a_position");
        // The hand-written way records each mesh's layout in a vertex array object of its own,
        // as a careful program would.
        const GLuint location = static_cast<GLuint>(_position);
        for (Object& o : _objects)
        {
            GLuint vao = 0;
            glGenVertexArrays(1, &vao);
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, o.mesh->getVertexBuffer());
            glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(o.mesh->getVertexSize()),
                                  nullptr);
            glEnableVertexAttribArray(location);
            glBindVertexArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _vertexArrays.push_back(vao);
        }
        _matrix = glGetUniformLocation(effect->getProgram(), "u_worldViewProjectionMatrix");
        _colorLocation = glGetUniformLocation(effect->getProgram(), "u_color");
    }

    ~Scene2000()
    {
        glDeleteVertexArrays(static_cast<GLsizei>(_vertexArrays.size()), _vertexArrays.data());
        for (Object& o : _objects)
        {
            o.material->release();
            o.mesh->release();
            o.node->release();
        }
    }

    /** As a model draws: each pass of the current technique binds, draws and unbinds. */
    void drawThroughMaterials()
    {
        for (Object& o : _objects)
        {
            Technique* technique = o.material->getTechnique();
            for (unsigned int p = 0; p < technique->getPassCount(); ++p)
            {
                Pass* pass = technique->getPassByIndex(p);
                pass->bind();
                glDrawArrays(o.mesh->getPrimitiveType(), 0, static_cast<GLsizei>(o.mesh->getVertexCount()));
                pass->unbind();
            }
        }
    }

    /** The same pictures with the calls written out by hand. */
    void drawByHand()
    {
        for (size_t i = 0; i < _objects.size(); ++i)
        {
            const Object& o = _objects[i];
            glUseProgram(_effect->getProgram());
            glUniformMatrix4fv(_matrix, 1, GL_FALSE, o.node->getWorldViewProjectionMatrix().m);
            glUniform4f(_colorLocation, o.color.x, o.color.y, o.color.z, o.color.w);
            glBindVertexArray(_vertexArrays[i]);
            glDrawArrays(o.mesh->getPrimitiveType(), 0, static_cast<GLsizei>(o.mesh->getVertexCount()));
            glBindVertexArray(0);
        }
    }

private:
    Effect* _effect;
    std::vector<Object> _objects;
    std::vector<GLuint> _vertexArrays;
    int _position = -1;
    GLint _matrix = -1;
    GLint _colorLocation = -1;
};

/** Seconds to issue a frame's calls, and to have them finished by the driver. */
struct FrameTime
{
    double submit = 0.0;
    double finish = 0.0;

    void add(void (Scene2000::*draw)(), Scene2000& scene)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        (scene.*draw)();
        const auto submitted = std::chrono::steady_clock::now();
        glFinish();
        const auto finished = std::chrono::steady_clock::now();
        submit += std::chrono::duration<double>(submitted - start).count();
        finish += std::chrono::duration<double>(finished - start).count();
    }
};

void DrawTwoThousandMeshes(benchmark::State& state)
{
    if (!test::GLContext::require())
    {
        state.SkipWithError("no X display for a GL context");
        return;
    }
    glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
    RenderState::initialize();
    Effect* effect = Effect::createFromSource(VERTEX_SHADER, FRAGMENT_SHADER);
    FrameTime engine;
    FrameTime byHand;
    {
        Scene2000 scene(effect);
        // One frame each way first, so neither pays for first-use work inside the driver.
        FrameTime warmUp;
        warmUp.add(&Scene2000::drawThroughMaterials, scene);
        warmUp.add(&Scene2000::drawByHand, scene);
        for (auto _ : state)
        {
            engine.add(&Scene2000::drawThroughMaterials, scene);
            byHand.add(&Scene2000::drawByHand, scene);
        }
    }
    effect->release();
    RenderState::finalize();

    const double ms = 1000.0 / static_cast<double>(state.iterations());
    const double ratio = byHand.finish > 0.0 ? engine.finish / byHand.finish : 0.0;
    const double submitRatio = byHand.submit > 0.0 ? engine.submit / byHand.submit : 0.0;
    state.counters["materials_ms"] = engine.finish * ms;
    state.counters["handwritten_ms"] = byHand.finish * ms;
    state.counters["ratio"] = ratio;
    state.counters["submit_ratio"] = submitRatio;
    std::printf("2000 meshes per frame: through materials %.3f ms, by hand %.3f ms, ratio %.3f "
                "(issuing the calls only: %.3f ms, %.3f ms, ratio %.3f)\n",
                engine.finish * ms, byHand.finish * ms, ratio, engine.submit * ms, byHand.submit * ms, submitRatio);
}
BENCHMARK(DrawTwoThousandMeshes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
