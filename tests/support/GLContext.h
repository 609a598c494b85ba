#pragma once

#include "platform/native/Native.h"

#include <gtest/gtest.h>

namespace tessera
{
namespace test
{

/**
 * A window with a current OpenGL 3.1 context for GL tests, made through the engine's own
 * initializeGL but without a message pump or a game.
 *
 * Use it from any *GLTest.cpp:
 *
 *     TEST(TextureGLTest, Uploads)
 *     {
 *         ASSERT_TRUE(tessera::test::GLContext::require());
 *         ... GL calls ...
 *     }
 *
 * or derive a fixture from tessera::test::GLTest, whose SetUp does the same. The window is
 * made once per process (640 x 480 client pixels, title "tessera test") and stays current for
 * the whole test binary. Without an X display require() records a test failure and returns
 * false: GL tests never skip silently.
 */
class GLContext
{
public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;

    static bool require();
    static native::Window* window();
};

class GLTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(GLContext::require()); }
};

} // namespace test
} // namespace tessera
