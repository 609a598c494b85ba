// Parses arbitrary bytes as a Properties file and reads every value back through the getters
// that only warn. A malformed text comes back as an error message instead of the fatal report
// a file load makes; numeric getters are called only on values they can read.
#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/Logger.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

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

/** Reads the value under the property cursor every way that cannot end the process. */
void readCurrentValue(Properties* space)
{
    const char* value = space->getString();
    Properties::Type type = space->getType();
    space->getBool();
    if (type == Properties::NUMBER && strlen(value) < 10)
        space->getInt();
    if (type == Properties::NUMBER && strlen(value) < 30)
        space->getFloat();
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    space->getVector2(nullptr, &v2);
    space->getVector3(nullptr, &v3);
    space->getVector4(nullptr, &v4);
    space->getColor(nullptr, &v3);
    space->getColor(nullptr, &v4);
    space->getQuaternionFromAxisAngle(nullptr, &q);
}

void readValues(Properties* space)
{
    space->rewind();
    while (const char* name = space->getNextProperty())
    {
        readCurrentValue(space);
        space->getVariable(name);
        space->exists(name);
    }
    while (Properties* child = space->getNextNamespace())
    {
        space->getNamespace(child->getId());
        space->getNamespace(child->getNamespace(), true, false);
        readValues(child);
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
    readValues(root.get());

    std::unique_ptr<Properties> clone(root->cloneNamespace());
    Properties copy(*root);
    clone->mergeFrom(&copy);
    clone->applyInheritance();
    if (Properties* first = root->getNextNamespace())
    {
        clone->applyInheritance(first->getId());
        clone->setVariable(first->getNamespace(), first->getId());
    }
    readValues(clone.get());
    return 0;
}
