// Reads arbitrary bytes as a material file up to the point where a load would create textures
// and effects: every report a material file's own text can cause comes back as an error here
// instead of ending the process, and nothing may crash, over-read or grow without bound.
#include "BytesStream.h"
#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/Logger.h"
#include "graphics/MaterialFile.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace tessera;

namespace
{

/** What a load would do with an accepted level's states: they must all apply. */
void applyStates(const MaterialFile::Level& level)
{
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    for (const auto& state : level.states)
    {
        std::string reporter, message;
        if (!block->trySetState(state.first.c_str(), state.second.c_str(), &reporter, &message))
            __builtin_trap();
    }
    block->release();
}

void readMaterial(Properties* space)
{
    MaterialFile file;
    MaterialFile::Error error;
    if (!MaterialFile::read(space, &file, &error))
    {
        if (error.reporter.empty() || error.message.empty())
            __builtin_trap(); // a refusal always says why
        return;
    }
    applyStates(file.level);
    for (const MaterialFile::Technique& technique : file.techniques)
    {
        applyStates(technique.level);
        for (const MaterialFile::Pass& pass : technique.passes)
            applyStates(pass.level);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Logger::setEnabled(Logger::LEVEL_WARN, false);

    BytesStream stream(data, size);
    std::string error;
    std::unique_ptr<Properties> root(Properties::create(&stream, &error));
    if (!root)
        return 0;
    // As Material::create takes a file: the root when it is named, else its first namespace;
    // and every other namespace too, as a URL could select any of them.
    readMaterial(*root->getNamespace() ? root.get() : root->getNextNamespace());
    root->rewind();
    while (Properties* space = root->getNextNamespace())
        readMaterial(space);
    return 0;
}
