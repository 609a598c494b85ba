/*
 * Checks that Logger hands each message, whole and once, to the function set for its level, and
 * that report prefixes the qualified function name. Each fixture test routes info, warnings and
 * errors to `capture` and clears `captured`, then resets every level in TearDown. Death tests show
 * that an error report ends the process with -1 even when its level is disabled. The last test
 * checks Ref's count through a subclass that flags its own deletion.
 */
#include "foundation/Logger.h"
#include "foundation/Debugger.h"
#include "foundation/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessera::Logger;

namespace
{

// Global because a log function is a plain function pointer and cannot capture a vector.
std::vector<std::pair<Logger::Level, std::string>> captured;

void capture(Logger::Level level, const char* message)
{
    captured.emplace_back(level, message);
}

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        captured.clear();
        for (auto level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
        {
            Logger::set(level, capture);
            Logger::setEnabled(level, true);
        }
    }
    void TearDown() override
    {
        for (auto level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
        {
            // Clearing the functions and enabling every level again keeps one test's setup out of
            // the next.
            Logger::set(level, static_cast<Logger::LogFunction>(nullptr));
            Logger::setEnabled(level, true);
        }
    }
};

TEST_F(LoggerTest, MessagesAroundTheStackBufferSizeArriveWhole)
{
    // Lengths just below, at and far above 1024 make sure the longer messages arrive whole, not
    // cut short.
    for (size_t length : {size_t(1023), size_t(1024), size_t(5000)})
    {
        captured.clear();
        std::string text(length, 'x');
        Logger::log(Logger::LEVEL_INFO, "%s", text.c_str());
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].second, text) << "length " << length;
    }
}

TEST_F(LoggerTest, DisabledLevelDeliversNothing)
{
    Logger::setEnabled(Logger::LEVEL_WARN, false);
    EXPECT_FALSE(Logger::isEnabled(Logger::LEVEL_WARN));
    Logger::log(Logger::LEVEL_WARN, "hidden %d", 1);
    Logger::log(Logger::LEVEL_INFO, "shown");
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].second, "shown");
}

TEST_F(LoggerTest, WarningIsThreeCallsUnderTheQualifiedName)
{
    // A report arrives as three calls: the qualified name with " -- ", the formatted message, then
    // a newline.
    Logger::report(Logger::LEVEL_WARN, "bool tessera::Texture::load(const char*) const", "Bad %s.", "file");
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[0].second, "tessera::Texture::load -- ");
    EXPECT_EQ(captured[1].second, "Bad file.");
    EXPECT_EQ(captured[2].second, "\n");
}

TEST(LoggerNames, QualifiedNameFromPrettyFunctions)
{
    struct Case
    {
        const char* pretty;
        const char* name;
    };
    // Return types, parameter lists, const and both spellings of the anonymous namespace are
    // dropped; template arguments of the class stay.
    const Case cases[] = {
        {"tessera::Game::startup", "tessera::Game::startup"},
        {"static tessera::Platform* tessera::Platform::create(tessera::Game*)", "tessera::Platform::create"},
        {"bool tessera::initializeGL(tessera::WindowParams*)", "tessera::initializeGL"},
        {"void tessera::{anonymous}::helper(int)", "tessera::helper"},
        {"std::vector<int, std::allocator<int> > tessera::Foo::bar(void (*)(int)) const", "tessera::Foo::bar"},
        // As clang writes them.
        {"const char *tessera::AIMessage::getString(unsigned int) const", "tessera::AIMessage::getString"},
        {"const std::string &tessera::Foo::name() const", "tessera::Foo::name"},
        {"void tessera::(anonymous namespace)::helper(int)", "tessera::helper"},
        {"tessera::Foo **tessera::(anonymous namespace)::Pool<int>::take(int)", "tessera::Pool<int>::take"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logger::qualifiedName(c.pretty), c.name) << c.pretty;
}

TEST(LoggerDeathTest, FatalReportExitsWithMinusOneAndPrintsOneLine)
{
    // Exit code -1 shows up as status 255; the dot is escaped because the expected output is a
    // regular expression.
    EXPECT_EXIT(Logger::report(Logger::LEVEL_ERROR, "void tessera::Game::run()", "Broken %d.", 7),
                ::testing::ExitedWithCode(255), "tessera::Game::run -- Broken 7\\.");
}

TEST(LoggerDeathTest, FatalEvenWhenErrorLevelIsDisabled)
{
    // An empty pattern accepts any output: only the exit itself is checked, since the disabled
    // level may print nothing.
    EXPECT_EXIT(
        {
            Logger::setEnabled(Logger::LEVEL_ERROR, false);
            TESSERA_ERROR("never shown");
        },
        ::testing::ExitedWithCode(255), "");
}

class Counted : public tessera::Ref
{
public:
    explicit Counted(bool* deleted) : _deleted(deleted) {}
    ~Counted() override { *_deleted = true; }

private:
    bool* _deleted;
};

TEST(RefTest, LastReleaseDeletes)
{
    bool deleted = false;
    auto* object = new Counted(&deleted);
    // A new Ref starts with a count of 1, held by its creator.
    EXPECT_EQ(object->getRefCount(), 1u);
    object->addRef();
    object->release();
    EXPECT_EQ(object->getRefCount(), 1u);
    EXPECT_FALSE(deleted);
    object->release();
    EXPECT_TRUE(deleted);
}

} // namespace
