// Parses arbitrary bytes as a Properties file and reads every value back through the getters
// that only warn. A malformed text comes back as an error message instead of the fatal report
// a file load makes; numeric getters are called only on values they can read.
#include "BytesStream.h"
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
