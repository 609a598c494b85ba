#include "support/GLContext.h"

#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "platform/PlatformInternal.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include <dlfcn.h>
#include <link.h>

namespace tessera
{
namespace test
{
namespace
{

// Ends the context and closes the display before the process's exit-time checks run (this
// handler is registered after LeakSanitizer's, so it runs first): the software renderer then
// joins its worker threads, and the leak check finds the process with one thread and no context.
// The GL driver's libraries stay loaded once the display closes: what they keep for the life of
// the process is then still theirs by name, as the leak suppressions expect.
int keepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "libLLVM")))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void releaseContext()
{
    PlatformState& state = platformState();
    if (state.context)
        native::deleteContext(state.context);
    state.context = nullptr;
    dl_iterate_phdr(&keepDriverLoaded, nullptr);
    native::disconnect();
}

// Puts GL's fixed-function state at its defaults, which a new render-state cache assumes.
void resetFixedFunctionState()
{
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFFFFFFFF);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// GL tests share a process, so each must leave the fixed-function state where the render-state
// cache believes it is: a state changed behind the cache (a bare glDisable) is not sent again by
// the next block that believes it already set, and some later test draws wrongly. After every
// test of a process with a context this compares GL with the cache's record and fails the test
// that left them apart. Once the cache is gone (a game's shut-down releases it), the next one
// starts from GL's defaults: GL is put back to them, as a new window would have it.
class GLStateCheck : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        PlatformState& state = platformState();
        if (!state.context || !native::isWindow(state.window))
            return;
        const RenderState::StateBlock* cache = RenderState::StateBlock::getDefault();
        if (!cache)
        {
            resetFixedFunctionState();
            return;
        }

        std::ostringstream apart;
        auto compare = [&apart](const char* name, long gl, long cached)
        {
            if (gl != cached)
                apart << ' ' << name << " (GL " << gl << ", cache " << cached << ")";
        };
        auto integer = [](GLenum name)
        {
            GLint value = 0;
            glGetIntegerv(name, &value);
            return static_cast<long>(value);
        };
        compare("blend", glIsEnabled(GL_BLEND), cache->getBlend());
        compare("blend source", integer(GL_BLEND_SRC_RGB), cache->getBlendSrc());
        compare("blend destination", integer(GL_BLEND_DST_RGB), cache->getBlendDst());
        compare("cull face", glIsEnabled(GL_CULL_FACE), cache->getCullFace());
        compare("cull face side", integer(GL_CULL_FACE_MODE), cache->getCullFaceSide());
        compare("front face", integer(GL_FRONT_FACE), cache->getFrontFace());
        compare("depth test", glIsEnabled(GL_DEPTH_TEST), cache->getDepthTest());
        compare("depth write", integer(GL_DEPTH_WRITEMASK) != 0, cache->getDepthWrite());
        compare("depth function", integer(GL_DEPTH_FUNC), cache->getDepthFunction());
        compare("stencil test", glIsEnabled(GL_STENCIL_TEST), cache->getStencilTest());
        // The window's stencil buffer has 8 bits: GL may keep only those of a mask.
        compare("stencil write", integer(GL_STENCIL_WRITEMASK) & 0xFF, cache->getStencilWrite() & 0xFF);
        compare("stencil function", integer(GL_STENCIL_FUNC), cache->getStencilFunction());
        compare("stencil reference", integer(GL_STENCIL_REF), cache->getStencilFunctionRef());
        compare("stencil mask", integer(GL_STENCIL_VALUE_MASK) & 0xFF, cache->getStencilFunctionMask() & 0xFF);
        compare("stencil fail", integer(GL_STENCIL_FAIL), cache->getStencilOpSfail());
        compare("stencil depth fail", integer(GL_STENCIL_PASS_DEPTH_FAIL), cache->getStencilOpDpfail());
        compare("stencil pass", integer(GL_STENCIL_PASS_DEPTH_PASS), cache->getStencilOpDppass());
        if (!apart.str().empty())
            ADD_FAILURE() << "The test left GL's fixed-function state apart from the render-state cache (a state "
                          << "was changed behind the cache), so a later test of this process would draw wrongly:"
                          << apart.str();
    }
};

} // namespace

bool GLContext::require()
{
    PlatformState& state = platformState();
    if (state.context && native::isWindow(state.window))
        return true;
    if (!native::hasDisplay())
    {
        const char* display = std::getenv("DISPLAY");
        ADD_FAILURE() << "GL tests need an X display; DISPLAY is '" << (display ? display : "") << "'.";
        return false;
    }
    native::connect();
    native::registerClass("tessera", windowProcedure);
    WindowParameters parameters;
    parameters.rect = {0, 0, WIDTH, HEIGHT};
    parameters.title = "tessera test";
    if (!initializeGL(&parameters))
    {
        ADD_FAILURE() << "initializeGL failed.";
        return false;
    }
    native::showWindow(state.window);
    static bool once = false;
    if (!once)
    {
        once = true;
        std::atexit(releaseContext);
        ::testing::UnitTest::GetInstance()->listeners().Append(new GLStateCheck);
    }
    return true;
}

native::Window* GLContext::window()
{
    return platformState().window;
}

} // namespace test
} // namespace tessera
