// Hostile scene files: each is loaded in a child process, which must end either loaded
// (status 0) or with a clean fatal report (status 255 and the engine's message); never with a
// crash or a sanitizer report.
#include "bundle/BundleWriter.h"
#include "core/FileSystem.h"
#include "scene/Scene.h"
#include "support/HostileFiles.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

using namespace tessera;
using namespace tessera::test;

namespace
{

/** Records nested `depth` deep, each with `body`. */
std::string nested(int depth, const std::string& body = "translate = 1,0,0")
{
    // Writes the opening of the scene, then `depth` node records n0, n1 and so on, each holding
    // `body` before the next one opens, then `depth` closing braces and the scene's own. For
    // example, depth 2 gives "scene { node n0 { body node n1 { body } } }", so every level's body
    // sits beside its only child.
    std::string text = "scene\n{\n";
    for (int i = 0; i < depth; ++i)
        text += "node n" + std::to_string(i) + "\n{\n" + body + "\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text + "}\n";
}

// Unlike `nested`, each node is closed right after its body, so `count` sibling nodes n0 to
// n(count-1) sit directly under the scene and the depth stays two.
std::string manyNodes(int count, const std::string& body)
{
    std::string text = "scene\n{\n";
    for (int i = 0; i < count; ++i)
        text += "node n" + std::to_string(i) + "\n{\n" + body + "\n}\n";
    return text + "}\n";
}

std::string manyTags(int count)
{
    std::string text = "scene\n{\nnode a\n{\ntags\n{\n";
    // Keys repeat every 700 entries, so with a count of 3000 the keys t0 to t99 are written five
    // times (i = 0, 700, 1400, 2100, 2800) and t100 to t699 four times, each time with a new
    // value, in one tags namespace.
    for (int i = 0; i < count; ++i)
        text += "t" + std::to_string(i % 700) + " = " + std::to_string(i) + "\n";
    return text + "}\n}\n}\n";
}

// A prefix match of the two nodes of parts.qmf: nested, each level asks for twice the nodes.
const char PREFIX_MATCH[] = "url = parts.qmf#part*";

const char GARBAGE[] = "\x01\xff\x7fscene{}}\x00\x10=\n=";

// One file of the corpus. `status` is the exit code the child must end with: 0 when it loaded, 255
// for a fatal report. `message` is the regular expression EXPECT_EXIT looks for in the child's
// error output, and an empty one matches any output.
struct HostileCase
{
    const char* name;
    std::string text;
    int status;
    const char* message;
};

// The test body writes cams.camera, parts.qmf, main.qmf and big.animation before each case runs.
// With PREFIX_MATCH each level asks for twice the nodes, so 8 levels come to about 2^8 = 256 and
// load, while 40 levels come to about 2^40 and must be refused with the count message. nested(200)
// must load and nested(400) must end in a report.
const HostileCase HOSTILE_CASES[] = {
    {"deep_nesting", nested(200), 0, ""},
    {"nesting_past_the_reader_limit", nested(400), 255, ""},
    {"attachment_is_a_folder", "scene\n{\nnode a\n{\ncamera = folder.camera\n}\n}", 255,
     "The referenced node data at url 'folder.camera' failed to load."},
    {"attachment_is_endless", "scene\n{\nnode a\n{\ncamera = zero.camera#c\n}\n}", 255,
     "The referenced node data at url 'zero.camera#c' failed to load."},
    {"attachment_is_a_pipe", "scene\n{\nnode a\n{\naudio = pipe.camera\n}\n}", 255,
     "The referenced node data at url 'pipe.camera' failed to load."},
    {"attachment_of_nul_bytes", "scene\n{\nnode a\n{\ncamera = large.camera\n}\n}", 255,
     "Error parsing properties file: failed to determine a valid token"},
    {"nan_and_huge_transforms",
     "scene\n{\nnode a\n{\ntranslate = nan, inf, -1e39\nrotate = 0, 0, 0, 90\nrotate = nan,1,0,1e30\nscale = "
     "1e30, 0, -0\n}\n}",
     0, ""},
    {"long_ids",
     "scene\n{\nnode " + std::string(2000, 'x') + "\n{\ntags\n{\n" + std::string(1500, 'k') + " = " +
         std::string(1500, 'v') + "\n}\n}\n}",
     0, ""},
    {"many_nodes_one_definition", manyNodes(500, "camera = cams.camera#c\ntranslate = 1,2,3"), 0, ""},
    {"many_tags", manyTags(3000), 0, ""},
    {"same_inline_key_twice",
     "scene\n{\nnode a\n{\ncamera\n{\ntype = PERSPECTIVE\n}\ncamera\n{\ntype = ORTHOGRAPHIC\n}\n}\n}", 0, ""},
    {"url_naming_its_own_parent", "scene\n{\nnode a\n{\nnode b\n{\nurl = a\n}\n}\n}", 255,
     "Could not find node 'a' in main scene QMF file."},
    {"prefix_match_of_a_parent_and_its_child",
     "scene\n{\nnode a\n{\nnode a1\n{\n}\n}\nnode b\n{\nurl = a*\nnode c\n{\n}\n}\n}", 0, ""},
    {"variables_and_empty_values", "scene\n{\n${v} = cams.camera#c\nnode a\n{\ncamera = ${v}\ntranslate = ${w}\n}\n}",
     0, ""},
    {"variable_naming_nothing", "scene\n{\nnode a\n{\ncamera = ${nothing}\n}\n}", 255,
     "Unsupported node property type|failed to load"},
    {"animation_key_count_beyond_reason",
     "scene\n{\nnode a\n{\n}\nanimations\n{\nanimation m\n{\nurl = big.animation\ntarget = a\n}\n}\n}", 0, ""},
    {"unbalanced_braces", "scene\n{\nnode a\n{\n{\n{\n", 255, "failed to determine a valid token"},
    {"bundle_node_put_under_itself", "scene\n{\npath = main.qmf\nnode car\n{\nnode w\n{\nurl = main.qmf#car\n}\n}\n}",
     0, ""},
    {"bundle_node_put_under_its_child",
     "scene\n{\npath = main.qmf\nnode wheel\n{\nnode w\n{\nurl = main.qmf#car\n}\n}\n}", 0, ""},
    {"text_file_as_bundle", "scene\n{\nnode a\n{\nurl = cams.camera#c\n}\n}", 255,
     "Failed to load QMF file 'cams.camera' for node stitching."},
    {"bundle_is_a_folder", "scene\n{\nnode a\n{\nurl = folder.qmf#c\n}\n}", 255,
     "Failed to load QMF file 'folder.qmf' for node stitching."},
    {"main_bundle_is_a_pipe", "scene\n{\npath = pipe.qmf\n}", 0, ""},
    {"main_bundle_is_endless", "scene\n{\npath = zero.qmf\n}", 0, ""},
    {"binary_garbage", std::string(GARBAGE, sizeof(GARBAGE) - 1), 255, ""},
    {"nested_prefix_matches_within_reason", nested(8, PREFIX_MATCH), 0, ""},
    {"nested_prefix_matches_beyond_reason", nested(40, PREFIX_MATCH), 255,
     "The scene's records would place more than [0-9]+ nodes and keys."},
};

// gtest uses this to name a failing parameter, which prints the case name instead of thousands of
// characters or binary bytes of scene text.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state; it only binds HostileCase as the parameter type of the suite.
class SceneHostileFile : public ::testing::TestWithParam<HostileCase>
{
};

} // namespace

TEST_P(SceneHostileFile, LoadsOrEndsInACleanReport)
{
    const HostileCase& c = GetParam();
    // Each case gets a fresh folder, so files written for one case never reach the next.
    TempFolder folder;
    writeHostileFiles(folder, ".camera", 1024);
    writeHostileFiles(folder, ".qmf", 1024);
    namespace b = tessera::bundle;
    // main.qmf holds scene "main" with node car and its child wheel, so the two bundle cases can
    // place a node inside car, or inside wheel, that points back at main.qmf#car.
    b::Scene main;
    b::Node car;
    car.id = "car";
    b::Node wheel;
    wheel.id = "wheel";
    car.children.push_back(wheel);
    main.nodes.push_back(car);
    b::BundleWriter writer;
    writer.addScene("main", main);
    ASSERT_TRUE(writer.writeFile(folder.path() + "/main.qmf"));
    // parts.qmf holds two top-level nodes, part1 and part2. The prefix "part*" matches both, which
    // is why each prefix-matched level doubles the node count.
    b::BundleWriter parts;
    for (const char* id : {"part1", "part2"})
    {
        b::Node part;
        part.id = id;
        parts.addNode(part);
    }
    ASSERT_TRUE(parts.writeFile(folder.path() + "/parts.qmf"));
    folder.write("cams.camera", "camera c\n{\ntype = PERSPECTIVE\n}\n");
    // The animation claims two billion keys but lists only two times and two values, and the
    // matching case expects the load to end with status 0.
    folder.write("big.animation", "animation\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2000000000\nkeyTimes = "
                                  "0 1\nkeyValues = 0 1\ncurve = LINEAR\n}\n");
    folder.write("hostile.scene", c.text);
    // The block runs in a forked child, so the game, the scene and any crash stay out of the test
    // process. The explicit std::exit(0) is what turns a successful load into status 0, and a
    // fatal report must end the child with 255 instead.
    EXPECT_EXIT(
        {
            RecordingGame game;
            game.run();
            Scene* scene = Scene::load("hostile.scene");
            if (scene)
                scene->release();
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.status), c.message);
}

// Names each instance after its case, which is why the names in HOSTILE_CASES must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Corpus, SceneHostileFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });
