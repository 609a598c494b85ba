// The one protocol between a node and its attachments, run over every kind: attaching, moving
// to another node, letting go, destruction, cloning, the node's bounds and its transform.
// Models, emitters, terrains and forms need GL; the audio source an OpenAL device (null driver)
// and the agent the game's AI controller: the suite runs a game.
#include "ai/AIAgent.h"
#include "ai/AIController.h"
#include "audio/AudioFixture.h"
#include "graphics/HeightField.h"
#include "graphics/ImageFiles.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/Terrain.h"
#include "math/BoundingSphere.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"
#include "ui/Form.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace tessera;

namespace
{

// Where the node of each case is moved to, and its scale (a terrain's heights follow the scale,
// not the place).
const Vector3 MOVED_TO(4.0f, 5.0f, 6.0f);
const float SCALED_Y = 2.0f;

const VertexFormat::Element POSITION_ONLY[] = {{VertexFormat::POSITION, 3}};

class NodeAttachmentGLTest : public test::GLTest
{
protected:
    test::TempFolder folder;
    test::RecordingGame game;

    void SetUp() override
    {
        test::GLTest::SetUp();
        // The engine's shaders and materials, for the emitter's sprites.
        std::filesystem::create_directory_symlink(TESSERA_RESOURCE_DIR, folder.path() + "/res");
        folder.writeBytes("spark.png", imagefiles::whitePng(4));
        test::WavParts wav;
        wav.samples = test::sampleBytes(1600);
        folder.writeBytes("beep.wav", test::wavBytes(wav));
        ASSERT_EQ(game.run(), 0);
        ASSERT_TRUE(game.getAudioController()->hasDevice()) << "the suite runs with ALSOFT_DRIVERS=null";
    }

    void TearDown() override { game.shutdown(); }
};

/** One kind of attachment, its typed calls on the node, and what shows that it follows its node. */
struct Kind
{
    const char* name;
    std::function<Ref*()> make;
    std::function<void(Node*, Ref*)> set;
    std::function<Ref*(Node*)> get;
    std::function<Node*(Ref*)> nodeOf;
    bool cloned;
    bool widensBounds;
    // References held elsewhere while it follows a node (the AI controller's on an agent).
    unsigned int followerRefs;
    // Whether the attachment reflects its node's transform now; null for a kind that reads
    // the node only when it is used (drawn, emitted).
    std::function<bool(Ref*, Node*)> follows;
};

template <class T>
T* as(Ref* object)
{
    return static_cast<T*>(object);
}

std::vector<Kind> kinds(AIController* ai)
{
    return {
        {"camera", [] { return static_cast<Ref*>(Camera::createPerspective(45, 1, 0.1f, 100)); },
         [](Node* n, Ref* x) { n->setCamera(as<Camera>(x)); }, [](Node* n) -> Ref* { return n->getCamera(); },
         [](Ref* x) { return as<Camera>(x)->getNode(); }, true, false, 0,
         [](Ref* x, Node* n)
         {
             Vector3 eye;
             as<Camera>(x)->getInverseViewMatrix().getTranslation(&eye);
             return eye.distance(n->getTranslationWorld()) < 1e-4f;
         }},
        {"light", [] { return static_cast<Ref*>(Light::createPoint(Vector3::one(), 3)); },
         [](Node* n, Ref* x) { n->setLight(as<Light>(x)); }, [](Node* n) -> Ref* { return n->getLight(); },
         [](Ref* x) { return as<Light>(x)->getNode(); }, true, true, 0,
         [](Ref*, Node* n) { return n->getBoundingSphere().center == n->getTranslationWorld(); }},
        {"audio source", [] { return static_cast<Ref*>(AudioSource::create("beep.wav")); },
         [](Node* n, Ref* x) { n->setAudioSource(as<AudioSource>(x)); },
         [](Node* n) -> Ref* { return n->getAudioSource(); }, [](Ref* x) { return as<AudioSource>(x)->getNode(); },
         true, false, 0,
         [](Ref* x, Node* n)
         {
             Vector3 heard;
             alGetSource3f(test::AudioProbe::source(as<AudioSource>(x)), AL_POSITION, &heard.x, &heard.y, &heard.z);
             return heard == n->getTranslationWorld();
         }},
        {"model",
         []
         {
             Mesh* mesh = Mesh::createMesh(VertexFormat(POSITION_ONLY, 1), 3);
             mesh->setBoundingSphere(BoundingSphere(Vector3::zero(), 1));
             Model* model = Model::create(mesh);
             mesh->release();
             return static_cast<Ref*>(model);
         },
         [](Node* n, Ref* x) { n->setModel(as<Model>(x)); }, [](Node* n) -> Ref* { return n->getModel(); },
         [](Ref* x) { return as<Model>(x)->getNode(); }, true, true, 0,
         [](Ref*, Node* n) { return n->getBoundingSphere().center == n->getTranslationWorld(); }},
        {"particle emitter",
         [] { return static_cast<Ref*>(ParticleEmitter::create("spark.png", ParticleEmitter::BLEND_ADDITIVE, 8)); },
         [](Node* n, Ref* x) { n->setParticleEmitter(as<ParticleEmitter>(x)); },
         [](Node* n) -> Ref* { return n->getParticleEmitter(); },
         [](Ref* x) { return as<ParticleEmitter>(x)->getNode(); }, true, false, 0, nullptr},
        {"terrain",
         []
         {
             HeightField* field = HeightField::create(3, 3);
             field->getArray()[4] = 1.5f;
             return static_cast<Ref*>(Terrain::create(field));
         },
         [](Node* n, Ref* x) { n->setTerrain(as<Terrain>(x)); }, [](Node* n) -> Ref* { return n->getTerrain(); },
         [](Ref* x) { return as<Terrain>(x)->getNode(); }, false, true, 0,
         [](Ref* x, Node*) { return as<Terrain>(x)->getHeight(0, 0) == 1.5f * SCALED_Y; }},
        {"form", [] { return static_cast<Ref*>(Form::create("form", nullptr)); },
         [](Node* n, Ref* x) { n->setForm(as<Form>(x)); }, [](Node* n) -> Ref* { return n->getForm(); },
         [](Ref* x) { return as<Form>(x)->getNode(); }, false, false, 0, nullptr},
        {"agent", [] { return static_cast<Ref*>(AIAgent::create()); },
         [](Node* n, Ref* x) { n->setAgent(as<AIAgent>(x)); }, [](Node* n) -> Ref* { return n->getAgent(); },
         [](Ref* x) { return as<AIAgent>(x)->getNode(); }, false, false, 1,
         // An agent follows its node's id, not its place: the controller knows it by that id.
         [ai](Ref* x, Node* n) { return ai->findAgent(n->getId()) == as<AIAgent>(x); }},
    };
}

TEST_F(NodeAttachmentGLTest, EveryKindKeepsTheOneProtocol)
{
    for (const Kind& kind : kinds(game.getAIController()))
    {
        SCOPED_TRACE(kind.name);
        Ref* x = kind.make();
        ASSERT_NE(x, nullptr);
        // The creator's reference, one per node holding it, and those held while it follows one.
        auto refs = [&](unsigned int holders) { return 1 + holders + (kind.nodeOf(x) ? kind.followerRefs : 0); };
        Node* a = Node::create("a");
        Node* b = Node::create("b");
        Node* c = Node::create("c");
        a->setTranslation(-3, 0, 0);
        EXPECT_EQ(a->getBoundingSphere().radius, 0.0f);

        kind.set(a, x);
        EXPECT_EQ(kind.get(a), x);
        EXPECT_EQ(kind.nodeOf(x), a);
        EXPECT_EQ(x->getRefCount(), refs(1));
        EXPECT_EQ(a->getBoundingSphere().radius > 0.0f, kind.widensBounds) << "the bounds follow what comes";

        // Moved: the node taken last is the one it follows; the first still holds it.
        kind.set(b, x);
        EXPECT_EQ(kind.nodeOf(x), b);
        EXPECT_EQ(kind.get(a), x);
        EXPECT_EQ(x->getRefCount(), refs(2));

        // Let go by the first node, it stays with the second.
        kind.set(a, nullptr);
        EXPECT_EQ(kind.get(a), nullptr);
        EXPECT_EQ(kind.nodeOf(x), b);
        EXPECT_EQ(x->getRefCount(), refs(1));
        EXPECT_EQ(a->getBoundingSphere().radius, 0.0f) << "the bounds follow what goes";

        // A node destroyed while holding it leaves it with the node it follows.
        kind.set(c, x);
        b->release();
        EXPECT_EQ(kind.nodeOf(x), c);
        EXPECT_EQ(x->getRefCount(), refs(1));

        c->setTranslation(MOVED_TO);
        c->setScale(1, SCALED_Y, 1);
        if (kind.follows)
        {
            EXPECT_TRUE(kind.follows(x, c)) << "the node's change reaches it";
        }

        Node* copy = c->clone();
        Ref* copied = kind.get(copy);
        if (kind.cloned)
        {
            ASSERT_NE(copied, nullptr);
            EXPECT_NE(copied, x);
            EXPECT_EQ(kind.nodeOf(copied), copy);
            EXPECT_EQ(copied->getRefCount(), 1u) << "the copy's only holder is its node";
        }
        else
        {
            EXPECT_EQ(copied, nullptr);
        }
        EXPECT_EQ(kind.nodeOf(x), c) << "cloning leaves the original where it was";
        copy->release();

        kind.set(c, nullptr);
        EXPECT_EQ(kind.nodeOf(x), nullptr);
        EXPECT_EQ(x->getRefCount(), refs(0));
        a->release();
        c->release();
        x->release();
    }
}

} // namespace
