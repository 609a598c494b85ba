// Scripts open bundles and load scenes and nodes from them.
#include "BundleFiles.h"

#include "script/ScriptFixture.h"

#include <gtest/gtest.h>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Before each test, writes track.qmf at version 1.3, holding one scene, track, whose only
// top-level node car has the child wheel.
class BundleScriptTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        b::BundleWriter writer(1, 3);
        b::Node car;
        car.id = "car";
        car.children.resize(1);
        car.children[0].id = "wheel";
        b::Scene scene;
        scene.nodes = {car};
        writer.addScene("track", scene);
        const std::vector<std::uint8_t> bytes = writer.bytes();
        writeFile("track.qmf", std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(BundleScriptTest, ScriptsOpenABundleAndLoadFromIt)
{
    EXPECT_EQ(run("bundle = Bundle.create('track.qmf')"), "");
    EXPECT_EQ(global("bundle:getVersionMinor()"), "3");
    // The ref table lists the scene and both nodes, so there are three entries with car at index
    // 1, and index 3 lies past the end and gives nil.
    EXPECT_EQ(global("bundle:getObjectCount()"), "3");
    EXPECT_EQ(global("bundle:getObjectId(1)"), "car");
    EXPECT_EQ(global("bundle:getObjectId(3)"), "nil");
    EXPECT_EQ(global("bundle:contains('wheel')"), "true");
    EXPECT_EQ(run("scene = bundle:loadScene()"), "");
    EXPECT_EQ(global("scene:getId()"), "track");
    // wheel is found through the scene although it is not a top-level node, and its parent link
    // leads back to car.
    EXPECT_EQ(global("scene:findNode('wheel'):getParent():getId()"), "car");
    EXPECT_EQ(run("node = bundle:loadNode('car')"), "");
    EXPECT_EQ(global("node:getRefCount()"), "1");
    // A file that cannot be opened yields nil in the script rather than an error.
    EXPECT_EQ(global("Bundle.create('missing.qmf')"), "nil");
}

} // namespace
