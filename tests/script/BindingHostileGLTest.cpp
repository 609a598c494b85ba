#include "CoverageFixture.h"

#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

using namespace tessera;

namespace
{

// With a GL context, so that whatever a member makes on the GPU is really made.
class BindingHostileGLTest : public test::BindingCoverageTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::GLContext::require());
        test::BindingCoverageTest::SetUp();
        // The engine's built-in shaders and materials, for what members make with them.
        std::error_code ignored;
        std::filesystem::create_directory_symlink(TESSERA_RESOURCE_DIR, _files.path() + "/res", ignored);
    }
};

// Every bound member, static and constructor survives wrong objects and wrong arguments; see
// coverage/hostile.lua for what it calls and the few members it must leave out.
TEST_F(BindingHostileGLTest, HostileCallsEndInErrorsOrReturns)
{
    ASSERT_EQ(run("summary = dofile('coverage/hostile.lua')"), "");
    EXPECT_GT(std::stoi(global("summary.classes")), 100);
    EXPECT_GT(std::stoi(global("summary.objects")), 10);
    EXPECT_GT(std::stoi(global("summary.released")), 0);
    EXPECT_GT(std::stoi(global("summary.errors")), 0);
    // Once its owner released it, an object refuses every member.
    EXPECT_EQ(global("table.concat(summary.acceptedAfterRelease, ', ')"), "");
}

} // namespace
