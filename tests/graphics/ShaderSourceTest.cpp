/*
 * Tests shader source preprocessing. shaderDefineBlock turns configured and extra defines into one
 * '#define' line each. replaceIncludes expands quoted #include directives recursively, resolving
 * each path against the including file's folder. The ShaderIncludes fixture writes include files
 * into a temp folder, and expand runs the form that ends the process on a fault. Death tests check
 * those exit reports; given a LoadError, the same call instead returns false and fills reporter
 * and message.
 */
#include "graphics/ShaderSource.h"

#include "core/FileSystem.h"
#include "foundation/LoadError.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using tessera::replaceIncludes;
using tessera::shaderDefineBlock;
using tessera::test::TempFolder;

// Configured defines come first, split on ';'. For example, "A;B 2" with "C;D" gives A, B 2, C and
// D on four lines. Null and empty inputs give empty text, while an empty segment between two
// semicolons still yields a bare '#define ' line.
TEST(ShaderDefineBlock, PutsEachDefineOnItsOwnLineConfigurationFirst)
{
    struct Case
    {
        const char* configured;
        const char* defines;
        std::string block;
    } cases[] = {
        {nullptr, nullptr, ""},
        {"", "", ""},
        {nullptr, "SKINNING", "#define SKINNING\n"},
        {"FOG", nullptr, "#define FOG\n"},
        {"A;B 2", "C;D", "#define A\n#define B 2\n#define C\n#define D\n"},
        {"A;;B", nullptr, "#define A\n#define \n#define B\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.configured ? c.configured : "null") + " + " + (c.defines ? c.defines : "null"));
        EXPECT_EQ(shaderDefineBlock(c.configured, c.defines), c.block);
    }
}

TEST(ShaderDefineBlock, NoGameMeansNoConfiguredDefines)
{
    // With no game running there is no configuration to read, so the result is null.
    EXPECT_EQ(tessera::configuredShaderDefines(), nullptr);
}

class ShaderIncludes : public ::testing::Test
{
protected:
    // A fixed folder: death tests re-run the fixture in a child that cannot clean up after itself.
    ShaderIncludes() : folder("shader-includes") {}

    // Calls the form without a LoadError, so any fault ends the process.
    std::string expand(const char* path, const char* source)
    {
        std::string out;
        replaceIncludes(path, source, out);
        return out;
    }

    /**
     * Includes that go wrong: a file that includes itself, two that include each other, and
     * chains of 30 files each including the next twice (2^30 copies of a few bytes, or of a
     * large text).
     */
    void writeBadIncludes()
    {
        folder.write("self.glsl", "#include \"self.glsl\"\n");
        folder.write("ping.glsl", "#include \"pong.glsl\"\n");
        folder.write("pong.glsl", "#include \"ping.glsl\"\n");
        const std::string filler(100000, ' ');
        for (int i = 0; i < 30; ++i)
        {
            const std::string next = "#include \"fan" + std::to_string(i + 1) + ".glsl\"\n";
            // Files fan0 to fan28 each hold one line and two includes of the next file, and fan29
            // is a leaf, so copies double at each level.
            folder.write("fan" + std::to_string(i) + ".glsl", i < 29 ? "x\n" + next + next : "leaf\n");
            const std::string bigNext = "#include \"big" + std::to_string(i + 1) + ".glsl\"\n";
            // The big chain has the same shape, but every level adds 100000 spaces, so the byte
            // limit is reached before the file-count limit would be.
            folder.write("big" + std::to_string(i) + ".glsl", i < 29 ? filler + bigNext + bigNext : filler);
        }
    }

    TempFolder folder;
};

TEST_F(ShaderIncludes, ExpandsNestedIncludesRelativeToEachIncludingFile)
{
    folder.write("shaders/lib/light.glsl", "L1\n#include \"detail/half.glsl\"\nL2");
    folder.write("shaders/lib/detail/half.glsl", "HALF");
    folder.write("shaders/common.glsl", "COMMON");

    // a.vert lies in shaders/, so lib/light.glsl is read from shaders/lib/, and its
    // detail/half.glsl from shaders/lib/detail/. Text after a closing quote stays on the line, and
    // an include written mid-line with no space is replaced in place.
    const char* source = "top\n#include \"lib/light.glsl\" // rest of line\nmid #include\"common.glsl\"end";
    EXPECT_EQ(expand("shaders/a.vert", source), "top\nL1\nHALF\nL2 // rest of line\nmid COMMONend");
}

TEST_F(ShaderIncludes, LeavesSourcesWithoutIncludesAsTheyAre)
{
    EXPECT_EQ(expand("a.vert", ""), "");
    EXPECT_EQ(expand("a.vert", "void main() {}\n"), "void main() {}\n");
}

TEST_F(ShaderIncludes, ExpandsEvenCommentedOutIncludes)
{
    folder.write("x.glsl", "X");
    // Comments are not recognized, so the include after '//' is still expanded.
    EXPECT_EQ(expand("a.vert", "// #include \"x.glsl\"\n"), "// X\n");
}

using ShaderIncludesDeathTest = ShaderIncludes;

TEST_F(ShaderIncludesDeathTest, MalformedMissingAndCyclicIncludesAreFatal)
{
    writeBadIncludes();
    // Adds files at the size limit and beyond; the last two cases read files it is expected to
    // make.
    tessera::test::writeHostileFiles(folder, ".glsl", tessera::FileSystem::MAX_TEXT_FILE_SIZE);
    struct Case
    {
        const char* source;
        const char* message;
    } cases[] = {
        {"#include <x.glsl>", "tessera::replaceIncludes -- Compile failed for shader 'a.vert' missing leading \"\\."},
        {"#include \"x.glsl", "tessera::replaceIncludes -- Compile failed for shader 'a.vert' missing trailing \"\\."},
        {"#include \"absent.glsl\"", "Failed to load file: absent.glsl"},
        {"#include \"self.glsl\"",
         "tessera::replaceIncludes -- Compile failed for shader 'self.glsl': includes nested"},
        {"#include \"ping.glsl\"", "includes nested more than 32 deep"},
        // Each file includes the next twice: 2^30 copies of a few bytes, or of a large text.
        {"#include \"fan0.glsl\"", "tessera::replaceIncludes -- Compile failed for shader 'fan[0-9]+.glsl': more "
                                   "than 4096 files included\\."},
        {"#include \"big0.glsl\"",
         "Compile failed for shader 'big[0-9]+.glsl': includes expand to more than 16777216 bytes\\."},
        {"#include \"folder.glsl\"", "Failed to load file: folder.glsl \\(it is a folder"},
        {"#include \"zero.glsl\"", "Failed to load file: zero.glsl \\(it is a folder, a device or a pipe"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // Each case runs in a child process, whose exit code and stderr are matched.
        EXPECT_EXIT(expand("a.vert", c.source), ::testing::ExitedWithCode(255), c.message);
    }
}

// What the expansion above ends the process for, its parse form hands up, stopping where it
// found the fault (a missing quote goes no further into the text).
TEST_F(ShaderIncludes, ParseFormHandsEachFaultUp)
{
    writeBadIncludes();
    const struct
    {
        const char* source;
        const char* reporter;
        const char* message;
    } cases[] = {
        {"#include <x.glsl>", "tessera::replaceIncludes", "Compile failed for shader 'a.vert' missing leading \"."},
        {"#include \"x.glsl", "tessera::replaceIncludes", "Compile failed for shader 'a.vert' missing trailing \"."},
        {"#include \"self.glsl\"", "tessera::replaceIncludes",
         "Compile failed for shader 'self.glsl': includes nested more than 32 deep (an include cycle)."},
        {"#include \"fan0.glsl\"", "tessera::replaceIncludes",
         "Compile failed for shader 'fan28.glsl': more than 4096 files included."},
        {"#include \"big0.glsl\"", "tessera::replaceIncludes",
         "Compile failed for shader 'big29.glsl': includes expand to more than 16777216 bytes."},
        {"#include \"absent.glsl\"", "tessera::FileSystem::readAll", "Failed to load file: absent.glsl"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        std::string out;
        tessera::LoadError error;
        // Given a LoadError, the same faults return false instead of exiting, and the exact report
        // names fan28 and big29.
        EXPECT_FALSE(replaceIncludes("a.vert", c.source, out, &error));
        EXPECT_EQ(error.reporter, c.reporter);
        EXPECT_EQ(error.message, c.message);
    }
    std::string out;
    tessera::LoadError error;
    // Source without includes returns true and is copied to out unchanged.
    EXPECT_TRUE(replaceIncludes("a.vert", "void main() {}", out, &error));
    EXPECT_EQ(out, "void main() {}");
}
