/*
 * Checks the shared test GL context: a version of at least 3.1 with GLEW's entry points bound, a
 * window of the fixed test size centred on the screen, and a game clear read back from the
 * framebuffer.
 */
#include "game/Game.h"
#include "platform/Platform.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace tessera;

namespace
{

class ContextGLTest : public test::GLTest
{
};

TEST_F(ContextGLTest, IsAtLeastOpenGL31WithGlew)
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Major and minor are folded into one number: 3.1 gives 31 and 4.6 gives 46.
    EXPECT_GE(major * 10 + minor, 31);
    // GLEW is initialised: an entry point of a later version is bound.
    EXPECT_NE(glGenVertexArrays, nullptr);
    EXPECT_NE(glGenFramebuffers, nullptr);
}

TEST_F(ContextGLTest, WindowIsCentredOnTheScreen)
{
    native::Rect rect;
    ASSERT_TRUE(native::getWindowRect(test::GLContext::window(), rect));
    EXPECT_EQ(rect.right - rect.left, test::GLContext::WIDTH);
    EXPECT_EQ(rect.bottom - rect.top, test::GLContext::HEIGHT);
    EXPECT_EQ(rect.left, (native::getScreenWidth() - test::GLContext::WIDTH) / 2);
    EXPECT_EQ(rect.top, (native::getScreenHeight() - test::GLContext::HEIGHT) / 2);
}

TEST_F(ContextGLTest, ClearIsReadBack)
{
    test::RecordingGame game;
    game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
    game.clear(Game::CLEAR_COLOR_DEPTH, Vector4(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // Green at 0.5 is 127.5 in eight bits, so either 127 or 128 is accepted.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
}

} // namespace
