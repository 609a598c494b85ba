// A frame of 2,000 small meshes, one material each, drawn the way a game draws its scene (the
// scene's walk, each node's model, its material's pass), against the same frame written by hand
// in GL 3.1: its own program, one vertex array object per mesh over the same vertex data as the
// engine's (same layout and size), the matrix and the colour set per draw. Both frames are
// checked to give the same picture before anything is timed; the two then run interleaved and
// the ratio of their thread times is printed, over all copies of each frame (see COPIES) and
// for the first copies alone. Two shapes: a quad drawn from its vertices alone, and a box drawn
// through an index buffer, as every loaded mesh is.
#include "FlatColorFrame.h"
#include "Interleaved.h"

#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Model.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "graphics/VertexFormat.h"
#include "math/Matrix.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tessera;
using bench::FRAGMENT_SHADER;
using bench::MESH_COUNT;
using bench::VERTEX_SHADER;

namespace
{

const int COLUMNS = 50;

/** One mesh's vertices as they stand in its buffer, and how they are drawn. */
struct Shape
{
    std::vector<VertexFormat::Element> format;
    std::vector<float> vertices;
    // Empty for a shape drawn from its vertices in order.
    std::vector<unsigned short> indices;
    GLenum mode = GL_TRIANGLES;

    unsigned int floatsPerVertex() const
    {
        unsigned int floats = 0;
        for (const VertexFormat::Element& element : format)
            floats += element.size;
        return floats;
    }
    unsigned int vertexCount() const { return static_cast<unsigned int>(vertices.size()) / floatsPerVertex(); }
    bool indexed() const { return !indices.empty(); }
};

const float SIZE = 0.03f;

/** The engine's quad: position, normal and texture coordinates per corner, of which the shader reads the position. */
Shape quad()
{
    const float x = 0.0f, y = 0.0f, w = SIZE, h = SIZE;
    Shape shape;
    shape.format = {{VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::TEXCOORD0, 2}};
    shape.vertices = {
        x, y + h, 0, 0, 0, 1, 0, 1, x, y, 0, 0, 0, 1, 0, 0, x + w, y + h, 0, 0, 0, 1, 1, 1, x + w, y, 0, 0, 0, 1, 1, 0,
    };
    shape.mode = GL_TRIANGLE_STRIP;
    return shape;
}

/** A box as a user would build one: four corners with the face's normal per face, two triangles each. */
Shape box()
{
    Shape shape;
    shape.format = {{VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int side = 0; side < 2; ++side)
        {
            const unsigned short first = static_cast<unsigned short>(shape.vertices.size() / 6);
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (int corner = 0; corner < 4; ++corner)
            {
                float position[3] = {};
                float normal[3] = {};
                position[axis] = side * SIZE;
                position[u] = (corner & 1) * SIZE;
                position[v] = (corner >> 1) * SIZE;
                normal[axis] = side ? 1.0f : -1.0f;
                shape.vertices.insert(shape.vertices.end(), position, position + 3);
                shape.vertices.insert(shape.vertices.end(), normal, normal + 3);
            }
            const unsigned short faces[] = {0, 1, 3, 0, 3, 2};
            for (unsigned short index : faces)
                shape.indices.push_back(static_cast<unsigned short>(first + index));
        }
    }
    return shape;
}

Mesh* createMesh(const Shape& shape)
{
    if (!shape.indexed())
        return Mesh::createQuad(0.0f, 0.0f, SIZE, SIZE);
    Mesh* mesh = Mesh::createMesh(VertexFormat(shape.format.data(), static_cast<unsigned int>(shape.format.size())),
                                  shape.vertexCount());
    mesh->setVertexData(shape.vertices.data());
    MeshPart* part = mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, static_cast<unsigned int>(shape.indices.size()));
    part->setIndexData(shape.indices.data(), 0, 0);
    return mesh;
}

Vector4 colorOf(int i)
{
    return Vector4(static_cast<float>(i % 7) / 7.0f, static_cast<float>(i % 5) / 5.0f, 0.5f, 1.0f);
}

/**
 * Blocks left in the heap between the objects a frame makes, of sizes drawn from a seed: each
 * copy of a frame lays its objects (and the driver's) out differently, each object at other
 * distances from the others.
 */
class Gaps
{
public:
    explicit Gaps(unsigned int seed) : _state(seed) {}
    void leave()
    {
        if (_state == 0)
            return;
        _state = _state * 1103515245u + 12345u;
        _blocks.push_back(std::make_unique<char[]>(16 + (_state >> 16) % 32 * 16));
    }

private:
    unsigned int _state;
    std::vector<std::unique_ptr<char[]>> _blocks;
};

/** The scene as a game holds it: a camera, and 2,000 nodes each with a model and a material. */
class EngineFrame
{
public:
    EngineFrame(const Shape& shape, unsigned int seed) : _gaps(seed)
    {
        _scene = Scene::create("draw");
        Camera* camera = Camera::createOrthographic(2.0f, 2.0f, 1.0f, 0.5f, 10.0f);
        Node* eye = _scene->addNode("camera");
        eye->setCamera(camera);
        eye->setTranslation(0.0f, 0.0f, 1.0f);
        _scene->setActiveCamera(camera);
        camera->release();

        _effect = Effect::createFromSource(VERTEX_SHADER, FRAGMENT_SHADER);
        for (int i = 0; i < MESH_COUNT; ++i)
        {
            _gaps.leave();
            Node* node = _scene->addNode("object");
            node->setTranslation(-0.98f + 0.04f * static_cast<float>(i % COLUMNS),
                                 -0.98f + 0.04f * static_cast<float>(i / COLUMNS % COLUMNS), 0.0f);
            _gaps.leave();
            Mesh* mesh = createMesh(shape);
            _gaps.leave();
            Model* model = Model::create(mesh);
            mesh->release();
            _gaps.leave();
            Material* material = Material::create(_effect);
            material->setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_VIEW_PROJECTION_MATRIX");
            material->getTechnique()->getPassByIndex(0)->getParameter("u_color")->setValue(colorOf(i));
            _gaps.leave();
            model->setMaterial(material);
            material->release();
            node->setModel(model);
            model->release();
        }
    }

    ~EngineFrame()
    {
        _scene->release();
        _effect->release();
    }

    void draw() { _scene->visitToDraw(this, &EngineFrame::drawNode); }

    Scene* scene() const { return _scene; }

private:
    bool drawNode(Node* node)
    {
        if (Model* model = node->getModel())
            model->draw();
        return true;
    }

    Gaps _gaps;
    Scene* _scene = nullptr;
    Effect* _effect = nullptr;
};

/** The same frame in plain GL calls, with a program and vertex arrays of its own. */
class HandFrame
{
public:
    HandFrame(Scene* scene, const Shape& shape, unsigned int seed)
        : _gaps(seed), _mode(shape.mode),
          _count(static_cast<GLsizei>(shape.indexed() ? shape.indices.size() : shape.vertexCount())),
          _indexed(shape.indexed())
    {
        _program = link(VERTEX_SHADER, FRAGMENT_SHADER);
        _matrixLocation = glGetUniformLocation(_program, "u_worldViewProjectionMatrix");
        _colorLocation = glGetUniformLocation(_program, "u_color");
        const GLuint position = static_cast<GLuint>(glGetAttribLocation(_program, "a_position"));
        _viewProjection = scene->getActiveCamera()->getViewProjectionMatrix();

        for (int i = 0; i < MESH_COUNT; ++i)
        {
            _gaps.leave();
            Object o;
            Matrix::createTranslation(-0.98f + 0.04f * static_cast<float>(i % COLUMNS),
                                      -0.98f + 0.04f * static_cast<float>(i / COLUMNS % COLUMNS), 0.0f, &o.world);
            o.color = colorOf(i);
            glGenBuffers(1, &o.buffer);
            _gaps.leave();
            glGenVertexArrays(1, &o.vertexArray);
            glBindVertexArray(o.vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, o.buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(float)),
                         shape.vertices.data(), GL_STATIC_DRAW);
            glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(shape.floatsPerVertex() * sizeof(float)), nullptr);
            glEnableVertexAttribArray(position);
            if (_indexed)
            {
                // Held by the vertex array from here on: drawing binds nothing else.
                _gaps.leave();
                glGenBuffers(1, &o.indexBuffer);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.indexBuffer);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(shape.indices.size() * sizeof(unsigned short)),
                             shape.indices.data(), GL_STATIC_DRAW);
            }
            _objects.push_back(o);
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    ~HandFrame()
    {
        for (Object& o : _objects)
        {
            glDeleteVertexArrays(1, &o.vertexArray);
            glDeleteBuffers(1, &o.buffer);
            if (o.indexBuffer)
                glDeleteBuffers(1, &o.indexBuffer);
        }
        glDeleteProgram(_program);
    }

    void draw()
    {
        glUseProgram(_program);
        Matrix worldViewProjection;
        for (const Object& o : _objects)
        {
            Matrix::multiply(_viewProjection, o.world, &worldViewProjection);
            glUniformMatrix4fv(_matrixLocation, 1, GL_FALSE, worldViewProjection.m);
            glUniform4f(_colorLocation, o.color.x, o.color.y, o.color.z, o.color.w);
            glBindVertexArray(o.vertexArray);
            if (_indexed)
                glDrawElements(_mode, _count, GL_UNSIGNED_SHORT, nullptr);
            else
                glDrawArrays(_mode, 0, _count);
        }
        glBindVertexArray(0);
        glUseProgram(0);
    }

private:
    struct Object
    {
        Matrix world;
        Vector4 color;
        GLuint buffer = 0;
        GLuint indexBuffer = 0;
        GLuint vertexArray = 0;
    };

    static GLuint compile(GLenum type, const char* source)
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    static GLuint link(const char* vertex, const char* fragment)
    {
        const GLuint program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        return program;
    }

    Gaps _gaps;
    GLenum _mode;
    GLsizei _count;
    bool _indexed;
    GLuint _program = 0;
    GLint _matrixLocation = -1;
    GLint _colorLocation = -1;
    Matrix _viewProjection;
    std::vector<Object> _objects;
};

template <class Frame>
void drawFrame(Frame& frame)
{
    glClear(GL_COLOR_BUFFER_BIT);
    frame.draw();
    glFinish();
}

std::vector<unsigned char> picture()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(test::GLContext::WIDTH) * test::GLContext::HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Where the driver's objects and the engine's land in memory moves a frame's drawing time by
// several per cent either way: two copies of the hand-written frame made one after the other
// differ by up to five per cent, and a model a few bytes larger moves the engine's frame as much.
// So each side is made several times, in turns, the first copy as it comes and the others with
// gaps of sizes drawn from a seed of their own between their objects, and the timed frames go
// round the copies: no one placement decides the ratio.
const int COPIES = 5;

/** Both frames of `shape` meshes, checked to draw the same picture, then timed in turns. */
void drawVersusHandWrittenGL(benchmark::State& state, const Shape& shape, const char* what)
{
    if (!test::GLContext::require())
    {
        state.SkipWithError("no X display for a GL context");
        return;
    }
    glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    RenderState::initialize();
    {
        std::vector<std::unique_ptr<EngineFrame>> engines;
        std::vector<std::unique_ptr<HandFrame>> byHand;
        for (int i = 0; i < COPIES; ++i)
        {
            // Seed 0 leaves no gaps.
            const unsigned int seed = static_cast<unsigned int>(i) * 7919u;
            engines.push_back(std::make_unique<EngineFrame>(shape, seed));
            byHand.push_back(std::make_unique<HandFrame>(engines.back()->scene(), shape, seed ? seed + 1u : 0u));
        }

        // Each copy twice, alternating with the other side, so that each frame follows the other.
        std::vector<std::vector<unsigned char>> pictures;
        for (int i = 0; i < 4 * COPIES; ++i)
        {
            if (i % 2 == 0)
                drawFrame(*engines[i / 2 % COPIES]);
            else
                drawFrame(*byHand[i / 2 % COPIES]);
            pictures.push_back(picture());
        }
        // A black frame has every colour byte 0; each drawn pixel has a blue byte.
        const size_t zeros = static_cast<size_t>(std::count(pictures[0].begin(), pictures[0].end(), 0));
        const bool drawn = zeros + 10000 < pictures[0].size() * 3 / 4;
        const bool same = std::all_of(pictures.begin(), pictures.end(),
                                      [&](const std::vector<unsigned char>& p) { return p == pictures[0]; });
        if (!drawn)
            state.SkipWithError("the engine's frame is empty");
        else if (!same)
            state.SkipWithError("the engine's frame and the hand-written one differ");
        else
        {
            // The first copies' own times besides: made with no gaps, they stand for separate
            // programs, each laying out its objects one after the other.
            std::vector<double> firstEngine;
            std::vector<double> firstByHand;
            const auto turn = [](auto& frames, size_t& turns, std::vector<double>& firstTimes)
            {
                const size_t copy = turns++ % COPIES;
                const double start = bench::threadMicroseconds();
                drawFrame(*frames[copy]);
                if (copy == 0)
                    firstTimes.push_back(bench::threadMicroseconds() - start);
            };
            size_t engineTurns = 0;
            size_t handTurns = 0;
            bench::interleave(
                state, what, [&] { turn(engines, engineTurns, firstEngine); },
                [&] { turn(byHand, handTurns, firstByHand); });
            const double firstRatio = bench::median(firstEngine) / bench::median(firstByHand);
            state.counters["first_copies_ratio"] = firstRatio;
            std::printf("  the first copies alone (no gaps between their objects): ratio %.3f\n", firstRatio);
        }
    }
    RenderState::finalize();
}

void DrawTwoThousandMeshesVersusHandWrittenGL(benchmark::State& state)
{
    drawVersusHandWrittenGL(state, quad(), "2000 meshes per frame, engine vs hand-written GL");
}
BENCHMARK(DrawTwoThousandMeshesVersusHandWrittenGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Each box has an index buffer of its own, drawn as one part: the engine's way for every mesh a
// bundle holds; by hand, each vertex array holds its box's index buffer.
void DrawTwoThousandIndexedMeshesVersusHandWrittenGL(benchmark::State& state)
{
    drawVersusHandWrittenGL(state, box(), "2000 indexed meshes per frame, engine vs hand-written GL");
}
BENCHMARK(DrawTwoThousandIndexedMeshesVersusHandWrittenGL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
