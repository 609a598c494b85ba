// Physics files of any shape through a node's collision-object reader, then one step of the
// world: nothing may crash, read or write out of bounds or allocate without bound. Every
// report a physics file's own text can cause comes back as the reader's refusal; a fatal
// report reached by an input is a finding.
#include "BytesStream.h"
#include "FuzzSupport.h"
#include "core/FileSystem.h"
#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/LoadError.h"
#include "physics/PhysicsController.h"
#include "scene/Node.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::fuzz;

namespace
{

// Height maps the files may name: 16-bit and 8-bit 4 x 4, and one that is too short.
void writeHeightMaps()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessera-physics-fuzz";
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, size_t size)
    {
        std::ofstream out(folder / name, std::ios::binary);
        for (size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i * 37));
    };
    write("h.raw", 32);
    write("h.r16", 16);
    write("short.raw", 3);
    static std::string path = folder.string() + "/";
    FileSystem::setResourcePath(path.c_str());
}

FuzzGame* startGame()
{
    static FuzzGame* game = nullptr;
    if (!game)
    {
        game = new FuzzGame();
        game->run();
        writeHeightMaps();
        trapFatalReports();
    }
    return game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGame* game = startGame();
    BytesStream stream(data, size);
    std::string error;
    std::unique_ptr<Properties> root(Properties::create(&stream, &error));
    if (!root)
        return 0;
    Properties* section = root.get();
    if (section->getNamespace()[0] == '\0')
        section = section->getNextNamespace();

    Node* node = Node::create("fuzz");
    LoadError refusal;
    if (node->parseCollisionObject(section, &refusal))
    {
        if (node->getCollisionObject())
            game->getPhysicsController()->update(16.0f);
    }
    else if (refusal.reporter.empty() || refusal.message.empty())
        __builtin_trap(); // a refusal always says why
    node->release();
    return 0;
}
