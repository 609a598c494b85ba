#include "graphics/Material.h"

#include "graphics/GLDraw.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace graphicstest;
using namespace tessera;
using tessera::test::TempFolder;

namespace
{

/** A green quad placed by the node it is bound to. */
const char* const CLONE_MATERIAL = R"(
material placed
{
    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX
    u_color = 0, 1, 0, 1

    technique
    {
        pass
        {
            vertexShader = shaders/placed.vert
            fragmentShader = shaders/placed.frag
        }
    }
}
)";

/** Records the automatic bindings states apply, leaving the work to the built-in ones. */
class RecordingResolver : public RenderState::AutoBindingResolver
{
public:
    bool resolveAutoBinding(const char* autoBinding, Node*, MaterialParameter* parameter) override
    {
        applied.push_back(std::string(parameter->getName()) + "=" + autoBinding);
        return false;
    }

    std::vector<std::string> applied;
};

class MaterialCloneGLTest : public tessera::test::GLTest
{
protected:
    MaterialCloneGLTest() : folder("materialclones") {}

    void SetUp() override
    {
        tessera::test::GLTest::SetUp();
        folder.write("shaders/placed.vert", PLACED_VERTEX_SHADER);
        folder.write("shaders/placed.frag", FLAT_FRAGMENT_SHADER);
        folder.write("placed.material", CLONE_MATERIAL);
        RenderState::finalize();
        clearScreen();
        RenderState::initialize();
        material = Material::create("placed.material");
        ASSERT_NE(material, nullptr);
    }

    void TearDown() override
    {
        if (material)
            material->release();
        RenderState::StateBlock::restore(0);
        RenderState::finalize();
    }

    Material* cloneOf(const Material* source)
    {
        NodeCloneContext context;
        return source->clone(context);
    }

    /** Draws the mesh through the material's first pass with whatever node it is bound to. */
    static void draw(Material* drawn, Mesh* mesh)
    {
        Pass* pass = drawn->getTechnique()->getPassByIndex(0);
        if (!pass->getVertexAttributeBinding())
        {
            VertexAttributeBinding* binding = VertexAttributeBinding::create(mesh, pass->getEffect());
            pass->setVertexAttributeBinding(binding);
            binding->release();
        }
        pass->bind();
        glDrawArrays(mesh->getPrimitiveType(), 0, static_cast<GLsizei>(mesh->getVertexCount()));
        pass->unbind();
    }

    /** The automatic bindings the material applies when it is bound to a fresh node. */
    static std::vector<std::string> appliedOnBinding(Material* bound)
    {
        RecordingResolver resolver;
        Node* node = Node::create();
        bound->setNodeBinding(node);
        bound->setNodeBinding(nullptr);
        node->release();
        return resolver.applied;
    }

    // Fixed: the folder must outlive the material read from it.
    TempFolder folder;
    Material* material = nullptr;
};

} // namespace

TEST_F(MaterialCloneGLTest, EachCloneDrawsWhereItsOwnNodeIsWithItsOwnValues)
{
    Material* left = cloneOf(material);
    Material* right = cloneOf(material);
    Node* leftNode = Node::create("left");
    Node* rightNode = Node::create("right");
    leftNode->setScale(0.5f);
    leftNode->setTranslation(-0.5f, 0.0f, 0.0f);
    rightNode->setScale(0.5f);
    rightNode->setTranslation(0.5f, 0.0f, 0.0f);
    left->setNodeBinding(leftNode);
    right->setNodeBinding(rightNode);
    right->getParameter("u_color")->setValue(Vector4(1.0f, 0.0f, 0.0f, 1.0f));

    Mesh* quad = Mesh::createQuadFullscreen();
    clearScreen();
    draw(left, quad);
    draw(right, quad);
    EXPECT_EQ(readClipPixel(-0.5f, 0.0f), (Pixel{0, 255, 0, 255})) << "the left clone, green as its source";
    EXPECT_EQ(readClipPixel(0.5f, 0.0f), (Pixel{255, 0, 0, 255})) << "the right clone, its own red";
    EXPECT_EQ(readClipPixel(0.0f, 0.8f), (Pixel{0, 0, 0, 255})) << "neither fills the whole screen";

    // The source keeps its own green and its own node: the whole screen.
    Node* whole = Node::create("whole");
    material->setNodeBinding(whole);
    clearScreen();
    draw(material, quad);
    EXPECT_EQ(readClipPixel(0.0f, 0.8f), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readClipPixel(0.5f, 0.0f), (Pixel{0, 255, 0, 255}));

    // A node moved after binding moves its clone at the next draw.
    rightNode->setTranslation(0.5f, 0.6f, 0.0f);
    clearScreen();
    draw(right, quad);
    EXPECT_EQ(readClipPixel(0.5f, 0.0f), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readClipPixel(0.5f, 0.6f), (Pixel{255, 0, 0, 255}));

    material->setNodeBinding(nullptr);
    whole->release();
    quad->release();
    right->release();
    left->release();
    rightNode->release();
    leftNode->release();
}

TEST_F(MaterialCloneGLTest, AutomaticBindingsChangedOnOneSideOfACloneStayOnThatSide)
{
    const std::vector<std::string> fromFile = {"u_worldViewProjectionMatrix=WORLD_VIEW_PROJECTION_MATRIX"};
    Material* changed = cloneOf(material);
    Material* untouched = cloneOf(material);
    changed->setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_MATRIX");
    changed->setParameterAutoBinding("u_extra", RenderState::VIEW_MATRIX);
    // The source drops its binding after the clones were made.
    material->setParameterAutoBinding("u_worldViewProjectionMatrix", static_cast<const char*>(nullptr));
    // A clone of the changed clone takes the changes with it.
    Material* second = cloneOf(changed);
    const std::vector<std::string> changedBindings = {"u_extra=VIEW_MATRIX",
                                                      "u_worldViewProjectionMatrix=WORLD_MATRIX"};

    EXPECT_EQ(appliedOnBinding(changed), changedBindings);
    EXPECT_EQ(appliedOnBinding(untouched), fromFile);
    EXPECT_EQ(appliedOnBinding(material), std::vector<std::string>());
    EXPECT_EQ(appliedOnBinding(second), changedBindings);

    // Setting a binding to what it already is, or removing one never set, changes no one else.
    second->setParameterAutoBinding("u_extra", "VIEW_MATRIX");
    second->setParameterAutoBinding("u_missing", static_cast<const char*>(nullptr));
    untouched->setParameterAutoBinding("u_worldViewProjectionMatrix", static_cast<const char*>(nullptr));
    EXPECT_EQ(appliedOnBinding(changed), changedBindings);
    EXPECT_EQ(appliedOnBinding(second), changedBindings);
    EXPECT_EQ(appliedOnBinding(untouched), std::vector<std::string>());

    second->release();
    untouched->release();
    changed->release();
}

TEST_F(MaterialCloneGLTest, AStateBoundToANodeAppliesABindingAddedLaterAtOnce)
{
    Material* copy = cloneOf(material);
    Node* node = Node::create();
    copy->setNodeBinding(node);
    RecordingResolver resolver;
    copy->setParameterAutoBinding("u_extra", "VIEW_MATRIX");
    EXPECT_EQ(resolver.applied, std::vector<std::string>{"u_extra=VIEW_MATRIX"});
    // The source was not bound and has no such binding to apply.
    EXPECT_EQ(appliedOnBinding(material),
              std::vector<std::string>{"u_worldViewProjectionMatrix=WORLD_VIEW_PROJECTION_MATRIX"});
    copy->setNodeBinding(nullptr);
    node->release();
    copy->release();
}

namespace
{

/**
 * Takes away, while it is being applied, every binding of the state it watches but the one it
 * adds in its place.
 */
class UnbindingResolver : public RenderState::AutoBindingResolver
{
public:
    explicit UnbindingResolver(RenderState* watched) : state(watched) {}

    bool resolveAutoBinding(const char*, Node*, MaterialParameter* parameter) override
    {
        applied.push_back(parameter->getName());
        if (applied.back() == "u_late")
            return false;
        state->setParameterAutoBinding(parameter->getName(), static_cast<const char*>(nullptr));
        state->setParameterAutoBinding("u_late", "VIEW_MATRIX");
        return false;
    }

    RenderState* state;
    std::vector<std::string> applied;
};

} // namespace

TEST_F(MaterialCloneGLTest, AResolverChangingTheBindingsWhileANodeIsBoundEndsTheWalkSafely)
{
    Material* copy = cloneOf(material);
    copy->setParameterAutoBinding("u_extra", "VIEW_MATRIX");
    Node* node = Node::create();
    {
        UnbindingResolver resolver(copy);
        copy->setNodeBinding(node);
        // The walk covers the bindings the state had when the node came, whatever changed meanwhile.
        // (The binding added meanwhile is applied at once, as to any state bound to a node.)
        EXPECT_EQ(resolver.applied,
                  (std::vector<std::string>{"u_extra", "u_late", "u_worldViewProjectionMatrix", "u_late"}));
    }
    // What the resolver left: only the binding it added.
    EXPECT_EQ(appliedOnBinding(copy), std::vector<std::string>{"u_late=VIEW_MATRIX"});
    // The source never saw any of it.
    EXPECT_EQ(appliedOnBinding(material),
              std::vector<std::string>{"u_worldViewProjectionMatrix=WORLD_VIEW_PROJECTION_MATRIX"});
    copy->setNodeBinding(nullptr);
    node->release();
    copy->release();
}
