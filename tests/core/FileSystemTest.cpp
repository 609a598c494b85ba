/*
 * Tests FileSystem path helpers, resource aliases, whole-file reads and file streams. The path
 * tests are plain tables with the resource path set to "./". The fixture tests write real files
 * into a temporary folder through TempFolderTest's write, folder, warnings and clearWarnings. The
 * alias and fileExists tests rely on that folder being the resource path. Fatal readAll failures
 * run as death tests that expect exit code 255 and a message on stderr. writeHostileFiles supplies
 * a folder, a device, a pipe and an oversized file under one extension.
 */
#include "FileSystemTestFiles.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "core/Stream.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using tessera::FileStream;
using tessera::FileSystem;
using tessera::Properties;
using tessera::Stream;

namespace
{

// Adds nothing. All setup and helpers come from TempFolderTest, and the getFullPath check on
// "@tex" shows its folder() is the resource path.
class FileSystemTest : public tessera::test::TempFolderTest
{
};

TEST(FileSystemPaths, FullPathPrefixesTheResourcePathUnlessADriveIsGiven)
{
    // A letter followed by a colon counts as a drive and is left alone. A leading slash does not,
    // so "/abs/a.png" is still prefixed, giving the double slash. A digit before the colon is not
    // a drive either.
    FileSystem::setResourcePath("./");
    const struct
    {
        const char* path;
        const char* full;
    } cases[] = {
        {"res/a.png", "./res/a.png"},
        {"C:/data/a.png", "C:/data/a.png"},
        {"c:x", "c:x"},
        {"/abs/a.png", ".//abs/a.png"},
        {"1:x", "./1:x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessera::getFullPath(c.path), c.full) << c.path;

    // A null resource path reads back as the empty string. "./" is set again afterwards so later
    // tests start from the same path.
    FileSystem::setResourcePath(nullptr);
    EXPECT_STREQ(FileSystem::getResourcePath(), "");
    FileSystem::setResourcePath("./");
}

TEST(FileSystemPaths, ExtensionsDirectoriesAndDrives)
{
    // The extension is upper-cased and taken from the last dot, even when a slash follows it, so
    // "a.b/c" gives ".B/C". The directory keeps its trailing slash and turns backslashes into
    // slashes. "d:file" has no dot, so no extension, and its directory is the bare drive.
    const struct
    {
        const char* path;
        const char* extension;
        const char* directory;
        bool absolute;
    } cases[] = {
        {"a.png", ".PNG", "", false},
        {"a.b/c", ".B/C", "a.b/", false},
        {"res/shaders/x.vert", ".VERT", "res/shaders/", false},
        {"C:\\x\\y.txt", ".TXT", "C:/x/", true},
        {"y.txt", ".TXT", "", false},
        {"noextension", "", "", false},
        {"d:file", "", "d:", true},
        {"", "", "", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FileSystem::getExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(FileSystem::getDirectoryName(c.path), c.directory) << c.path;
        EXPECT_EQ(FileSystem::isAbsolutePath(c.path), c.absolute) << c.path;
    }
    // Null input gives an empty directory and a non-absolute path rather than a failure.
    EXPECT_EQ(FileSystem::getDirectoryName(nullptr), "");
    EXPECT_FALSE(FileSystem::isAbsolutePath(nullptr));
}

TEST_F(FileSystemTest, AliasesReplaceWholePathsAndLaterDefinitionsWin)
{
    // tex is defined twice and the case table expects the later value. @based is expected to come
    // out as base, through the ${root} entry.
    write("aliases.config", "aliases\n{\n    tex = textures/a.png\n    dir/x = other.png\n    tex = textures/b.png\n"
                            "    ${root} = base\n    based = ${root}\n}\n");
    FileSystem::loadResourceAliases("aliases.config");

    const struct
    {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"@tex", "textures/b.png"},
        {"@dir/x", "other.png"},
        {"@based", "base"},
        {"@undefined", "@undefined"},
        {"@", "@"},
        {"x", "x"},
        {"tex", "tex"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FileSystem::resolvePath(c.path), c.resolved) << c.path;
    // getFullPath resolves the alias first and then puts the resource path in front of the result.
    EXPECT_EQ(tessera::getFullPath("@tex"), folder() + "textures/b.png");
}

TEST_F(FileSystemTest, AliasNamesAFileThatOpensThroughIt)
{
    write("data/real.properties", "key = value\n");
    write("game.config", "aliases\n{\n    settings = data/real.properties\n}\n");
    std::unique_ptr<Properties> config(Properties::create("game.config"));
    ASSERT_TRUE(config);
    // Aliases can be loaded from a namespace of an already parsed Properties as well as from a
    // file name.
    FileSystem::loadResourceAliases(config->getNamespace("aliases", true));

    EXPECT_TRUE(FileSystem::fileExists("@settings"));
    std::unique_ptr<Properties> aliased(Properties::create("@settings"));
    ASSERT_TRUE(aliased);
    EXPECT_STREQ(aliased->getString("key"), "value");
}

TEST_F(FileSystemTest, MissingAliasFileChangesNothing)
{
    // A missing file logs a warning and leaves the alias table as it was.
    FileSystem::loadResourceAliases("absent.config");
    EXPECT_NE(warnings().find("Failed to open file 'absent.config'."), std::string::npos);
    EXPECT_STREQ(FileSystem::resolvePath("@absent"), "@absent");
}

TEST_F(FileSystemTest, ReadAllReturnsTheWholeFileNulTerminated)
{
    // The explicit length 24 keeps the embedded NUL and "binary": 9 + 8 + 1 + 6 bytes.
    std::string contents("line one\nline two\0binary", 24);
    write("some.bin", contents);
    write("empty.txt", "");

    // Starting length at 99 shows that readAll overwrites it, with 0 for the empty file.
    size_t length = 99;
    std::unique_ptr<char[]> data(FileSystem::readAll("some.bin", &length));
    ASSERT_TRUE(data);
    EXPECT_EQ(length, contents.size());
    EXPECT_EQ(std::string(data.get(), length), contents);
    // The buffer holds one byte more than length, and that byte is a terminating NUL.
    EXPECT_EQ(data[length], '\0');

    std::unique_ptr<char[]> empty(FileSystem::readAll("empty.txt", &length));
    ASSERT_TRUE(empty);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(empty[0], '\0');
}

TEST_F(FileSystemTest, ReadAllOfAnythingButAReadableFileIsFatal)
{
    write("folder/inside.txt", "x");
    EXPECT_EXIT(FileSystem::readAll("missing.txt"), ::testing::ExitedWithCode(255),
                "tessera::FileSystem::readAll -- Failed to load file: missing.txt");
    // A folder opens for reading on this platform, but has no length to trust.
    EXPECT_EXIT(FileSystem::readAll("folder"), ::testing::ExitedWithCode(255),
                "tessera::FileSystem::readAll -- Failed to load file: folder");
    // /dev/zero is a device with no end, so it is refused like the folder.
    EXPECT_EXIT(FileSystem::readAll("/dev/zero"), ::testing::ExitedWithCode(255), "Failed to load file");

    // large.txt is written one byte over MAX_TEXT_FILE_SIZE, and the expected message gives its
    // size as 16777217.
    tessera::test::writeHostileFiles(folder(), ".txt", FileSystem::MAX_TEXT_FILE_SIZE);
    // The backslashes escape the parentheses and the dot, because death-test messages are matched
    // as regular expressions.
    const char* const notAFile = "it is a folder, a device or a pipe, not a file\\)\\.";
    EXPECT_EXIT(FileSystem::readAll("zero.txt"), ::testing::ExitedWithCode(255),
                std::string("Failed to load file: zero.txt \\(") + notAFile);
    EXPECT_EXIT(FileSystem::readAll("pipe.txt"), ::testing::ExitedWithCode(255),
                std::string("Failed to load file: pipe.txt \\(") + notAFile);
    EXPECT_EXIT(FileSystem::readAll("large.txt"), ::testing::ExitedWithCode(255),
                "Failed to load file: large.txt \\(it holds 16777217 bytes, more than this kind of file may have\\)");
}

TEST_F(FileSystemTest, StreamsForReadingOpenOnlyRegularFiles)
{
    tessera::test::writeHostileFiles(folder(), ".properties", 1000);
    // Each path must fail both as a raw stream and through Properties::create. Warnings are
    // cleared before each Properties::create, so the check finds that path's own warning.
    for (const char* path : {"folder.properties", "zero.properties", "pipe.properties"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(std::unique_ptr<Stream>(FileSystem::open(path)), nullptr);
        clearWarnings();
        EXPECT_EQ(std::unique_ptr<Properties>(Properties::create(path)), nullptr);
        EXPECT_NE(warnings().find(std::string("Failed to open file '") + path + "'."), std::string::npos);
    }
    // The regular-file check covers reading only, so a device still opens in write mode.
    std::unique_ptr<Stream> writing(FileSystem::open("zero.properties", FileSystem::WRITE));
    EXPECT_NE(writing, nullptr) << "a device still opens for writing";
}

TEST_F(FileSystemTest, CheckedReadsRefuseWhatIsNotABoundedRegularFile)
{
    tessera::test::writeHostileFiles(folder(), ".bin", 1000);
    write("fits.bin", std::string(1000, 'x'));
    write("empty.bin", "");
    struct Case
    {
        const char* path;
        tessera::FileReadError::Kind kind;
        size_t size;
    } cases[] = {
        {"fits.bin", tessera::FileReadError::NONE, 1000},       {"empty.bin", tessera::FileReadError::NONE, 0},
        {"absent.bin", tessera::FileReadError::CANNOT_OPEN, 0}, {nullptr, tessera::FileReadError::CANNOT_OPEN, 0},
        {"folder.bin", tessera::FileReadError::NOT_A_FILE, 0},  {"zero.bin", tessera::FileReadError::NOT_A_FILE, 0},
        {"pipe.bin", tessera::FileReadError::NOT_A_FILE, 0},    {"large.bin", tessera::FileReadError::TOO_LARGE, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path ? c.path : "null");
        // bytes starts as "stale", so on failure it must be emptied and on success wholly replaced
        // with the file's contents.
        std::string bytes = "stale";
        tessera::FileReadError error;
        EXPECT_EQ(FileSystem::readFile(c.path, 1000, bytes, &error), c.kind == tessera::FileReadError::NONE);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(bytes.size(), c.size);
    }
    tessera::FileReadError error;
    std::string bytes;
    EXPECT_FALSE(FileSystem::readFile("large.bin", 1000, bytes, &error));
    // error.size records the real length, 1001, one byte over the 1000 limit, and reason() builds
    // its text from that number.
    EXPECT_EQ(error.size, 1001u);
    EXPECT_EQ(error.reason(), "it holds 1001 bytes, more than this kind of file may have");

    // Kernel attribute files claim a page-sized length but hold a few bytes: a real short read.
    EXPECT_FALSE(tessera::readWholeFile("/sys/devices/system/cpu/online", 1 << 20, bytes, &error));
    EXPECT_EQ(error.kind, tessera::FileReadError::SHORT_READ);
    // On a short read the output is left empty rather than holding the bytes that were read.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileSystemTest, FileExistsFollowsTheResourcePath)
{
    write("present.txt", "x");
    // Paths are looked up under the resource path, and a null path counts as absent.
    EXPECT_TRUE(FileSystem::fileExists("present.txt"));
    EXPECT_FALSE(FileSystem::fileExists("absent.txt"));
    EXPECT_FALSE(FileSystem::fileExists(nullptr));
}

TEST_F(FileSystemTest, StreamsReadSeekAndReportTheirLength)
{
    write("lines.txt", "first\nsecond\nthird");
    std::unique_ptr<Stream> stream(FileSystem::open("lines.txt"));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->canRead());
    EXPECT_FALSE(stream->canWrite());
    EXPECT_TRUE(stream->canSeek());
    // "first\n" is 6 bytes, "second\n" is 7 and "third" is 5: 18 in all.
    EXPECT_EQ(stream->length(), 18u);
    EXPECT_EQ(stream->position(), 0);

    char line[8];
    // The 8-byte buffer holds "first\n" plus its NUL, and readLine keeps the newline.
    ASSERT_NE(stream->readLine(line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "first\n");
    // A stream opened for reading writes nothing and reports 0 elements.
    EXPECT_EQ(stream->write("x", 1, 1), 0u);
    // Five bytes back from the end is the start of "third". Reading all five leaves the stream at
    // eof.
    ASSERT_TRUE(stream->seek(-5, SEEK_END));
    char tail[6] = {};
    EXPECT_EQ(stream->read(tail, 1, 5), 5u);
    EXPECT_STREQ(tail, "third");
    EXPECT_TRUE(stream->eof());

    ASSERT_TRUE(stream->rewind());
    EXPECT_FALSE(stream->eof());
    // Two elements of two bytes each move the position to 4.
    EXPECT_EQ(stream->read(tail, 2, 2), 2u);
    EXPECT_EQ(stream->position(), 4);
}

TEST_F(FileSystemTest, ClosedStreamIsAtItsEndAndDoesNothing)
{
    write("a.txt", "abc");
    // FileStream::create takes a full path, not one under the resource path, hence the folder()
    // prefix.
    std::unique_ptr<Stream> stream(FileStream::create((folder() + "a.txt").c_str(), "rb"));
    ASSERT_TRUE(stream);
    stream->close();
    char buffer[4];
    EXPECT_TRUE(stream->eof());
    // A closed stream reports position -1 and length 0, and every other call fails or reads
    // nothing.
    EXPECT_EQ(stream->position(), -1);
    EXPECT_EQ(stream->read(buffer, 1, 3), 0u);
    EXPECT_EQ(stream->readLine(buffer, 4), nullptr);
    EXPECT_EQ(stream->length(), 0u);
    EXPECT_FALSE(stream->seek(0, SEEK_SET));
    EXPECT_FALSE(stream->rewind());
    EXPECT_FALSE(stream->canRead());
    EXPECT_FALSE(stream->canSeek());
}

TEST_F(FileSystemTest, WriteModeCreatesTheFile)
{
    // The path is not simplified first: "out" does not exist, so opening fails even though the
    // path would come down to written.txt.
    std::unique_ptr<Stream> stream(FileSystem::open("out/../written.txt", FileSystem::WRITE));
    EXPECT_FALSE(stream) << "a missing folder cannot be written into";

    stream.reset(FileSystem::open("written.txt", FileSystem::WRITE));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->canWrite());
    EXPECT_FALSE(stream->canRead());
    EXPECT_EQ(stream->write("hello", 1, 5), 5u);
    // The reset destroys the stream before the file is read back, and the read must return
    // "hello".
    stream.reset();

    size_t length = 0;
    std::unique_ptr<char[]> data(FileSystem::readAll("written.txt", &length));
    EXPECT_EQ(std::string(data.get(), length), "hello");
    // A path inside a missing folder gives null rather than a stream.
    EXPECT_EQ(FileStream::create((folder() + "missing/x").c_str(), "rb"), nullptr);
}

} // namespace
