/*
 * Tests the render-state layer of materials. State blocks are set from text or from setters, and
 * the test checks the override bits they keep. Automatic parameter bindings wait for a node and
 * ask registered resolvers before the built-in names. Material parameters are checked for their
 * kinds, animation and storage ownership. Materials are cloned through a NodeCloneContext, and the
 * default state block is followed across a game run. Most tests build a Levels value, reach its
 * pass or technique, and check what a call left there. Fatal reports are checked as death tests
 * expecting exit code 255 and a message matched as a regex.
 */
#include "graphics/RenderState.h"

#include "animation/Animation.h"
#include "animation/AnimationValue.h"
#include "foundation/RefPtr.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Pass.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "support/ControllableClock.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tessera;
using StateBlock = RenderState::StateBlock;

namespace
{

/** A material with one technique and one pass and no effect: every level, no GL. */
struct Levels
{
    // adoptRef takes the reference that create returns, so the RefPtr releases the material when a
    // Levels value goes out of scope; technique and pass are plain pointers into that material.
    RefPtr<Material> material = adoptRef(Material::create(static_cast<Effect*>(nullptr)));
    // Fields are initialized in declaration order, so technique and pass read a material that
    // already exists; placing them above material would dereference an empty RefPtr.
    Technique* technique = material->getTechnique();
    Pass* pass = technique->getPassByIndex(0);
};

// A fresh state block held from construction, so every case starts from a block with no override
// bits and is released at scope end.
struct BlockPtr : RefPtr<StateBlock>
{
    BlockPtr() : RefPtr<StateBlock>(adoptRef(StateBlock::create())) {}
};

struct ParameterPtr : RefPtr<MaterialParameter>
{
    // Explicit so a bare string never turns into a new parameter by accident.
    explicit ParameterPtr(const char* name) : RefPtr<MaterialParameter>(adoptRef(new MaterialParameter(name))) {}
};

struct NodePtr : RefPtr<Node>
{
    NodePtr() : RefPtr<Node>(adoptRef(Node::create("n"))) {}
};

} // namespace

// ---- state blocks ------------------------------------------------------------------------------

TEST(StateBlock, TextFormSetsValuesAndOverrideBits)
{
    // Each case applies its pairs in order to one fresh block. Values matching a default
    // (depthWrite TRUE, depthFunc LESS, cullFaceSide back, srcBlend one with dstBlend zero) leave
    // their bit clear, and other values set it. blend 'yes' leaves the bit clear, a
    // stencilFuncMask of '15xyz' is still taken, and the last case shows a later call clearing a
    // bit an earlier one set.
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> states;
        unsigned int bits;
    } cases[] = {
        {{{"blend", "TRUE"}}, 0x1},
        {{{"blend", "yes"}}, 0x0},
        {{{"srcBlend", "one"}, {"dstBlend", "zero"}}, 0x0},
        {{{"srcBlend", "src_alpha"}, {"dstBlend", "one_minus_src_alpha"}}, 0x2},
        {{{"blendSrc", "ONE"}, {"blendDst", "ONE"}}, 0x2},
        {{{"cullFace", "true"}}, 0x4},
        {{{"depthTest", "True"}}, 0x8},
        {{{"depthWrite", "TRUE"}}, 0x0},
        {{{"depthWrite", "false"}}, 0x10},
        {{{"depthWrite", "no"}}, 0x10},
        {{{"depthWrite", "0"}}, 0x10},
        {{{"depthFunc", "lequal"}}, 0x20},
        {{{"depthFunc", "LESS"}}, 0x0},
        {{{"cullFaceSide", "FRONT"}}, 0x40},
        {{{"cullFaceSide", "back"}}, 0x0},
        {{{"stencilTest", "true"}}, 0x80},
        {{{"stencilWrite", "255"}}, 0x100},
        {{{"stencilWrite", "4294967295"}}, 0x0},
        {{{"stencilFunc", "EQUAL"}}, 0x200},
        {{{"stencilFuncRef", "3"}}, 0x200},
        {{{"stencilFuncMask", "15xyz"}}, 0x200},
        {{{"stencilOpDppass", "replace"}}, 0x400},
        {{{"stencilOpSfail", "KEEP"}}, 0x0},
        {{{"frontFace", "cw"}}, 0x800},
        {{{"blend", "true"}, {"blend", "false"}}, 0x0},
    };
    for (const Case& c : cases)
    {
        // The pairs are joined into a trace so a failed expectation names the case that produced
        // it.
        std::string trace;
        for (const auto& s : c.states)
            trace += std::string(s.first) + "=" + s.second + " ";
        SCOPED_TRACE(trace);
        BlockPtr block;
        for (const auto& s : c.states)
            block->setState(s.first, s.second);
        EXPECT_EQ(block->getOverrideBits(), c.bits);
    }
}

// Stencil function, ref and mask come from separate keys, and so do the three stencil ops; each
// key must change only its own part and keep the others.
TEST(StateBlock, TextFormKeepsTheOtherPartsOfGroupedStates)
{
    BlockPtr block;
    block->setState("stencilFunc", "gequal");
    block->setState("stencilFuncRef", "7");
    block->setState("stencilFuncMask", "255");
    block->setState("stencilOpSfail", "zero");
    block->setState("stencilOpDpfail", "incr_wrap");
    block->setState("stencilOpDppass", "invert");
    EXPECT_EQ(block->getStencilFunction(), RenderState::STENCIL_GEQUAL);
    EXPECT_EQ(block->getStencilFunctionRef(), 7);
    EXPECT_EQ(block->getStencilFunctionMask(), 255u);
    EXPECT_EQ(block->getStencilOpSfail(), RenderState::STENCIL_OP_ZERO);
    EXPECT_EQ(block->getStencilOpDpfail(), RenderState::STENCIL_OP_INCR_WRAP);
    EXPECT_EQ(block->getStencilOpDppass(), RenderState::STENCIL_OP_INVERT);
}

TEST(StateBlock, SettersFollowTheBitRules)
{
    BlockPtr block;
    block->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    // A source factor other than the default sets 0x2, and setting it back to BLEND_ONE clears it
    // again.
    EXPECT_EQ(block->getOverrideBits(), 0x2u);
    block->setBlendSrc(RenderState::BLEND_ONE);
    EXPECT_EQ(block->getOverrideBits(), 0x0u);
    // A mask of 0xFF differs from the default, so the stencil function bit 0x200 is set.
    block->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFF);
    EXPECT_EQ(block->getOverrideBits(), 0x200u);
    // ALWAYS with ref 0 and an all-ones mask clears 0x200 again, so the next two setters alone
    // decide the result: 0x10 plus 0x4 is 0x14.
    block->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFF);
    block->setDepthWrite(false);
    block->setCullFace(true);
    EXPECT_EQ(block->getOverrideBits(), 0x14u);
}

TEST(StateBlockDeathTest, UnknownKeysAndValuesAreFatal)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* report;
    } cases[] = {
        {"blending", "true",
         "tessera::RenderState::StateBlock::setState -- Unsupported render state string 'blending'\\."},
        {"srcBlend", "HALF", "tessera::parseBlend -- Unsupported blend value \\(HALF\\)"},
        {"depthFunc", "SOMETIMES", "tessera::parseDepthFunc -- Unsupported depth function value \\(SOMETIMES\\)"},
        {"cullFaceSide", "LEFT", "tessera::parseCullFaceSide -- Unsupported cull face side value \\(LEFT\\)"},
        {"frontFace", "UP", "tessera::parseFrontFace -- Unsupported front face side value \\(UP\\)"},
        {"stencilFunc", "X", "tessera::parseStencilFunc -- Unsupported stencil function value \\(X\\)"},
        {"stencilOpSfail", "X", "tessera::parseStencilOp -- Unsupported stencil operation value \\(X\\)"},
        {"stencilFuncRef", "abc", "tessera::parseInt -- Error attempting to parse int 'abc'"},
        {"stencilWrite", "", "tessera::parseUInt -- Error attempting to parse unsigned int ''"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The block is made inside the child process, so the parent's state is untouched; the
        // expected reports are regexes, hence the escaped dots and parentheses.
        EXPECT_EXIT(
            {
                StateBlock* block = StateBlock::create();
                block->setState(c.key, c.value);
            },
            ::testing::ExitedWithCode(255), c.report);
    }
}

// ---- automatic bindings ------------------------------------------------------------------------

TEST(RenderState, AutoBindingWaitsForANode)
{
    Levels levels;
    levels.pass->setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_VIEW_PROJECTION_MATRIX");
    // The binding is only stored by name until the pass has a node.
    EXPECT_EQ(levels.pass->getParameterCount(), 0u) << "no parameter before a node is bound";

    NodePtr node;
    // Binding the node on the material reaches the pass, which then creates the parameter and
    // binds it to a node method.
    levels.material->setNodeBinding(node.get());
    ASSERT_EQ(levels.pass->getParameterCount(), 1u);
    MaterialParameter* parameter = levels.pass->getParameterByIndex(0);
    EXPECT_STREQ(parameter->getName(), "u_worldViewProjectionMatrix");
    EXPECT_EQ(parameter->getType(), MaterialParameter::METHOD);

    // An auto binding set while a node is bound applies at once.
    levels.technique->setParameterAutoBinding("u_world", RenderState::WORLD_MATRIX);
    EXPECT_EQ(levels.technique->getParameter("u_world")->getType(), MaterialParameter::METHOD);
    // NONE removes the entry; nothing new is applied.
    levels.technique->setParameterAutoBinding("u_other", RenderState::NONE);
    // The one parameter is u_world, so u_other was never created.
    EXPECT_EQ(levels.technique->getParameterCount(), 1u);
}

TEST(RenderState, UnknownAutoBindingWarnsAndLeavesTheParameterUnbound)
{
    Levels levels;
    NodePtr node;
    levels.pass->setNodeBinding(node.get());
    // Collects the warnings reported while it is alive, so the text can be searched afterwards.
    test::LogCapture warnings;
    levels.pass->setParameterAutoBinding("u_x", "WORLD_MATRIX_PLEASE");
    EXPECT_NE(warnings.text().find(
                  "tessera::RenderState::applyAutoBinding -- Unsupported auto binding type (WORLD_MATRIX_PLEASE)."),
              std::string::npos);
    // The parameter is still created by name, but no value is bound to it.
    EXPECT_EQ(levels.pass->getParameter("u_x")->getType(), MaterialParameter::NONE);
}

namespace
{

// Claims one auto-binding name and makes it a float with value 42, so a claimed binding is told
// apart from a built-in METHOD binding. calls counts every name it is asked about, claimed or not.
struct ClaimingResolver : RenderState::AutoBindingResolver
{
    std::string claims;
    int calls = 0;
    bool resolveAutoBinding(const char* autoBinding, Node*, MaterialParameter* parameter) override
    {
        ++calls;
        // Compares the std::string with the C string by content; any other name is passed on by
        // returning false.
        if (claims != autoBinding)
            return false;
        parameter->setValue(42.0f);
        return true;
    }
};

} // namespace

TEST(RenderState, ResolversComeBeforeTheBuiltInNames)
{
    Levels levels;
    NodePtr node;
    levels.pass->setNodeBinding(node.get());
    {
        // Creating the resolver is what puts it in the list that applyAutoBinding consults.
        ClaimingResolver resolver;
        resolver.claims = "WORLD_MATRIX";
        levels.pass->setParameterAutoBinding("u_world", "WORLD_MATRIX");
        EXPECT_EQ(levels.pass->getParameter("u_world")->getType(), MaterialParameter::FLOAT);
        levels.pass->setParameterAutoBinding("u_view", "VIEW_MATRIX");
        // The resolver declines VIEW_MATRIX, so the built-in name binds it, and both names reached
        // the resolver.
        EXPECT_EQ(levels.pass->getParameter("u_view")->getType(), MaterialParameter::METHOD);
        EXPECT_EQ(resolver.calls, 2);
    }
    // Gone from the list with its destruction.
    levels.pass->setParameterAutoBinding("u_world", "WORLD_MATRIX");
    EXPECT_EQ(levels.pass->getParameter("u_world")->getType(), MaterialParameter::METHOD);
}

TEST(RenderState, ParametersByNameAndRemoval)
{
    Levels levels;
    // getParameter creates a parameter on first use and returns that same pointer afterwards.
    MaterialParameter* a = levels.pass->getParameter("a");
    EXPECT_EQ(levels.pass->getParameter("a"), a);
    levels.pass->getParameter("A");
    EXPECT_EQ(levels.pass->getParameterCount(), 2u) << "names are case-sensitive";
    levels.pass->removeParameter("a");
    // Removing a name that is not there changes nothing.
    levels.pass->removeParameter("missing");
    ASSERT_EQ(levels.pass->getParameterCount(), 1u);
    EXPECT_STREQ(levels.pass->getParameterByIndex(0)->getName(), "A");
}

// ---- material parameters -----------------------------------------------------------------------

TEST(MaterialParameter, SettersChooseKindAndCount)
{
    ParameterPtr p("u");
    float floats[3] = {1, 2, 3};
    p->setValue(floats, 3);
    EXPECT_EQ(p->getType(), MaterialParameter::FLOAT_ARRAY);
    EXPECT_EQ(p->getCount(), 3u);
    p->setValue(Vector3(1, 2, 3));
    EXPECT_EQ(p->getType(), MaterialParameter::VECTOR3);
    EXPECT_EQ(p->getCount(), 1u);
    p->setValue(7);
    EXPECT_EQ(p->getType(), MaterialParameter::INT);
    // Even a null array with count 0 sets the type to MATRIX.
    p->setMatrixArray(nullptr, 0);
    EXPECT_EQ(p->getType(), MaterialParameter::MATRIX);
    // Only a sampler value has a sampler, so every other kind reads null here.
    EXPECT_EQ(p->getSampler(), nullptr);
}

TEST(MaterialParameter, AnimatesNumbersAndVectorsWithBlendWeights)
{
    ParameterPtr p("u");
    p->setValue(0);
    // An INT parameter has one animatable component.
    ASSERT_EQ(p->getAnimationPropertyComponentCount(MaterialParameter::ANIMATE_UNIFORM), 1);
    AnimationValue value(1);
    value.setFloat(0, 3.0f);
    // Blending from 0 toward 3 with weight 0.5 gives 1.5, which is stored in the INT as 1.
    p->setAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &value, 0.5f);
    AnimationValue read(1);
    p->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &read);
    EXPECT_FLOAT_EQ(read.getFloat(0), 1.0f) << "1.5 truncated for an INT";

    p->setValue(Vector3(0, 10, 20));
    EXPECT_EQ(p->getAnimationPropertyComponentCount(MaterialParameter::ANIMATE_UNIFORM), 3);
    // Any property id other than ANIMATE_UNIFORM has no components.
    EXPECT_EQ(p->getAnimationPropertyComponentCount(2), 0);
    AnimationValue target(3);
    target.setFloat(0, 10);
    target.setFloat(1, 10);
    target.setFloat(2, 10);
    // Each component moves halfway toward 10: 0 becomes 5, 10 stays and 20 becomes 15.
    p->setAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &target, 0.5f);
    AnimationValue now(3);
    p->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &now);
    EXPECT_FLOAT_EQ(now.getFloat(0), 5);
    EXPECT_FLOAT_EQ(now.getFloat(1), 10);
    EXPECT_FLOAT_EQ(now.getFloat(2), 15);

    p->setValue(Matrix::identity());
    // A matrix value has no animatable components.
    EXPECT_EQ(p->getAnimationPropertyComponentCount(MaterialParameter::ANIMATE_UNIFORM), 0);
}

TEST(MaterialParameter, ClonesOwnWhatTheSourceOwns)
{
    float floats[4] = {1, 2, 3, 4};
    ParameterPtr borrowedSource("b");
    // Without the ownership flag the parameter keeps the caller's pointer, and its clone keeps the
    // same pointer.
    borrowedSource->setFloatArray(floats, 4);
    ParameterPtr borrowedClone("b");
    borrowedSource->cloneInto(borrowedClone);
    floats[0] = 9;
    AnimationValue value(4);
    borrowedClone->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &value);
    EXPECT_FLOAT_EQ(value.getFloat(0), 9) << "a caller's array stays shared";

    ParameterPtr clone("o");
    {
        ParameterPtr ownedSource("o");
        // With the flag set, the array is copied. The clone is taken after floats[0] became 9, so
        // its own copy reads 9 and 2. Neither the later change to floats[1] nor the source's new
        // copy reaches it.
        ownedSource->setFloatArray(floats, 4, true);
        ownedSource->cloneInto(clone);
        floats[1] = 7;
        ownedSource->setFloatArray(floats, 4, true); // frees the old copy
    }
    // The source and its storage are gone; the clone still reads its own copy.
    clone->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &value);
    EXPECT_FLOAT_EQ(value.getFloat(0), 9);
    EXPECT_FLOAT_EQ(value.getFloat(1), 2);

    ParameterPtr vectorSource("v"), vectorClone("v");
    vectorSource->setValue(Vector3(1, 2, 3));
    vectorSource->cloneInto(vectorClone);
    // A vector value is held by value, so the clone keeps 1, 2, 3 after the source changes.
    vectorSource->setValue(Vector3(4, 5, 6));
    AnimationValue v3(3);
    vectorClone->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &v3);
    EXPECT_FLOAT_EQ(v3.getFloat(0), 1);
}

TEST(MaterialParameter, OwnedValuesOfEverySizeKeepTheirNumbers)
{
    // Short values and long arrays are kept in different places: one parameter goes from one
    // to the other and back, and a clone taken at each step keeps that step's numbers.
    const float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const Vector3 three[3] = {Vector3(9, 8, 7), Vector3(6, 5, 4), Vector3(3, 2, 1)};
    // set is a plain function pointer, which the capture-less lambdas below convert to.
    struct Step
    {
        const char* what;
        void (*set)(MaterialParameter* p, const float* eight, const Vector3* three);
        std::vector<float> expected;
    } steps[] = {
        {"vector4",
         [](MaterialParameter* p, const float*, const Vector3*) { p->setValue(Vector4(1, 2, 3, 4)); },
         {1, 2, 3, 4}},
        {"eight floats",
         [](MaterialParameter* p, const float* f, const Vector3*) { p->setFloatArray(f, 8, true); },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"vector2", [](MaterialParameter* p, const float*, const Vector3*) { p->setValue(Vector2(5, 6)); }, {5, 6}},
        {"vector2 again",
         [](MaterialParameter* p, const float*, const Vector3*) { p->setValue(Vector2(7, 8)); },
         {7, 8}},
        {"three vector3s",
         [](MaterialParameter* p, const float*, const Vector3* v) { p->setVector3Array(v, 3, true); },
         {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"one float",
         [](MaterialParameter* p, const float* f, const Vector3*) { p->setFloatArray(f + 7, 1, true); },
         {8}},
    };
    ParameterPtr p("u");
    // Each clone is kept alive to the second loop, so later steps on p can be checked not to reach
    // earlier clones.
    std::vector<std::unique_ptr<ParameterPtr>> clones;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The "one float" step passes f + 7, so its one value is the last of eight, 8.
        step.set(p, eight, three);
        clones.push_back(std::make_unique<ParameterPtr>("u"));
        // The clone is taken right after the step, so it holds that step's numbers.
        p->cloneInto(*clones.back());
        const int components = p->getAnimationPropertyComponentCount(MaterialParameter::ANIMATE_UNIFORM);
        ASSERT_EQ(components, static_cast<int>(step.expected.size()));
        AnimationValue read(static_cast<unsigned int>(components));
        p->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &read);
        for (int i = 0; i < components; ++i)
            EXPECT_FLOAT_EQ(read.getFloat(static_cast<unsigned int>(i)), step.expected[static_cast<size_t>(i)]);
    }
    // Runs after p has moved through every form, so each clone is read only after all the later
    // changes.
    for (size_t s = 0; s < clones.size(); ++s)
    {
        SCOPED_TRACE(steps[s].what);
        const std::vector<float>& expected = steps[s].expected;
        AnimationValue read(static_cast<unsigned int>(expected.size()));
        (*clones[s])->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &read);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(read.getFloat(static_cast<unsigned int>(i)), expected[i]);
    }
}

TEST(MaterialParameter, BindValueByNameTakesOnlyKnownNodeGetters)
{
    NodePtr node;
    ParameterPtr p("u");
    // The getter is named by a string, and only names the parameter recognizes are bound as
    // METHOD.
    p->bindValue(node.get(), "&Node::getTranslationWorld");
    EXPECT_EQ(p->getType(), MaterialParameter::METHOD);
    p->setValue(1.0f);
    test::LogCapture warnings;
    p->bindValue(node.get(), "&Node::getSecret");
    EXPECT_NE(
        warnings.text().find(
            "tessera::MaterialParameter::bindValue -- Unsupported material parameter binding '&Node::getSecret'."),
        std::string::npos);
    EXPECT_EQ(p->getType(), MaterialParameter::FLOAT) << "left unchanged";
}

// ---- cloning of levels -------------------------------------------------------------------------

TEST(RenderState, CloneCopiesParametersBlocksAndReAppliesAutoBindings)
{
    Levels levels;
    NodePtr node;
    // A plain value, copied by the clone as it is.
    levels.pass->getParameter("u_alpha")->setValue(0.5f);
    // Set before any node exists, so it is only stored as an auto binding.
    levels.pass->setParameterAutoBinding("u_wvp", "WORLD_VIEW_PROJECTION_MATRIX");
    levels.material->setNodeBinding(node.get());
    // Sets blend on the technique's block, so the expected bits are 0x1.
    levels.technique->getStateBlock()->setBlend(true);

    NodeCloneContext context;
    // The clone is a new material the test releases itself at the end.
    Material* copy = levels.material->clone(context);
    Pass* pass = copy->getTechnique()->getPassByIndex(0);
    EXPECT_EQ(pass->getParameterCount(), 1u) << "the automatic parameter waits for the clone's node";
    EXPECT_EQ(pass->getParameter("u_alpha")->getType(), MaterialParameter::FLOAT);
    EXPECT_EQ(copy->getTechnique()->getStateBlock()->getOverrideBits(), 0x1u);
    // The clone gets its own block with equal bits rather than sharing the source's block.
    EXPECT_NE(copy->getTechnique()->getStateBlock(), levels.technique->getStateBlock());
    copy->setNodeBinding(node.get());
    // Binding a node to the clone applies the stored auto binding, as it did on the source.
    EXPECT_EQ(pass->getParameter("u_wvp")->getType(), MaterialParameter::METHOD);
    copy->release();
}

TEST(RenderState, ClonedParametersKeepTheirAnimations)
{
    Levels levels;
    MaterialParameter* fade = levels.pass->getParameter("u_fade");
    fade->setValue(0.0f);
    const float from[] = {0.0f};
    const float to[] = {1.0f};
    // Animates the uniform from 0 to 1 over 1000, with a clip 'half' covering 0 to 500.
    Animation* animation =
        fade->createAnimationFromTo("fade", MaterialParameter::ANIMATE_UNIFORM, from, to, Curve::LINEAR, 1000);
    animation->createClip("half", 0, 500);

    // Two clones within one context share one copy of the animation, as the parameters of two
    // cloned models of one node tree do.
    NodeCloneContext context;
    Material* first = levels.material->clone(context);
    Material* second = levels.material->clone(context);
    MaterialParameter* firstFade = first->getTechnique()->getPassByIndex(0)->getParameter("u_fade");
    MaterialParameter* secondFade = second->getTechnique()->getPassByIndex(0)->getParameter("u_fade");
    Animation* copied = firstFade->getAnimation("fade");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, animation);
    // The context records each source animation against its copy, so later clones in the same
    // context find and reuse the copy.
    EXPECT_EQ(context.findClonedAnimation(animation), copied);
    EXPECT_EQ(secondFade->getAnimation("fade"), copied);
    EXPECT_TRUE(copied->targets(firstFade));
    EXPECT_TRUE(copied->targets(secondFade));
    // The copy targets only the cloned parameters, and the source animation targets only its own.
    EXPECT_FALSE(copied->targets(fade));
    EXPECT_FALSE(animation->targets(firstFade));
    EXPECT_EQ(copied->getDuration(), 1000u);
    ASSERT_NE(copied->getClip("half"), nullptr);

    // A parameter cloned on its own gets a copy of its own.
    ParameterPtr single("u_fade");
    // cloneInto is given no context, so nothing records the earlier copy and a separate animation
    // is made.
    fade->cloneInto(single);
    ASSERT_NE(single->getAnimation("fade"), nullptr);
    EXPECT_NE(single->getAnimation("fade"), copied);
    EXPECT_NE(single->getAnimation("fade"), animation);

    second->release();
    first->release();
}

// ---- the default block and the game ------------------------------------------------------------

TEST(DefaultStateBlock, LivesFromGameStartUpToShutDown)
{
    // Clears any default block left by earlier tests, so the checks see the one made during the
    // game run.
    RenderState::finalize();
    test::ControllableClock clock;
    test::RecordingGame game;
    // A game run that returns 0 is expected to leave a default block with no override bits and
    // depth writes on.
    ASSERT_EQ(game.run(), 0);
    StateBlock* block = StateBlock::getDefault();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getOverrideBits(), 0u);
    EXPECT_TRUE(block->getDepthWrite());
    game.shutdown();
    // Shutting the game down removes the default block again.
    EXPECT_EQ(StateBlock::getDefault(), nullptr);
}
