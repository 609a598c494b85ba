/*
 * Tests ParticleEmitter against a real GL context: values read from particle files, emission
 * timing, particle lifetimes, energy saturation, pool limits, sprite frame layout and animation,
 * blending states, cloning, drawing into a frame buffer, and scene files that attach emitters. The
 * fixture makes a temporary folder holding the sprite shaders and two opaque white PNGs, 8x8 and
 * 32x8. It also builds a scene with an orthographic camera at z = 10 and a node named "emitter",
 * and seeds the emitter's random generator with 1 so random results repeat from run to run. load
 * and make store their emitter in the emitter field and attach it to the node, and TearDown
 * releases that field. drawnS1 reads the sprite batch's vertices after draw to tell which frame a
 * particle showed.
 */
#include "graphics/ParticleEmitter.h"

#include "graphics/FrameBuffer.h"
#include "graphics/Image.h"
#include "graphics/ImageFiles.h"
#include "graphics/MeshBatch.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/StateBlock.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>

using namespace tessera;
using tessera::test::LogCapture;
using tessera::test::TempFolder;

namespace
{

// Returns the file's bytes unchanged, because it opens the file in binary mode; a file that cannot
// be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds an RGBA PNG in memory with every byte set to 255, so each pixel is opaque white; the
// buffer size is computed in size_t.
imagefiles::Bytes whitePng(unsigned int width, unsigned int height)
{
    imagefiles::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.pixels.assign(size_t(width) * height * 4, 255);
    return imagefiles::png(spec);
}

// Emitters over small white textures in a folder of their own, on a node of a scene whose
// orthographic camera looks down -z at a 10 x 10 square around the origin.
class ParticleEmitterGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
        folder = std::make_unique<TempFolder>();
        for (const char* shader : {"sprite.vert", "sprite.frag"})
            folder->write(std::string("res/shaders/") + shader,
                          readFile(std::string(TESSERA_RESOURCE_DIR "/shaders/") + shader));
        folder->writeBytes("spark.png", whitePng(8, 8));
        folder->writeBytes("strip.png", whitePng(32, 8));

        scene = Scene::create("scene");
        Node* eye = scene->addNode("eye");
        // The eye sits 10 units up the z axis, so the origin is 10 units in front of the camera,
        // inside its 0.1 to 100 depth range.
        eye->setTranslation(0, 0, 10);
        Camera* camera = Camera::createOrthographic(10, 10, 1, 0.1f, 100);
        eye->setCamera(camera);
        scene->setActiveCamera(camera);
        // Drops the fixture's own reference once the node holds the camera.
        camera->release();
        node = scene->addNode("emitter");
        // Reseeding before each test makes lifetimes and random start frames the same on every
        // run.
        ParticleEmitter::seedRandom(1);
    }

    void TearDown() override
    {
        // The field is null when a load failed or a test has already released the emitter and
        // cleared the field.
        if (emitter)
            emitter->release();
        // The scene goes first so its nodes let go of the emitter and camera before the folder
        // with the textures and shaders is deleted.
        scene->release();
        folder.reset();
        RenderState::finalize();
    }

    /** A particle file's emitter, attached to the node. */
    ParticleEmitter* load(const std::string& text)
    {
        // Each call overwrites p.particle and replaces the emitter field; the node then points at
        // the newest emitter.
        folder->write("p.particle", text);
        emitter = ParticleEmitter::create("p.particle");
        if (emitter)
            node->setParticleEmitter(emitter);
        return emitter;
    }

    /** An emitter over the white texture with the constructor's values, attached to the node. */
    ParticleEmitter* make(unsigned int countMax, const char* texture = "spark.png")
    {
        emitter = ParticleEmitter::create(texture, ParticleEmitter::BLEND_TRANSPARENT, countMax);
        node->setParticleEmitter(emitter);
        return emitter;
    }

    /** s1 of the quad the n-th particle was drawn with: which frame it showed. */
    float drawnS1(unsigned int n) const
    {
        // Only valid after draw has filled the batch; each quad takes QUAD_FLOATS floats, and
        // float 3 of the n-th quad is read.
        const float* v = reinterpret_cast<const float*>(emitter->getSpriteBatch()->getBatch()->getVertices());
        return v[n * SpriteBatch::QUAD_FLOATS + 3];
    }

    test::RecordingGame game;
    std::unique_ptr<TempFolder> folder;
    Scene* scene = nullptr;
    Node* node = nullptr;
    ParticleEmitter* emitter = nullptr;
};

// Names only a sprite path, so every other value comes from the file loader's defaults.
const char* const MINIMAL_FILE = "particle\n{\n    sprite\n    {\n        path = spark.png\n    }\n}\n";

TEST_F(ParticleEmitterGLTest, AFileReplacesTheConstructorsValuesEvenWhereItSaysNothing)
{
    ParticleEmitter* fromFile = load(MINIMAL_FILE);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getNode(), node);
    // The file defaults (100 particles, rate 10, zero energy, size and colours) differ from the
    // texture constructor's defaults checked below.
    EXPECT_EQ(fromFile->getParticleCountMax(), 100u);
    EXPECT_EQ(fromFile->getEmissionRate(), 10u);
    EXPECT_EQ(fromFile->getTextureBlending(), ParticleEmitter::BLEND_TRANSPARENT);
    EXPECT_EQ(fromFile->getEnergyMin(), 0);
    EXPECT_EQ(fromFile->getSizeStartMax(), 0.0f);
    EXPECT_EQ(fromFile->getColorEnd(), Vector4(0, 0, 0, 0));
    EXPECT_EQ(fromFile->getVelocityVariance(), Vector3(0, 0, 0));
    EXPECT_EQ(fromFile->getSpriteFrameCount(), 1u);
    // With no width or height in the file, the sprite size is the whole 8x8 texture.
    EXPECT_EQ(fromFile->getSpriteWidth(), 8u);
    EXPECT_EQ(fromFile->getSpriteHeight(), 8u);
    EXPECT_FALSE(fromFile->isStarted());
    // The whole texture as one frame: the values read 0, 1, 1, 0 in the order s1, t1, s2, t2, with
    // t running from 1 down to 0.
    const float* whole = fromFile->getSpriteFrameTexCoords(0);
    EXPECT_EQ(whole[0], 0.0f);
    EXPECT_EQ(whole[1], 1.0f);
    EXPECT_EQ(whole[2], 1.0f);
    EXPECT_EQ(whole[3], 0.0f);

    ParticleEmitter* plain = ParticleEmitter::create("spark.png", ParticleEmitter::BLEND_ADDITIVE, 5);
    EXPECT_EQ(plain->getEnergyMin(), 1000);
    EXPECT_EQ(plain->getEnergyMax(), 1000);
    EXPECT_EQ(plain->getSizeStartMin(), 1.0f);
    EXPECT_EQ(plain->getColorEnd(), Vector4(1, 1, 1, 1));
    EXPECT_EQ(plain->getVelocityVariance(), Vector3(1, 1, 1));
    EXPECT_EQ(plain->getTextureBlending(), ParticleEmitter::BLEND_ADDITIVE);
    // An emitter made by create is attached to no node until setParticleEmitter is called.
    EXPECT_EQ(plain->getNode(), nullptr);
    plain->release();
}

TEST_F(ParticleEmitterGLTest, AFileGivesEveryValue)
{
    ParticleEmitter* e = load(R"(particle fire
{
    sprite
    {
        path = strip.png
        blending = ADDITIVE
        width = 8
        height = 8
        animated = true
        looped = true
        frameCount = 4
        frameRandomOffset = 2
        frameDuration = 125.9
    }
    particleCountMax = 40
    emissionRate = 25
    ellipsoid = true
    sizeStartMin = 1
    sizeStartMax = 2
    sizeEndMin = 3
    sizeEndMax = 4
    energyMin = 500
    energyMax = 1500
    colorStart = 1, 0, 0, 1
    colorEnd = 0, 0, 1, 0.5
    velocity = 0, 2, 0
    velocityVar = 1, 0, 1
    rotationSpeedMin = 1
    rotationSpeedMax = 2
    rotationAxis = 0, 1, 0
    orbitVelocity = true
}
)");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getTextureBlending(), ParticleEmitter::BLEND_ADDITIVE);
    EXPECT_EQ(e->getParticleCountMax(), 40u);
    EXPECT_EQ(e->getEmissionRate(), 25u);
    EXPECT_TRUE(e->isEllipsoid());
    EXPECT_EQ(e->getSizeEndMax(), 4.0f);
    EXPECT_EQ(e->getEnergyMin(), 500);
    EXPECT_EQ(e->getEnergyMax(), 1500);
    EXPECT_EQ(e->getColorStart(), Vector4(1, 0, 0, 1));
    EXPECT_EQ(e->getColorEnd(), Vector4(0, 0, 1, 0.5f));
    EXPECT_EQ(e->getVelocity(), Vector3(0, 2, 0));
    EXPECT_EQ(e->getVelocityVariance(), Vector3(1, 0, 1));
    EXPECT_EQ(e->getRotationAxis(), Vector3(0, 1, 0));
    EXPECT_EQ(e->getRotationSpeedMax(), 2.0f);
    // The file sets only orbitVelocity, so orbitPosition keeps its false default.
    EXPECT_FALSE(e->getOrbitPosition());
    EXPECT_TRUE(e->getOrbitVelocity());
    EXPECT_TRUE(e->isSpriteAnimated());
    EXPECT_TRUE(e->isSpriteLooped());
    EXPECT_EQ(e->getSpriteFrameRandomOffset(), 2u);
    EXPECT_EQ(e->getSpriteFrameDuration(), 125) << "truncated to whole milliseconds";
    // A 32-texel-wide strip with 8-texel-wide frames holds exactly four frames side by side.
    ASSERT_EQ(e->getSpriteFrameCount(), 4u);
    // Four 8-texel frames side by side across the 32-texel strip.
    for (unsigned int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(e->getSpriteFrameTexCoords(k)[0], 0.25f * k) << k;
        EXPECT_FLOAT_EQ(e->getSpriteFrameTexCoords(k)[2], 0.25f * (k + 1)) << k;
        EXPECT_FLOAT_EQ(e->getSpriteFrameTexCoords(k)[1], 1.0f) << k;
        EXPECT_FLOAT_EQ(e->getSpriteFrameTexCoords(k)[3], 0.0f) << k;
    }
}

TEST_F(ParticleEmitterGLTest, EmissionFollowsRateAndElapsedTime)
{
    ParticleEmitter* e = make(100);
    e->setEnergy(100000, 100000);
    e->start();
    // Rate 10: one particle per 100 ms, simulated in steps of at least 8 ms.
    e->update(60);
    EXPECT_EQ(e->getParticlesCount(), 0u);
    e->update(60);
    EXPECT_EQ(e->getParticlesCount(), 1u) << "120 ms emitted one, 20 ms left";
    e->update(5);
    e->update(5);
    e->update(70);
    EXPECT_EQ(e->getParticlesCount(), 2u) << "5 ms waits, then 10 and 70 make 100 with the 20 left";

    // At rate 50 there is one particle every 20 ms, so 1000 ms adds 50 to the 2 already alive,
    // giving 52.
    e->setEmissionRate(50);
    e->update(1000);
    EXPECT_EQ(e->getParticlesCount(), 52u);
    // Another 1000 ms would reach 102, but the count stops at the maximum of 100.
    e->update(1000);
    EXPECT_EQ(e->getParticlesCount(), 100u) << "never beyond the count max";

    e->stop();
    e->update(1000);
    EXPECT_EQ(e->getParticlesCount(), 100u) << "stopped: no new particles, the old ones live on";
    // An emitter stays active while live particles remain, even after stop.
    EXPECT_TRUE(e->isActive());
}

TEST_F(ParticleEmitterGLTest, ParticlesLiveTheirEnergyOut)
{
    ParticleEmitter* e = make(10);
    e->setEnergy(50, 50);
    e->emitOnce(1);
    e->update(49);
    EXPECT_EQ(e->getParticlesCount(), 1u) << "one millisecond left";
    // The 8 ms step takes the last millisecond and more, so the particle dies.
    e->update(8);
    EXPECT_EQ(e->getParticlesCount(), 0u);
    // Not started and with no particles left, the emitter is inactive.
    EXPECT_FALSE(e->isActive());

    // A dead particle's slot takes the last one, which skips that step: it has 50 ms left, not -10.
    e->emitOnce(2);
    // The first particle's 60 ms exceeds its 50 ms energy; the second moves into the freed slot
    // and is not aged in this step.
    e->update(60);
    EXPECT_EQ(e->getParticlesCount(), 1u);
    e->update(49);
    EXPECT_EQ(e->getParticlesCount(), 1u);
    e->update(8);
    EXPECT_EQ(e->getParticlesCount(), 0u);

    // Lifetimes spread between the energy bounds: a seeded run dies off gradually.
    e->setEnergy(100, 1100);
    e->emitOnce(10);
    e->update(600);
    const unsigned int halfway = e->getParticlesCount();
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, 10u);
    // Ten steps of 501 ms come to 5010 ms, well past the 1100 ms upper bound, so every particle is
    // dead by the end.
    for (int i = 0; i < 10; ++i)
        e->update(501);
    EXPECT_EQ(e->getParticlesCount(), 0u);
}

// Energies at the ends of a long's range come back whole (their floats lie just past the range),
// and a particle given the largest lives on.
TEST_F(ParticleEmitterGLTest, EnergiesAtTheEndsOfTheRangeSaturate)
{
    const long largest = std::numeric_limits<long>::max();
    const long smallest = std::numeric_limits<long>::min();
    ParticleEmitter* e = make(4);
    // Each case gives the values passed to setEnergy and the values expected back from the
    // getters.
    const struct
    {
        long min, max, readMin, readMax;
    } cases[] = {
        {largest, largest, largest, largest},
        {smallest, largest, smallest, largest},
        {smallest, smallest, smallest, smallest},
        // Stored as the float 2^63, one past the range.
        {largest - 1, 0, largest, 0},
    };
    for (const auto& c : cases)
    {
        e->setEnergy(c.min, c.max);
        EXPECT_EQ(e->getEnergyMin(), c.readMin) << c.min;
        EXPECT_EQ(e->getEnergyMax(), c.readMax) << c.max;
    }
    // Even after 1000 ms a particle with the largest energy still has energy left.
    e->setEnergy(largest, largest);
    e->emitOnce(1);
    e->update(1000);
    EXPECT_EQ(e->getParticlesCount(), 1u);
}

TEST_F(ParticleEmitterGLTest, EmitOnceStopsAtTheLimitAndTheLimitAtThePool)
{
    ParticleEmitter* e = make(3);
    // Five are asked for but the pool holds three, so emission stops at three.
    e->emitOnce(5);
    EXPECT_EQ(e->getParticlesCount(), 3u);
    e->emitOnce(5);
    EXPECT_EQ(e->getParticlesCount(), 3u) << "full";

    // The maximum may be lowered below the live count; the existing particles stay, but emitOnce
    // adds none.
    e->setParticleCountMax(2);
    e->emitOnce(1);
    EXPECT_EQ(e->getParticlesCount(), 3u) << "a limit below the live count emits nothing";
    // A maximum above the pool size allocated at creation is clamped back to 3.
    e->setParticleCountMax(1000);
    EXPECT_EQ(e->getParticleCountMax(), 3u) << "the pool made at creation is the ceiling";

    ParticleEmitter* loose = ParticleEmitter::create("spark.png", ParticleEmitter::BLEND_OPAQUE, 4);
    loose->emitOnce(2);
    EXPECT_EQ(loose->getParticlesCount(), 0u) << "without a node nothing is emitted";
    loose->release();

    LogCapture warnings;
    // A maximum beyond PARTICLE_COUNT_MAX_LIMIT is clamped to the limit, and a warning about
    // needing more than one batch draw is logged.
    ParticleEmitter* huge = ParticleEmitter::create("spark.png", ParticleEmitter::BLEND_OPAQUE, 1000000);
    EXPECT_EQ(huge->getParticleCountMax(), ParticleEmitter::PARTICLE_COUNT_MAX_LIMIT);
    EXPECT_NE(warnings.text().find("more than one batch draws"), std::string::npos) << warnings.text();
    huge->release();
}

TEST_F(ParticleEmitterGLTest, FramesStepByLifeOrByDuration)
{
    ParticleEmitter* e = make(4, "strip.png");
    // Four 8x8 frames across the 32-texel strip, so frame k has s1 = 0.25 k.
    e->setSpriteFrameCoords(4, 8, 8);
    e->setSpriteAnimated(true);
    e->setEnergy(1000, 1000);
    // Zero velocity and variance keep the particle still, so only its frame changes.
    e->setVelocity(Vector3(), Vector3());
    e->emitOnce(1);

    // Not looped: one frame a step at most, while the life spent is ahead of the frame.
    const float expected[] = {0.25f, 0.5f, 0.5f};
    // Life is 1000 ms, so frame k is due at 250 k ms. At 600 ms frame 2 is due, but the frame
    // moves only from 0 to 1 (s1 0.25). At 608 ms it moves to 2 (s1 0.5). At 616 ms frame 3 is not
    // due until 750 ms, so it stays at 2.
    const float steps[] = {600, 8, 8};
    for (int i = 0; i < 3; ++i)
    {
        e->update(steps[i]);
        ASSERT_EQ(e->draw(), 1u);
        EXPECT_FLOAT_EQ(drawnS1(0), expected[i]) << "step " << i;
    }

    // Looped: a frame per duration, back to 0 after the last.
    ParticleEmitter* looped = make(4, "strip.png");
    looped->setSpriteFrameCoords(4, 8, 8);
    looped->setSpriteAnimated(true);
    looped->setSpriteLooped(true);
    looped->setSpriteFrameDuration(100);
    looped->setEnergy(100000, 100000);
    looped->emitOnce(1);
    const float cycle[] = {0.25f, 0.5f, 0.75f, 0.0f};
    for (float s1 : cycle)
    {
        looped->update(100);
        looped->draw();
        EXPECT_FLOAT_EQ(drawnS1(0), s1);
    }
    e->release();
}

TEST_F(ParticleEmitterGLTest, RandomStartFramesStayWithinTheFrames)
{
    ParticleEmitter* e = make(64, "strip.png");
    e->setSpriteFrameCoords(4, 8, 8);
    // An offset larger than the frame count still gives start frames 0 to 3; with seed 1, all four
    // appear among the 64 particles.
    e->setSpriteFrameRandomOffset(100);
    e->setEnergy(100000, 100000);
    e->emitOnce(64);
    // All 64 particles are drawn in a single batch draw.
    ASSERT_EQ(e->draw(), 1u);
    std::set<float> seen;
    for (unsigned int i = 0; i < 64; ++i)
        seen.insert(drawnS1(i));
    EXPECT_EQ(seen, (std::set<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

TEST_F(ParticleEmitterGLTest, FrameCountsAndSizesOfZeroMeanTheWholeTexture)
{
    struct Case
    {
        const char* name;
        const char* sprite;
        unsigned int frames;
        float s2OfFrame0;
    };
    // s2OfFrame0 is the frame width over the texture width: 8 of 32 gives 0.25, 64 of 32 gives
    // 2.0, and an unusable size gives the whole texture, 1.0.
    const Case cases[] = {
        {"no frame keys", "", 1, 1.0f},
        {"frame count 0 with a size", "width = 8\nheight = 8\nframeCount = 0\n", 1, 1.0f},
        {"size 0", "frameCount = 3\n", 3, 1.0f},
        {"width only", "width = 8\nframeCount = 2\n", 2, 0.25f},
        {"frame wider than the texture", "width = 64\nheight = 64\nframeCount = 2\n", 2, 2.0f},
        {"negative size and count", "width = -8\nheight = -1\nframeCount = -5\n", 1, 1.0f},
        {"count beyond the limit", "width = 8\nheight = 8\nframeCount = 2000000000\n",
         ParticleEmitter::FRAME_COUNT_LIMIT, 0.25f},
    };
    for (const Case& c : cases)
    {
        // Each case is animated with a random offset of 7, so frame stepping and start-frame
        // choice run with whatever frame count the keys produced.
        ParticleEmitter* e = load(std::string("particle\n{\nsprite\n{\npath = strip.png\nanimated = true\n") +
                                  c.sprite + "frameRandomOffset = 7\n}\nenergyMin = 1000\nenergyMax = 1000\n}\n");
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->getSpriteFrameCount(), c.frames) << c.name;
        EXPECT_FLOAT_EQ(e->getSpriteFrameTexCoords(0)[2], c.s2OfFrame0) << c.name;
        e->start();
        // At the default rate of 10 over 2000 ms, particles with 1000 ms of energy die and new
        // ones take their place, so some are still alive to draw.
        for (int i = 0; i < 20; ++i)
            e->update(100);
        EXPECT_EQ(e->draw(), 1u) << c.name;
        // The emitter is detached, released and cleared here, so the next load does not leave it
        // behind and TearDown does not release it a second time.
        node->setParticleEmitter(nullptr);
        e->release();
        emitter = nullptr;
    }
}

TEST_F(ParticleEmitterGLTest, BlendingNamesAndStates)
{
    struct Case
    {
        const char* name;
        ParticleEmitter::TextureBlending blending;
    };
    // Only exact upper-case names match, with or without the BLEND_ prefix; lower case, a bare
    // prefix, an empty string and null all give BLEND_TRANSPARENT.
    const Case names[] = {
        {"BLEND_OPAQUE", ParticleEmitter::BLEND_OPAQUE},
        {"OPAQUE", ParticleEmitter::BLEND_OPAQUE},
        {"BLEND_TRANSPARENT", ParticleEmitter::BLEND_TRANSPARENT},
        {"ADDITIVE", ParticleEmitter::BLEND_ADDITIVE},
        {"BLEND_ADDITIVE", ParticleEmitter::BLEND_ADDITIVE},
        {"MULTIPLIED", ParticleEmitter::BLEND_MULTIPLIED},
        {"blend_additive", ParticleEmitter::BLEND_TRANSPARENT},
        {"additive", ParticleEmitter::BLEND_TRANSPARENT},
        {"BLEND_", ParticleEmitter::BLEND_TRANSPARENT},
        {"", ParticleEmitter::BLEND_TRANSPARENT},
    };
    for (const Case& c : names)
        EXPECT_EQ(ParticleEmitter::getTextureBlendingFromString(c.name), c.blending) << c.name;
    EXPECT_EQ(ParticleEmitter::getTextureBlendingFromString(nullptr), ParticleEmitter::BLEND_TRANSPARENT);

    struct State
    {
        ParticleEmitter::TextureBlending blending;
        bool on;
        RenderState::Blend src;
        RenderState::Blend dst;
    };
    const State states[] = {
        {ParticleEmitter::BLEND_TRANSPARENT, true, RenderState::BLEND_SRC_ALPHA,
         RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
        {ParticleEmitter::BLEND_ADDITIVE, true, RenderState::BLEND_SRC_ALPHA, RenderState::BLEND_ONE},
        {ParticleEmitter::BLEND_MULTIPLIED, true, RenderState::BLEND_ZERO, RenderState::BLEND_SRC_COLOR},
    };
    ParticleEmitter* e = make(4);
    RenderState::StateBlock* block = e->getSpriteBatch()->getStateBlock();
    // Particle sprites test depth but do not write it, whatever the blending.
    EXPECT_FALSE(block->getDepthWrite());
    EXPECT_TRUE(block->getDepthTest());
    for (const State& s : states)
    {
        e->setTextureBlending(s.blending);
        EXPECT_EQ(e->getTextureBlending(), s.blending);
        EXPECT_EQ(block->getBlend(), s.on);
        EXPECT_EQ(block->getBlendSrc(), s.src);
        EXPECT_EQ(block->getBlendDst(), s.dst);
    }
    e->setTextureBlending(ParticleEmitter::BLEND_OPAQUE);
    EXPECT_FALSE(block->getBlend());
    // A value outside the enum ends the process with exit code 255 and the message shown, so this
    // runs as a death test.
    EXPECT_EXIT(e->setTextureBlending(static_cast<ParticleEmitter::TextureBlending>(4)), ::testing::ExitedWithCode(255),
                "tessera::ParticleEmitter::setTextureBlending -- Unsupported texture blending mode \\(4\\).");

    // A new texture from a file keeps the frames' shape: one frame over the whole of it.
    e->setTexture("strip.png", ParticleEmitter::BLEND_ADDITIVE);
    // The sprite size follows the new 32-texel texture, and the blending passed with it is applied
    // to the state block.
    EXPECT_EQ(e->getSpriteWidth(), 32u);
    EXPECT_EQ(e->getSpriteBatch()->getStateBlock()->getBlendDst(), RenderState::BLEND_ONE);
}

TEST_F(ParticleEmitterGLTest, ClonesCarryTheSettingsButNoParticles)
{
    ParticleEmitter* e = make(16, "strip.png");
    e->setSpriteFrameCoords(4, 8, 8);
    e->setEnergy(300, 400);
    e->setColor(Vector4(1, 0, 0, 1), Vector4(), Vector4(0, 1, 0, 1), Vector4());
    e->setEmissionRate(40);
    e->setTextureBlending(ParticleEmitter::BLEND_ADDITIVE);
    e->start();
    e->emitOnce(3);

    // Cloning the node clones its emitter onto the new node; the original stays on its own node.
    Node* copyNode = node->clone();
    ParticleEmitter* copy = copyNode->getParticleEmitter();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, e);
    EXPECT_EQ(copy->getNode(), copyNode);
    EXPECT_EQ(e->getNode(), node);
    EXPECT_FALSE(copy->isStarted());
    EXPECT_EQ(copy->getParticlesCount(), 0u);
    EXPECT_EQ(copy->getParticleCountMax(), 16u);
    EXPECT_EQ(copy->getTexture(), e->getTexture());
    EXPECT_EQ(copy->getTextureBlending(), ParticleEmitter::BLEND_ADDITIVE);
    EXPECT_EQ(copy->getEmissionRate(), 40u);
    EXPECT_EQ(copy->getEnergyMax(), 400);
    EXPECT_EQ(copy->getColorEnd(), Vector4(0, 1, 0, 1));
    ASSERT_EQ(copy->getSpriteFrameCount(), 4u);
    EXPECT_FLOAT_EQ(copy->getSpriteFrameTexCoords(3)[0], 0.75f);
    // Releasing the cloned node disposes of the copy; the original emitter is released in
    // TearDown.
    copyNode->release();
}

TEST_F(ParticleEmitterGLTest, AFewParticlesLandWhereTheCameraSeesThem)
{
    FrameBuffer::initialize();
    FrameBuffer* target = FrameBuffer::create("particles", 64, 64);
    // bind returns the frame buffer bound before, which is rebound at the end.
    FrameBuffer* previous = target->bind();
    // The viewport is set to the 64x64 target's size so its pixels map onto the camera's 10 x 10
    // view.
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    ParticleEmitter* e = make(8);
    e->setEnergy(100000, 100000);
    e->setSize(2, 2, 2, 2);
    e->setColor(Vector4(1, 0, 0, 1), Vector4(), Vector4(1, 0, 0, 1), Vector4());
    e->setVelocity(Vector3(), Vector3());
    e->emitOnce(1);
    // Moves the emission point 3 units along x, so the second particle starts there while the
    // first stays at the origin.
    e->setPosition(Vector3(3, 0, 0), Vector3());
    e->emitOnce(1);
    EXPECT_EQ(e->draw(), 1u);

    Image* shot = FrameBuffer::getScreenshot();
    // Reads the red byte of the RGBA screenshot at pixel (x, y), with rows 64 pixels long.
    auto red = [shot](unsigned int x, unsigned int y) { return shot->getData()[4 * (y * 64 + x)]; };
    // 10 units across 64 pixels is 6.4 pixels per unit: the origin falls on pixel 32 and x = 3 on
    // 32 + 19.2, about pixel 51.
    EXPECT_EQ(red(32, 32), 255) << "the particle at the origin";
    EXPECT_EQ(red(51, 32), 255) << "the particle 3 units to the right";
    EXPECT_EQ(red(2, 2), 0);
    // A 2-unit particle is about 12.8 pixels wide, reaching about 6.4 pixels from its centre, so
    // pixel 45, 13 from the centre, stays black.
    EXPECT_EQ(red(32, 45), 0) << "a 2-unit particle covers about 13 pixels";
    // The first particle ends near pixel 38.4 and the second starts near 44.8, so pixel 42 between
    // them stays black.
    EXPECT_EQ(red(42, 32), 0) << "nothing between the two";
    shot->release();

    // Restores the previous frame buffer and the context's own viewport, so later tests draw as
    // before.
    previous->bind();
    target->release();
    FrameBuffer::finalize();
    glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
}

TEST_F(ParticleEmitterGLTest, DrawingNeedsANodeInASceneWithACamera)
{
    ParticleEmitter* e = make(4);
    e->emitOnce(2);
    // Node, scene and camera are all present, so both particles are drawn in one batch draw.
    EXPECT_EQ(e->draw(), 1u);
    scene->setActiveCamera(nullptr);
    EXPECT_EQ(e->draw(), 0u) << "no camera, nothing drawn";
    // Detaching clears the emitter's node, and the emitter then draws nothing and reports itself
    // inactive.
    node->setParticleEmitter(nullptr);
    EXPECT_EQ(e->getNode(), nullptr);
    EXPECT_EQ(e->draw(), 0u) << "stopped without a node";
    EXPECT_FALSE(e->isActive());
}

TEST_F(ParticleEmitterGLTest, SceneFilesAttachEmittersToTheirNodes)
{
    folder->write("fire.particle", MINIMAL_FILE);
    // The fire node loads its emitter from a particle file, and the smoke node declares its
    // emitter inline.
    folder->write("camp.scene", "scene\n{\n    node fire\n    {\n        particle = fire.particle\n    }\n"
                                "    node smoke\n    {\n        particle\n        {\n            sprite\n"
                                "            {\n                path = strip.png\n            }\n"
                                "            emissionRate = 5\n        }\n    }\n}\n");
    Scene* loaded = Scene::load("camp.scene");
    ASSERT_NE(loaded, nullptr);
    Node* fire = loaded->findNode("fire");
    Node* smoke = loaded->findNode("smoke");
    ASSERT_NE(fire->getParticleEmitter(), nullptr);
    ASSERT_NE(smoke->getParticleEmitter(), nullptr);
    EXPECT_EQ(fire->getParticleEmitter()->getNode(), fire);
    EXPECT_EQ(fire->getParticleEmitter()->getRefCount(), 1u) << "the node holds the only reference";
    EXPECT_EQ(smoke->getParticleEmitter()->getEmissionRate(), 5u);
    // The inline sprite names only a path, so its width is the strip's full 32 texels.
    EXPECT_EQ(smoke->getParticleEmitter()->getSpriteWidth(), 32u);
    loaded->release();
}

} // namespace
