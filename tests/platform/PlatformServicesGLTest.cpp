/*
 * Checks platform services that need a live GL context and window: the cursor's show state,
 * multisampling and the client size. The fixture's TearDown shows the cursor again, so the native
 * cursor counter is back where the next test expects it.
 */
#include "game/Game.h"
#include "platform/PlatformInternal.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

using namespace tessera;

namespace
{

class PlatformServicesGLTest : public test::GLTest
{
protected:
    void TearDown() override { Platform::setCursorVisible(true); }
};

TEST_F(PlatformServicesGLTest, CursorIsHiddenAndShownOnceWhenTheFlagChanges)
{
    // Repeated calls with the same flag are absorbed, so only the first false reaches the native
    // hide.
    Platform::setCursorVisible(false);
    Platform::setCursorVisible(false);
    EXPECT_FALSE(Platform::isCursorVisible());
    // One hide only: the native counter stands at -1, so one more hide makes it -2.
    EXPECT_EQ(native::showCursor(false), -2);
    // This show undoes the probing hide, returning the counter to -1 before the flag is set back.
    EXPECT_EQ(native::showCursor(true), -1);
    Platform::setCursorVisible(true);
    Platform::setCursorVisible(true);
    EXPECT_TRUE(Platform::isCursorVisible());
    // After the two true calls the counter is back at 0, so one hide gives -1 and the show returns
    // it to 0.
    EXPECT_EQ(native::showCursor(false), -1);
    EXPECT_EQ(native::showCursor(true), 0);
}

TEST_F(PlatformServicesGLTest, MultisamplingFollowsTheFlag)
{
    const bool before = Platform::isMultiSampling();
    const GLboolean enabledBefore = glIsEnabled(GL_MULTISAMPLE);
    for (bool enabled : {true, false, true})
    {
        Platform::setMultiSampling(enabled);
        EXPECT_EQ(Platform::isMultiSampling(), enabled);
        EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE) == GL_TRUE, enabled);
    }
    // The flag and the GL state are restored by hand, as TearDown restores only the cursor.
    platformState().multiSampling = before;
    if (enabledBefore)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

TEST_F(PlatformServicesGLTest, ClientSizeIsTheWindowsClientArea)
{
    unsigned int width = 0, height = 0;
    ASSERT_TRUE(Platform::getClientSize(width, height));
    // The client area is expected to equal the test context's fixed width and height.
    EXPECT_EQ(width, static_cast<unsigned int>(test::GLContext::WIDTH));
    EXPECT_EQ(height, static_cast<unsigned int>(test::GLContext::HEIGHT));
}

} // namespace
