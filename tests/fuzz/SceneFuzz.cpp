// Scene files of any shape through the scene reader: nothing may crash, read or write out of
// bounds or allocate without bound. The reader's refusals, those of the bundles, cameras,
// lights, emitters, collision objects and animations it reads, and those made far below them (a
// value that is no number) come back as an error that says why; a fatal report is a finding.
// The bytes are written to a file in the run's own folder, which is the resource path, and
// inputs that could climb out of it are passed over.
#include "FuzzSupport.h"
#include "assets/SceneLoader.h"
#include "bundle/BundleWriter.h"
#include "foundation/LoadError.h"
#include "scene/Scene.h"

#include <cstdint>
#include <filesystem>
#include <string>

using namespace tessera;
using namespace tessera::fuzz;

namespace
{

namespace b = tessera::bundle;

b::Node plainNode(const std::string& id, float x = 0.0f)
{
    b::Node node;
    node.id = id;
    node.transform = b::translationMatrix(x, 0, 0);
    return node;
}

// Bundles of nodes without models (models need GL): a main scene, and loose nodes with a light,
// a camera, and a mesh among them whose id shares the nodes' prefix.
void writeBundles()
{
    b::Scene main;
    main.nodes.push_back(plainNode("car1", 1));
    b::Node car2 = plainNode("car2", 2);
    car2.children.push_back(plainNode("carWheel", 3));
    main.nodes.push_back(car2);
    b::Node eye = plainNode("eye");
    eye.camera.type = b::CAMERA_PERSPECTIVE;
    main.nodes.push_back(eye);
    main.activeCamera = "eye";
    b::BundleWriter mainWriter;
    mainWriter.addScene("main", main);
    mainWriter.writeFile((folder() / "main.qmf").string());

    b::BundleWriter parts;
    parts.addNode(plainNode("car", 1));
    parts.addNode(plainNode("carWheel", 2));
    b::Node lamp = plainNode("lamp");
    lamp.light.type = b::LIGHT_SPOT;
    lamp.light.range = 4;
    lamp.light.innerAngle = 0.5f;
    lamp.light.outerAngle = 1.0f;
    parts.addNode(lamp);
    b::Mesh mesh;
    mesh.format = {{b::POSITION, 3}};
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.computeBounds();
    parts.addMesh("carMesh", mesh);
    parts.writeFile((folder() / "parts.qmf").string());
}

// What the corpus's scenes name: definitions of every attachment the loader reads without a
// GL context (cameras, collision objects, animations), and files that are not what they claim.
void writeCompanions()
{
    write("cams.camera", "camera base\n{\ntype = PERSPECTIVE\n}\ncamera flat : base\n{\ntype = ORTHOGRAPHIC\n}\n");
    write("box.physics", "collisionObject box\n{\ntype = RIGID_BODY\nshape = BOX\nmass = 1\n}\n"
                         "collisionObject ghost\n{\ntype = GHOST_OBJECT\nshape = SPHERE\n}\n");
    write("spin.animation", "animation\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2\nkeyTimes = 0 1000\n"
                            "keyValues = 0 10\ncurve = LINEAR\n}\n");
    write("empty.camera", "");
    writeBundles();
    write("garbage.qmf", "not a bundle");
    std::filesystem::create_directories(folder() / "folder.camera");
}

FuzzGame* startGame()
{
    static FuzzGame* game = nullptr;
    if (!game)
    {
        game = new FuzzGame();
        game->run();
        makeFolder("tessera-scene-fuzz-");
        writeCompanions();
        useFolderForResources();
        trapFatalReports();
    }
    return game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startGame();
    if (!writeInput("fuzz.scene", data, size))
        return 0;
    SceneLoader loader;
    Scene* scene = nullptr;
    LoadError error;
    if (!loader.parse("fuzz.scene", &scene, &error))
    {
        if (scene || error.reporter.empty() || error.message.empty())
            __builtin_trap(); // a refusal always says why, and leaves nothing behind
        return 0;
    }
    if (scene)
        scene->release();
    return 0;
}
