// Bundles of any shape through the parsers: the header and reference table, then every object as
// a scene, a node and mesh data. Nothing may crash, read or write out of bounds or allocate
// without bound. A refusal comes back as an error, which is a clean outcome; a fatal report
// would end the run, and is a finding: nothing the parsers call reports one for a bundle.
//
// There is no GL context: the buffer calls a mesh makes go to stand-ins that hand out names,
// so models read from nodes are built as far as the reader takes them. Fonts need shaders for
// their batches and are left to the hostile-bundle tests.
#include "FuzzSupport.h"
#include "assets/Bundle.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

using namespace tessera;
using namespace tessera::fuzz;

namespace
{

GLuint nextBuffer = 1;

void GLAPIENTRY genBuffers(GLsizei n, GLuint* buffers)
{
    for (GLsizei i = 0; i < n; ++i)
        buffers[i] = nextBuffer++;
}
void GLAPIENTRY bindBuffer(GLenum, GLuint)
{
}
void GLAPIENTRY bufferData(GLenum, GLsizeiptr, const void*, GLenum)
{
}
void GLAPIENTRY bufferSubData(GLenum, GLintptr, GLsizeiptr, const void*)
{
}
void GLAPIENTRY deleteBuffers(GLsizei, const GLuint*)
{
}

std::string setUp()
{
    Logger::setEnabled(Logger::LEVEL_WARN, false);
    glGenBuffers = &genBuffers;
    glBindBuffer = &bindBuffer;
    glBufferData = &bufferData;
    glBufferSubData = &bufferSubData;
    glDeleteBuffers = &deleteBuffers;
    makeFolder("tessera-bundle-fuzz-");
    useFolderForResources();
    return (folder() / "fuzz.qmf").string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = setUp();
    {
        std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
        if (!out || (size && std::fwrite(data, 1, size, out.get()) != size))
            return 0;
    }

    LoadError error;
    Bundle* bundle = nullptr;
    if (!Bundle::open("fuzz.qmf", &bundle, &error) || !bundle)
        return 0;
    Bundle* again = nullptr;
    if (Bundle::open("fuzz.qmf", &again, &error) && again)
        again->release();
    const unsigned int count = bundle->getObjectCount();
    // A table may list the same record many times; a few dozen objects cover every kind.
    for (unsigned int i = 0; i < count && i < 32; ++i)
    {
        const std::string id = bundle->getObjectId(i);
        Scene* scene = nullptr;
        bundle->parseScene(id.c_str(), &scene, &error);
        if (scene)
            scene->release();
        Node* node = nullptr;
        bundle->parseNode(id.c_str(), nullptr, &node, &error);
        if (node)
            node->release();
        Scene* host = Scene::create("host");
        node = nullptr;
        bundle->parseNode(id.c_str(), host, &node, &error);
        if (node)
            node->release();
        host->release();
        Bundle::MeshData* data = nullptr;
        Bundle::parseMeshData(("fuzz.qmf#" + id).c_str(), &data, &error);
        delete data;
    }
    Scene* scene = nullptr;
    bundle->parseScene(nullptr, &scene, &error);
    if (scene)
        scene->release();
    bundle->release();
    return 0;
}
