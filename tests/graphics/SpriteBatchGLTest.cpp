/*
 * Tests sprite and mesh batches against a real GL context. It covers MeshBatch capacity growth and
 * limits for each primitive type, and how SpriteBatch joins quads into one indexed triangle strip.
 * It also checks the vertex data that the draw forms and clipping write, where sprites land on
 * screen under the batch's projection, and how batches share one sprite effect. The fixture points
 * the resource path at the engine resources, sets the viewport to the test window and makes a
 * white texture, then restores and releases them afterwards. Pixels are read with y counted from
 * the bottom, so a sprite row y is read at HEIGHT - y.
 */
#include "graphics/SpriteBatch.h"

#include "GLDraw.h"
#include "core/FileSystem.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MeshBatch.h"
#include "graphics/Pass.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tessera;
using graphicstest::Pixel;
using graphicstest::readPixel;

namespace
{

// Sprite batches over a small white texture, in a game whose viewport is the test window.
class SpriteBatchGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        // Saved so TearDown can put it back for later tests.
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
        game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
        // 4 by 4 pixels of 4 bytes each is 64 bytes, all 255.
        std::vector<unsigned char> white(4 * 4 * 4, 255);
        texture = Texture::create(Texture::RGBA, 4, 4, white.data());
    }

    void TearDown() override
    {
        texture->release();
        FileSystem::setResourcePath(_previous.c_str());
    }

    static Effect* effectOf(SpriteBatch* batch)
    {
        return batch->getMaterial()->getTechnique()->getPassByIndex(0)->getEffect();
    }

    // The quad the n-th sprite wrote: x, y of its first vertex, width, height.
    static std::vector<float> quad(MeshBatch* batch, unsigned int n)
    {
        // A vertex is 9 floats (position 3, texcoord 2, color 4), so v[18] is the third vertex's x
        // and v[10] the second vertex's y; subtracting the first vertex's x and y gives width and
        // height.
        const float* v = reinterpret_cast<const float*>(batch->getVertices()) + n * SpriteBatch::QUAD_FLOATS;
        return {v[0], v[1], v[18] - v[0], v[10] - v[1]};
    }

    test::RecordingGame game;
    Texture* texture = nullptr;

private:
    std::string _previous;
};

const Vector4 red(1, 0, 0, 1);

// The same layout the tests index sprite vertices by: 3 + 2 + 4 = 9 floats per vertex.
VertexFormat spriteFormat()
{
    static const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                                     VertexFormat::Element(VertexFormat::TEXCOORD0, 2),
                                                     VertexFormat::Element(VertexFormat::COLOR, 4)};
    return VertexFormat(elements, 3);
}

TEST_F(SpriteBatchGLTest, GrowsInStepsAndJoinsSpritesIntoOneStrip)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    MeshBatch* batch = sprites->getBatch();
    // A new sprite batch holds 128 strip triangles, which needs 128 + 2 vertices and indices.
    EXPECT_EQ(batch->getCapacity(), 128u);
    EXPECT_EQ(batch->getVertexCapacity(), 130u);
    EXPECT_EQ(batch->getIndexCapacity(), 130u);

    sprites->start();
    struct Step
    {
        unsigned int sprites;
        unsigned int indices;
        unsigned int capacity;
        unsigned int vertexCapacity;
    } steps[] = {{1, 4, 128, 130}, {2, 10, 128, 130}, {22, 130, 128, 130}, {23, 136, 1152, 1154}};
    unsigned int drawn = 0;
    for (const Step& s : steps)
    {
        for (; drawn < s.sprites; ++drawn)
            sprites->draw(float(drawn), 0, 0, 1, 1, 0, 0, 1, 1, red);
        SCOPED_TRACE(s.sprites);
        EXPECT_EQ(batch->getVertexCount(), 4 * s.sprites);
        EXPECT_EQ(batch->getIndexCount(), s.indices);
        EXPECT_EQ(batch->getCapacity(), s.capacity);
        EXPECT_EQ(batch->getVertexCapacity(), s.vertexCapacity);
        EXPECT_EQ(batch->getIndexCapacity(), s.vertexCapacity);
    }
    const std::vector<unsigned short> firstTwo(batch->getIndices(), batch->getIndices() + 10);
    // Indices 3 and 4 are repeated so the two quads join through degenerate triangles in one
    // strip.
    EXPECT_EQ(firstTwo, (std::vector<unsigned short>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
    // The grown arrays kept what was written before.
    EXPECT_EQ(quad(batch, 5), (std::vector<float>{5, 0, 1, 1}));
    sprites->finish();
    EXPECT_FALSE(sprites->isStarted());
    delete sprites;
}

TEST_F(SpriteBatchGLTest, IndexedCapacityStopsAtTheSixteenBitLimit)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    Material* material = sprites->getMaterial();
    // An indexed TRIANGLES batch of 21845 triangles needs 3 x 21845 = 65535 vertices, the largest
    // count 16-bit indices allow.
    MeshBatch* batch = MeshBatch::create(spriteFormat(), Mesh::TRIANGLES, material, true, 21845, 0);
    EXPECT_EQ(batch->getVertexCapacity(), 65535u);
    const unsigned char* vertices = batch->getVertices();
    // Resizing to the current capacity keeps the same vertex storage.
    EXPECT_TRUE(batch->resize(21845));
    EXPECT_EQ(batch->getVertices(), vertices) << "the same capacity reallocates nothing";
    // One more triangle needs 3 x 21846 = 65538 indices, past the 16-bit maximum.
    EXPECT_EXIT(batch->resize(21846), ::testing::ExitedWithCode(255),
                "tessera::MeshBatch::resize -- Index capacity is greater than the maximum unsigned short value "
                "\\(65538 > 65535\\)\\.");
    EXPECT_EXIT(batch->resize(0), ::testing::ExitedWithCode(255),
                "tessera::MeshBatch::resize -- Invalid resize capacity \\(0\\)\\.");
    // A primitive type value outside the supported list is fatal when the batch is created.
    EXPECT_EXIT(MeshBatch::create(spriteFormat(), static_cast<Mesh::PrimitiveType>(2), material, false, 4),
                ::testing::ExitedWithCode(255), "Unsupported primitive type for mesh batch \\(2\\)\\.");
    delete batch;
    delete sprites;
}

TEST_F(SpriteBatchGLTest, VertexCapacityFollowsThePrimitiveType)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    struct Case
    {
        Mesh::PrimitiveType type;
        // For capacity 10: points take one vertex each, lines two, triangles three, while strips
        // share vertices and need only one or two more than the capacity.
        unsigned int vertices;
    } cases[] = {{Mesh::POINTS, 10},
                 {Mesh::LINES, 20},
                 {Mesh::LINE_STRIP, 11},
                 {Mesh::TRIANGLES, 30},
                 {Mesh::TRIANGLE_STRIP, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        MeshBatch* batch = MeshBatch::create(spriteFormat(), c.type, sprites->getMaterial(), false, 10);
        EXPECT_EQ(batch->getVertexCapacity(), c.vertices);
        EXPECT_EQ(batch->getIndexCapacity(), c.vertices);
        delete batch;
    }
    delete sprites;
}

TEST_F(SpriteBatchGLTest, ABatchThatCannotGrowDropsTheWholeAdd)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    // Capacity one triangle, with a last argument of 0 that the test expects to stop it from
    // growing.
    MeshBatch* batch = MeshBatch::create(spriteFormat(), Mesh::TRIANGLES, sprites->getMaterial(), false, 1, 0);
    float vertices[4 * SpriteBatch::VERTEX_FLOATS] = {};
    batch->start();
    batch->add(vertices, 3);
    // The second add does not fit, so all three of its vertices are dropped rather than part of
    // them.
    batch->add(vertices, 3);
    EXPECT_EQ(batch->getVertexCount(), 3u);
    EXPECT_EQ(batch->getCapacity(), 1u);
    delete batch;
    delete sprites;
}

// Shrinking a batch that holds more than the new capacity keeps only what fits: counts are
// clamped and indices never point past the kept vertices.
TEST_F(SpriteBatchGLTest, ShrinkingBelowTheHeldCountClampsWhatIsDrawn)
{
    // The third argument gives a capacity of 64 strip triangles, enough for the 20 sprites drawn
    // below.
    SpriteBatch* sprites = SpriteBatch::create(texture, nullptr, 64);
    MeshBatch* batch = sprites->getBatch();
    sprites->start();
    for (int i = 0; i < 20; ++i)
        sprites->draw(float(i * 20), 0, 0, 10, 10, 0, 0, 1, 1, red);
    EXPECT_EQ(batch->getVertexCount(), 80u);
    // 6 x 20 - 2 = 118 indices.
    EXPECT_EQ(batch->getIndexCount(), 118u);

    batch->setCapacity(10);
    // Capacity 10 on a strip keeps 12 vertices, so only the first three sprites' vertices survive.
    EXPECT_EQ(batch->getVertexCapacity(), 12u);
    EXPECT_EQ(batch->getVertexCount(), 12u);
    EXPECT_LE(batch->getIndexCount(), 12u);
    for (unsigned int i = 0; i < batch->getIndexCount(); ++i)
        EXPECT_LT(batch->getIndices()[i], batch->getVertexCount()) << i;

    graphicstest::clearScreen();
    sprites->finish();
    // The first sprite survived and is drawn; the fifth was cut off.
    EXPECT_EQ(readPixel(5, test::GLContext::HEIGHT - 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(85, test::GLContext::HEIGHT - 5), (Pixel{0, 0, 0, 255}));
    delete sprites;
}

// More sprites than 16-bit indices can reach: the batch draws what it holds and goes on,
// where a plain resize past the limit would end the program.
TEST_F(SpriteBatchGLTest, ASpriteBatchAtTheIndexLimitIsDrawnAndContinued)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    MeshBatch* batch = sprites->getBatch();
    graphicstest::clearScreen();
    sprites->start();
    sprites->draw(0, 0, 0, 10, 10, 0, 0, 1, 1, red);
    // 6n - 2 must stay within 65535, so one batch holds (65535 + 2) / 6 = 10922 sprites.
    const int perBatch = (65535 + 2) / 6;
    // Together with the first sprite this draws perBatch + 5 sprites. When the batch fills, it is
    // drawn and emptied, leaving 5 sprites: 20 vertices and 6 x 5 - 2 = 28 indices. The rest sit
    // at -100, off screen, so only the first sprite shows red.
    for (int i = 1; i < perBatch + 5; ++i)
        sprites->draw(-100, -100, 0, 10, 10, 0, 0, 1, 1, red);
    EXPECT_EQ(batch->getVertexCapacity(), 65535u);
    EXPECT_EQ(batch->getVertexCount(), 5u * 4u);
    EXPECT_EQ(batch->getIndexCount(), 5u * 6u - 2u);
    EXPECT_EQ(readPixel(5, test::GLContext::HEIGHT - 5), (Pixel{255, 0, 0, 255}))
        << "the first sprites were drawn when the batch filled";

    // An add bigger than any batch is dropped with a warning.
    std::vector<float> huge(70000 * SpriteBatch::VERTEX_FLOATS);
    std::vector<unsigned short> indices(70000);
    // 70000 vertices exceed what 16-bit indices can reach.
    batch->add(huge.data(), 70000, indices.data(), 70000);
    EXPECT_EQ(batch->getVertexCount(), 0u);
    sprites->finish();
    delete sprites;
}

TEST_F(SpriteBatchGLTest, AnIndexedBatchWithoutIndicesDrawsNothing)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    MeshBatch* batch = sprites->getBatch();
    float vertices[SpriteBatch::QUAD_FLOATS];
    SpriteBatch::fillQuadVertices(0, 0, 50, 50, 0, 0, 1, 1, red, vertices);
    graphicstest::clearScreen();
    batch->start();
    // Vertices are added with no indices to the sprite batch's indexed mesh.
    batch->add(vertices, 4);
    batch->finish();
    batch->draw();
    EXPECT_EQ(readPixel(25, test::GLContext::HEIGHT - 25), (Pixel{0, 0, 0, 255}));
    delete sprites;
}

TEST_F(SpriteBatchGLTest, ASpriteIsDrawnWhereTheProjectionPutsIt)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    // The projection maps pixel x 0 to -1 and x WIDTH to 1, and y 0 to +1 and y HEIGHT to -1, so y
    // grows downward as in screen space.
    const float* m = sprites->getProjectionMatrix().m;
    EXPECT_FLOAT_EQ(m[0], 2.0f / test::GLContext::WIDTH);
    EXPECT_FLOAT_EQ(m[5], -2.0f / test::GLContext::HEIGHT);
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[13], 1.0f);
    EXPECT_TRUE(sprites->getStateBlock()->getBlend());

    graphicstest::clearScreen();
    sprites->start();
    sprites->draw(100, 50, 0, 40, 20, 0, 0, 1, 1, Vector4(0, 1, 0, 1));
    sprites->draw(Rectangle(200, 200, 10, 10), Rectangle(0, 0, 4, 4), Vector4(0, 0, 1, 0.5f));
    sprites->finish();
    const int h = test::GLContext::HEIGHT;
    // The green sprite spans x 100 to 140 and y 50 to 70: (120, 60) and (101, 51) are inside, (99,
    // 60) is left of it and (120, 71) is just below it.
    EXPECT_EQ(readPixel(120, h - 60), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(101, h - 51), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(99, h - 60), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(120, h - 71), (Pixel{0, 0, 0, 255}));
    const Pixel blended = readPixel(205, h - 205);
    EXPECT_NEAR(blended[2], 128, 2) << "half-transparent blue over black";

    // A new projection is read at the next draw: moved 100 pixels right.
    Matrix shifted = sprites->getProjectionMatrix();
    // Clip space spans 2 units over WIDTH pixels, so adding 200 / WIDTH moves everything 100
    // pixels right.
    shifted.m[12] += 200.0f / test::GLContext::WIDTH;
    sprites->setProjectionMatrix(shifted);
    graphicstest::clearScreen();
    // Calling finish again draws the sprites still held, now with the new matrix.
    sprites->finish();
    EXPECT_EQ(readPixel(220, h - 60), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(120, h - 60), (Pixel{0, 0, 0, 255}));
    delete sprites;
}

TEST_F(SpriteBatchGLTest, DrawFormsWriteTheirCornersAndTextureCoordinates)
{
    SpriteBatch* sprites = SpriteBatch::create(texture);
    MeshBatch* batch = sprites->getBatch();
    sprites->start();
    // With centring on, the first corner is 10 - 8 / 2 = 6 and 20 - 4 / 2 = 18, and the second
    // vertex is 4 lower at 22, carrying t2 = 0.4.
    sprites->draw(10, 20, 0, 8, 4, 0.1f, 0.2f, 0.3f, 0.4f, red, true);
    sprites->draw(Rectangle(0, 0, 4, 2), Rectangle(1, 2, 2, 1), red);
    sprites->draw(0, 0, 0, 10, 20, 0.0f, 0.0f, 1.0f, 1.0f, red, Vector2(0, 0), 0.0f);
    const float* v = reinterpret_cast<const float*>(batch->getVertices());
    // Centred: the corner moves by half the size.
    EXPECT_EQ(std::vector<float>(v, v + 5), (std::vector<float>{6, 18, 0, 0.1f, 0.2f}));
    EXPECT_EQ(std::vector<float>(v + 9, v + 14), (std::vector<float>{6, 22, 0, 0.1f, 0.4f}));
    // From texels of a 4 x 4 texture, t measured from the top.
    const float* r = v + SpriteBatch::QUAD_FLOATS;
    // The source rectangle (1, 2, 2, 1) on a 4-wide texture gives s1 = 1 / 4 = 0.25 and s2 = 3 / 4
    // = 0.75. t1 = 0.5 and t2 = 0.25 match t = 1 - y / 4 for y 2 and 3. QUAD_FLOATS - 6 and - 5
    // are the s and t of the last vertex.
    EXPECT_FLOAT_EQ(r[3], 0.25f);
    EXPECT_FLOAT_EQ(r[4], 0.5f);
    EXPECT_FLOAT_EQ(r[SpriteBatch::QUAD_FLOATS - 6], 0.75f);
    EXPECT_FLOAT_EQ(r[SpriteBatch::QUAD_FLOATS - 5], 0.25f);
    // The rotated form with angle 0 starts at the bottom-left corner with t1.
    const float* q = v + 2 * SpriteBatch::QUAD_FLOATS;
    EXPECT_EQ(std::vector<float>(q, q + 5), (std::vector<float>{0, 20, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(q + 9, q + 14), (std::vector<float>{0, 0, 0, 0, 1}));
    sprites->finish();
    delete sprites;
}

TEST_F(SpriteBatchGLTest, ClippingTrimsQuadsAndTheirTextureCoordinates)
{
    // The clip covers 10 to 30 on both axes.
    const Rectangle clip(10, 10, 20, 20);
    struct Case
    {
        const char* name;
        float x, y, width, height;
        bool written;
        std::vector<float> corners; // x, y, width, height, s1, t1, s2, t2 as written
    } cases[] = {
        {"inside", 12, 12, 4, 4, true, {12, 12, 4, 4, 0, 0, 1, 1}},
        {"left and top trimmed", 0, 5, 20, 10, true, {10, 10, 10, 5, 0.5f, 0.5f, 1, 1}},
        {"right and bottom trimmed", 20, 20, 20, 20, true, {20, 20, 10, 10, 0, 0, 0.5f, 0.5f}},
        {"touching the right edge", 30, 12, 4, 4, true, {30, 12, 0, 4, 0, 0, 0, 1}},
        {"one unit past the right edge", 31, 12, 4, 4, false, {}},
        {"wholly above", 12, 0, 4, 4, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float out[SpriteBatch::QUAD_FLOATS] = {};
        const bool written = SpriteBatch::fillQuadVertices(c.x, c.y, c.width, c.height, 0, 0, 1, 1, red, clip, out);
        ASSERT_EQ(written, c.written);
        if (!written)
        {
            // A rejected quad leaves the output buffer as it was.
            EXPECT_EQ(out[0], 0.0f) << "nothing written";
            continue;
        }
        const float* last = out + 3 * SpriteBatch::VERTEX_FLOATS;
        const std::vector<float> got{out[0], out[1], last[0] - out[0], last[1] - out[1],
                                     out[3], out[4], last[3],          last[4]};
        EXPECT_EQ(got, c.corners);
    }

    // The clipped draw adds nothing for a sprite wholly outside.
    SpriteBatch* sprites = SpriteBatch::create(texture);
    sprites->start();
    sprites->draw(31, 12, 4, 4, 0, 0, 1, 1, red, clip);
    EXPECT_EQ(sprites->getBatch()->getVertexCount(), 0u);
    // The form with a z value places a sprite on the right edge, which adds one quad of 4
    // vertices.
    sprites->draw(30, 12, 0, 4, 4, 0, 0, 1, 1, red, clip);
    EXPECT_EQ(sprites->getBatch()->getVertexCount(), 4u);
    delete sprites;
}

TEST_F(SpriteBatchGLTest, TheSharedSpriteEffectLivesAsLongAsItsBatches)
{
    SpriteBatch* first = SpriteBatch::create(texture);
    Effect* shared = effectOf(first);
    // The pass, its vertex binding and the shared pointer.
    EXPECT_EQ(shared->getRefCount(), 3u);
    SpriteBatch* second = SpriteBatch::create(texture);
    EXPECT_EQ(effectOf(second), shared);
    EXPECT_EQ(shared->getRefCount(), 6u) << "one shared reference per batch";
    delete first;
    // Deleting a batch drops its three references to the shared effect.
    EXPECT_EQ(shared->getRefCount(), 3u);
    delete second;

    // Made again for the next batch, with its own references.
    SpriteBatch* third = SpriteBatch::create(texture);
    // After both batches are gone, the next batch gets a new effect with three references of its
    // own.
    EXPECT_EQ(effectOf(third)->getRefCount(), 3u);
    delete third;

    // A batch with its own effect leaves the effect to its creator.
    Effect* own = Effect::createFromFile("res/shaders/sprite.vert", "res/shaders/sprite.frag", "OWN");
    SpriteBatch* custom = SpriteBatch::create(texture, own);
    delete custom;
    // Deleting the batch leaves only the creator's reference, which the creator releases.
    EXPECT_EQ(own->getRefCount(), 1u);
    own->release();
}

} // namespace
