// Hostile bundles whose failures come after meshes are made: skins and joints. Each is read in
// a child process, which must end with the engine's clean fatal report (status 255 and the
// message) or load with a warning; never with a crash, a hang or a sanitizer report.
#include "BundleFiles.h"

#include "assets/Bundle.h"
#include "scene/Node.h"
#include "support/GLContext.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

using namespace tessera;
using namespace tessera::test;

namespace
{

enum class Load
{
    NODE,
    SCENE
};

struct HostileCase
{
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* id;
    const char* message;
    Load load = Load::NODE;
    // 255: the fatal report; 0: the load returns, having warned.
    int status = 255;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// A mesh record "m": four vertices of one POSITION element, no parts.
void meshRecord(RawBundle& raw)
{
    raw.ref("m", b::OBJECT_MESH).u32(1).u32(b::POSITION).u32(3).u32(48);
    for (int i = 0; i < 12; ++i)
        raw.f32(static_cast<float>(i));
    for (int i = 0; i < 10; ++i)
        raw.f32(0);
    raw.u32(0);
}

// "body", whose model is skinned to the given joint ids.
void skinnedBody(RawBundle& raw, std::uint32_t jointCount, const std::vector<std::string>& joints)
{
    raw.ref("body", b::OBJECT_NODE).u32(1).identity().str("").u32(0).u8(0).u8(0);
    raw.str("#m").u8(1).identity().u32(jointCount);
    for (const std::string& joint : joints)
        raw.str(joint);
    raw.u32(0).u32(0);
}

void joint(RawBundle& raw, const std::string& id, const std::string& parent)
{
    raw.ref(id, b::OBJECT_NODE).u32(2).identity().str(parent).u32(0).u8(0).u8(0).str("");
}

// A joint "j" outside the scene whose own model is skinned to "j", and a scene of one node
// skinned to "a" and "j": the scene's search finds "a" (its skin's root joint) but not "j", so
// every copy of "j" read for a skin would name "j" again.
std::vector<std::uint8_t> jointSkinnedToItselfOutsideTheScene()
{
    RawBundle raw;
    meshRecord(raw);
    joint(raw, "a", "");
    raw.ref("j", b::OBJECT_NODE).u32(2).identity().str("").u32(0).u8(0).u8(0);
    raw.str("#m").u8(1).identity().u32(1).str("#j").u32(0).u32(0);
    raw.ref("s", b::OBJECT_SCENE).u32(1);
    raw.ref("body", b::OBJECT_NODE).u32(1).identity().str("").u32(0).u8(0).u8(0);
    raw.str("#m").u8(1).identity().u32(2).str("#a").str("#j").u32(0).u32(0);
    raw.str("").f32(0).f32(0).f32(0);
    return raw.bytes();
}

const HostileCase HOSTILE_CASES[] = {
    {"joint_count_beyond_file",
     []
     {
         RawBundle raw;
         meshRecord(raw);
         skinnedBody(raw, 0x40000000u, {"#j"});
         return raw.bytes();
     },
     "body", "Invalid joint count \\(1073741824\\) for mesh skin in bundle 'h.qmf'"},
    {"joint_count_zero",
     []
     {
         RawBundle raw;
         meshRecord(raw);
         skinnedBody(raw, 0, {});
         return raw.bytes();
     },
     "body", "Invalid joint count \\(must be greater than 0\\) for mesh skin in bundle 'h.qmf'."},
    {"parent_ids_in_a_circle",
     []
     {
         RawBundle raw;
         meshRecord(raw);
         skinnedBody(raw, 1, {"#hip"});
         joint(raw, "hip", "knee");
         joint(raw, "knee", "hip");
         return raw.bytes();
     },
     "body", "Node 'hip' in bundle 'h.qmf' is its own ancestor."},
    {"parent_id_of_nothing",
     []
     {
         RawBundle raw;
         meshRecord(raw);
         skinnedBody(raw, 1, {"#hip"});
         joint(raw, "hip", "ghost");
         return raw.bytes();
     },
     "body", "No object with name 'ghost' in bundle 'h.qmf'."},
    {"joint_of_nothing",
     []
     {
         RawBundle raw;
         meshRecord(raw);
         skinnedBody(raw, 1, {"#ghost"});
         return raw.bytes();
     },
     "body", "No object with name 'ghost' in bundle 'h.qmf'."},
    {"model_of_no_mesh",
     []
     {
         RawBundle raw;
         raw.ref("body", b::OBJECT_NODE).u32(1).identity().str("").u32(0).u8(0).u8(0).str("#nomesh").u8(0).u32(0);
         return raw.bytes();
     },
     "body", "No object with name 'nomesh' in bundle 'h.qmf'."},
    {"model_of_a_node",
     []
     {
         RawBundle raw;
         raw.ref("body", b::OBJECT_NODE).u32(1).identity().str("").u32(0).u8(0).u8(0).str("#body").u8(0).u32(0);
         return raw.bytes();
     },
     "body", "Object 'body' in bundle 'h.qmf' has type 2 \\(expected type 34\\)."},
    {"scene_joint_skinned_to_itself", jointSkinnedToItselfOutsideTheScene, "s",
     "Joint 'j' in bundle 'h.qmf' holds node 'j', whose skin names it; the joint is left out.", Load::SCENE, 0},
};

class BundleHostileGLFile : public GLTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(BundleHostileGLFile, EndsInACleanReport)
{
    const HostileCase& c = GetParam();
    TempFolder folder;
    const std::vector<std::uint8_t> bytes = c.bytes();
    folder.writeBytes("h.qmf", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    EXPECT_EXIT(
        {
            Bundle* bundle = Bundle::create("h.qmf");
            if (!bundle)
                std::exit(1);
            if (c.load == Load::SCENE)
                bundle->loadScene(c.id);
            else
                bundle->loadNode(c.id);
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.status), c.message);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BundleHostileGLFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

} // namespace
