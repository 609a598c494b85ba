// Bundles of any shape through the reader: the header and reference table, then every object as
// a scene, a node and mesh data. Nothing may crash, read or write out of bounds or allocate
// without bound. A fatal report is a clean refusal (FuzzSupport.h), and the reader holds what
// it builds so that the unwinding frees it.
//
// There is no GL context: the buffer calls a mesh makes go to stand-ins that hand out names,
// so models read from nodes are built as far as the reader takes them. Fonts need shaders for
// their batches and are left to the hostile-bundle tests.
#include "FuzzSupport.h"
#include "assets/Bundle.h"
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
    Logger::set(Logger::LEVEL_ERROR, &refuseOnFatal);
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

    Bundle* bundle = nullptr;
    refusable([&] { bundle = Bundle::create("fuzz.qmf"); });
    if (!bundle)
        return 0;
    refusable([&] { Bundle::create("fuzz.qmf")->release(); });
    const unsigned int count = bundle->getObjectCount();
    // A table may list the same record many times; a few dozen objects cover every kind.
    for (unsigned int i = 0; i < count && i < 32; ++i)
    {
        const std::string id = bundle->getObjectId(i);
        refusable([&] { bundle->loadScene(id.c_str())->release(); });
        refusable(
            [&]
            {
                if (Node* node = bundle->loadNode(id.c_str()))
                    node->release();
            });
        refusable(
            [&]
            {
                Scene* scene = Scene::create("host");
                try
                {
                    if (Node* node = bundle->loadNode(id.c_str(), scene))
                        node->release();
                }
                catch (...)
                {
                    scene->release();
                    throw;
                }
                scene->release();
            });
        refusable([&] { delete Bundle::readMeshData(("fuzz.qmf#" + id).c_str()); });
    }
    refusable([&] { bundle->loadScene()->release(); });
    bundle->release();
    return 0;
}
