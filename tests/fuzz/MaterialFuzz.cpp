// Reads arbitrary bytes as a material file up to the point where a load would create textures
// and effects: every report a material file's own text can cause comes back as an error here
// instead of ending the process, and nothing may crash, over-read or grow without bound.
#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/Logger.h"
#include "graphics/MaterialFile.h"
#include "graphics/RenderState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace tessera;

namespace
{

/** Just enough of a stream to hand the reader bytes already in memory. */
class BytesStream : public Stream
{
public:
    BytesStream(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return false; }
    void close() override {}
    size_t read(void* ptr, size_t size, size_t count) override
    {
        size_t items = size ? std::min(count, (_size - _pos) / size) : 0;
        memcpy(ptr, _data + _pos, items * size);
        _pos += items * size;
        return items;
    }
    char* readLine(char*, int) override { return nullptr; }
    size_t write(const void*, size_t, size_t) override { return 0; }
    bool eof() override { return _pos >= _size; }
    size_t length() override { return _size; }
    long int position() override { return static_cast<long int>(_pos); }
    bool seek(long int, int) override { return false; }
    bool rewind() override { return false; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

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
