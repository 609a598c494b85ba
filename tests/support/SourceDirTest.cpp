/*
 * Checks the three cases of sourceDir. When the variable is unset or empty, the result is the tree
 * the tests were built from; a variable naming a folder that has res/ is returned as it stands;
 * and one naming a folder without res/ is reported as a non-fatal failure. SourceDirVariable sets
 * the variable for one scope and then puts the earlier value back.
 */
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace tessera;

namespace
{

/** Sets or clears TESSERA_SOURCE_DIR while it lives; CTest or the shell may have set it before. */
class SourceDirVariable
{
public:
    explicit SourceDirVariable(const char* value)
    {
        // The earlier value is copied into a string because setenv may change the storage that
        // getenv's pointer refers to.
        if (const char* before = std::getenv(NAME))
            _previous = before;
        if (value)
            setenv(NAME, value, 1);
        else
            unsetenv(NAME);
    }

    ~SourceDirVariable()
    {
        if (_previous)
            setenv(NAME, _previous->c_str(), 1);
        else
            unsetenv(NAME);
    }

    SourceDirVariable(const SourceDirVariable&) = delete;
    SourceDirVariable& operator=(const SourceDirVariable&) = delete;

private:
    static constexpr const char* NAME = "TESSERA_SOURCE_DIR";
    std::optional<std::string> _previous;
};

TEST(SourceDirTest, WithoutTheVariableIsTheTreeTheTestsWereBuiltFrom)
{
    // Both null and the empty string must fall back to the build tree. Each pass restores the
    // variable when `variable` leaves scope.
    for (const char* value : {static_cast<const char*>(nullptr), ""})
    {
        SourceDirVariable variable(value);
        const std::filesystem::path dir = test::sourceDir();
        SCOPED_TRACE(value ? "set empty" : "unset");
        EXPECT_TRUE(dir.is_absolute()) << dir;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "res" / "Font.qmf")) << dir;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "tests" / "support" / "SourceDirTest.cpp")) << dir;
    }
}

TEST(SourceDirTest, TheVariableNamesAnotherTree)
{
    test::TempFolder other;
    // An empty res/Font.qmf is enough, because sourceDir only checks that the res folder exists.
    other.write("res/Font.qmf", "");
    SourceDirVariable variable(other.path().c_str());
    EXPECT_EQ(test::sourceDir(), other.path());
}

TEST(SourceDirTest, AVariableNamingNoTreeIsReported)
{
    test::TempFolder empty;
    SourceDirVariable variable(empty.path().c_str());
    EXPECT_NONFATAL_FAILURE(test::sourceDir(), "has no res/ folder (TESSERA_SOURCE_DIR names it)");
}

} // namespace
