// Files that no tool would write: nesting without end, inheritance cycles, endless lines and
// binary noise. None of them may crash, touch memory out of bounds or allocate without bound.
#include "FileSystemTestFiles.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "core/Stream.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

using tessera::FileStream;
using tessera::FileSystem;
using tessera::Properties;

namespace
{

class PropertiesMalformedTest : public tessera::test::TempFolderTest
{
protected:
    /** Parses without a fatal exit: null and the message for a malformed text. */
    std::unique_ptr<Properties> parseText(const std::string& text, std::string* error)
    {
        write("input.properties", text);
        std::unique_ptr<FileStream> stream(FileStream::create((folder() + "input.properties").c_str(), "rb"));
        return std::unique_ptr<Properties>(Properties::create(stream.get(), error));
    }

    /** Namespaces and properties in the tree. */
    static size_t countEntries(Properties* space)
    {
        size_t count = 1;
        space->rewind();
        while (space->getNextProperty())
            ++count;
        while (Properties* child = space->getNextNamespace())
            count += countEntries(child);
        space->rewind();
        return count;
    }

    /** Levels named by `ids`, each holding the level below and two namespaces inheriting it. */
    static std::string tripling(const std::string& ids)
    {
        std::string text = "n a{\nv=1\n}\n";
        for (size_t level = 1; level < ids.size(); ++level)
            text = std::string("n ") + ids[level] + "{\n" + text + "c :" + ids[level - 1] + "{}\nc :" + ids[level - 1] +
                   "{}\n}\n";
        return text;
    }

    static std::string nested(int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "n {\n";
        text += "leaf = 1\n";
        for (int i = 0; i < depth; ++i)
            text += "}\n";
        return text;
    }
};

TEST_F(PropertiesMalformedTest, NestingIsCappedWithAFatalReport)
{
    std::string error;
    EXPECT_TRUE(parseText(nested(256), &error)) << error;

    EXPECT_FALSE(parseText(nested(100000), &error));
    EXPECT_EQ(error, "Error parsing properties file: namespaces nested too deeply at 'n'.");

    write("deep.properties", nested(257));
    EXPECT_EXIT(Properties::create("deep.properties"), ::testing::ExitedWithCode(255),
                "tessera::Properties::readProperties -- Error parsing properties file: namespaces nested too deeply");
}

TEST_F(PropertiesMalformedTest, InheritanceCyclesWarnAndLeaveTheNamespacesAlone)
{
    const struct
    {
        const char* what;
        const char* text;
        const char* id;
        const char* ownProperty;
    } cases[] = {
        {"two namespaces naming each other", "a x : y {\n p = 1\n}\nb y : x {\n q = 2\n}\n", "x", "p"},
        {"a namespace naming itself", "a x : x {\n p = 1\n}\n", "x", "p"},
        {"a parent that holds its child",
         "q qid : oid {\n  x xid : qid {\n   r = 1\n  }\n}\no oid {\n s = 2\n}\n"
         "d : xid {\n}\n",
         "xid", "r"},
    };
    for (const auto& c : cases)
    {
        clearWarnings();
        std::string error;
        std::unique_ptr<Properties> root = parseText(c.text, &error);
        ASSERT_TRUE(root) << c.what << ": " << error;
        EXPECT_NE(warnings().find("tessera::Properties::applyInheritance -- "), std::string::npos) << c.what;
        EXPECT_NE(warnings().find("in a cycle"), std::string::npos) << c.what;
        Properties* space = root->getNamespace(c.id);
        ASSERT_TRUE(space) << c.what;
        EXPECT_TRUE(space->exists(c.ownProperty)) << c.what;
    }
}

TEST_F(PropertiesMalformedTest, ParentInsideItsChildIsCopiedBeforeTheChildIsRebuilt)
{
    std::string error;
    std::unique_ptr<Properties> root =
        parseText("outer o : inner {\n  own = 1\n  holder {\n    inner inner {\n      from = parent\n"
                  "      part p {\n        deep = 2\n      }\n    }\n  }\n}\n",
                  &error);
    ASSERT_TRUE(root) << error;
    Properties* outer = root->getNamespace("o");
    ASSERT_TRUE(outer);
    EXPECT_STREQ(outer->getString("from"), "parent");
    EXPECT_STREQ(outer->getString("own"), "1");
    ASSERT_TRUE(outer->getNamespace("p"));
    EXPECT_STREQ(outer->getNamespace("p")->getString("deep"), "2");
    EXPECT_TRUE(outer->getNamespace("holder", true)) << "the child's own namespaces are merged back";
}

TEST_F(PropertiesMalformedTest, DoublingInheritanceStopsAtItsBudget)
{
    // Every level holds a copy of the level below twice: 2^40 namespaces if nothing stopped it.
    std::string text = "leaf l {\n  v = 1\n}\n";
    for (int level = 0; level < 40; ++level)
        text = "n x" + std::to_string(level) + " {\n" + text +
               "  copy : " + (level == 0 ? std::string("l") : "x" + std::to_string(level - 1)) + " {\n  }\n}\n";
    std::string error;
    std::unique_ptr<Properties> root = parseText(text, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_NE(
        warnings().find("tessera::Properties::applyInheritance -- Inheritance copies or visits too many namespaces; "
                        "further inheritance is ignored."),
        std::string::npos);
}

TEST_F(PropertiesMalformedTest, AFewHundredBytesCannotInheritTheirWayToHundredsOfThousandsOfEntries)
{
    // Each level holds the level below and two namespaces inheriting it: 3^11 copies of the
    // innermost namespace, some 350,000 entries, if nothing stopped it.
    const std::string text = tripling("abcdefghijkl");
    ASSERT_LT(text.size(), 260u);
    std::string error;
    std::unique_ptr<Properties> root = parseText(text, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_LT(countEntries(root.get()), 100000u);
    EXPECT_NE(
        warnings().find("tessera::Properties::applyInheritance -- Inheritance copies or visits too many namespaces; "
                        "further inheritance is ignored."),
        std::string::npos);
}

TEST_F(PropertiesMalformedTest, ALongChainIsResolvedLinkByLinkWithinTheBudget)
{
    // Sixty links of ten properties each: the last holds all 600. Each link costs what it holds;
    // resolving every parent again for each link below it spent the budget some way down.
    std::string text;
    for (int link = 0; link < 60; ++link)
    {
        text += "n l" + std::to_string(link);
        if (link > 0)
            text += " : l" + std::to_string(link - 1);
        text += " {\n";
        for (int p = 0; p < 10; ++p)
            text += " p" + std::to_string(link) + "_" + std::to_string(p) + " = 1\n";
        text += "}\n";
    }
    std::string error;
    std::unique_ptr<Properties> root = parseText(text, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(warnings(), "");
    Properties* last = root->getNamespace("l59");
    ASSERT_TRUE(last);
    EXPECT_EQ(countEntries(last), 1u + 600u);
    EXPECT_STREQ(last->getString("p0_9"), "1");
}

/**
 * Ten namespaces "n" (no id) in each of ten in each of ten, around `leaf`: merged into a tree of
 * the same shape, each merges into each of its namesakes, a million merges at the third level.
 */
std::string repeatedNames(const std::string& leaf, int depth = 3)
{
    if (depth == 0)
        return leaf + "\n";
    const std::string one = "n {\n" + repeatedNames(leaf, depth - 1) + "}\n";
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += one;
    return text;
}

TEST_F(PropertiesMalformedTest, ASmallFileInheritsOnlyInProportionToItsSize)
{
    // Shapes that multiply their namespaces at every level. The absolute cap let each of them
    // reach 65,536 copied entries from a few hundred bytes; what they make now is bounded by a
    // small floor plus a fixed multiple of what they hold.
    const auto doubling = []
    {
        std::string text = "leaf l {\n  v = 1\n}\n";
        for (int level = 0; level < 40; ++level)
            text = "n x" + std::to_string(level) + " {\n" + text +
                   "  copy : " + (level == 0 ? std::string("l") : "x" + std::to_string(level - 1)) + " {\n  }\n}\n";
        return text;
    };
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {{"three copies of the level below at each level", tripling("abcdefghijkl")},
                 {"two copies of the level below at each level", doubling()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        std::unique_ptr<Properties> root = parseText(c.text, &error);
        ASSERT_TRUE(root) << error;
        // Every namespace or property of the text is at most one of its lines.
        const size_t lines = static_cast<size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
        EXPECT_LT(countEntries(root.get()), 4096 + 64 * lines);
        EXPECT_NE(warnings().find("Inheritance copies or visits too many namespaces"), std::string::npos);
    }
}

TEST_F(PropertiesMalformedTest, InheritingAgainMeasuresWhatTheTreeHeldBeforeItsCopies)
{
    // Three copies of the level below at each level: the first pass stops early, and a pass
    // over the tree it left, or over a clone of it, may do no more than the first.
    const std::string text = tripling("abcdefghijklmnopqrst");
    std::string error;
    std::unique_ptr<Properties> root = parseText(text, &error);
    ASSERT_TRUE(root) << error;
    const size_t first = countEntries(root.get());
    std::unique_ptr<Properties> clone(root->cloneNamespace());
    for (Properties* tree : {root.get(), clone.get()})
    {
        tree->applyInheritance();
        EXPECT_LT(countEntries(tree), 2 * first);
    }
}

TEST_F(PropertiesMalformedTest, AMergeOfManyNamesakesStopsAtItsBudget)
{
    std::string error;
    std::unique_ptr<Properties> target = parseText(repeatedNames("v = 1"), &error);
    std::unique_ptr<Properties> overrides = parseText(repeatedNames("w = 2"), &error);
    ASSERT_TRUE(target && overrides) << error;
    target->mergeFrom(overrides.get());
    EXPECT_NE(warnings().find("The merge copies or visits too many namespaces; the rest of it is left out."),
              std::string::npos);
    // What was merged before the budget ran out is whole.
    Properties* first = target->getNextNamespace()->getNextNamespace()->getNextNamespace();
    EXPECT_STREQ(first->getString("v"), "1");
    EXPECT_STREQ(first->getString("w"), "2");
}

/** `count` lines made by `line` from their number. */
template <class Line>
std::string lines(int count, Line line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line(std::to_string(i));
    return text;
}

// Shapes a hostile file may take. Each resolves in time linear in what it holds and what it
// inherits: it either reads whole or, past what inheriting without multiplying can take, warns
// and keeps what it resolved before.
TEST_F(PropertiesMalformedTest, HostileInheritanceReadsWholeOrStopsWithAWarning)
{
    const std::string hundredProperties = lines(100, [](const std::string& n) { return " p" + n + " = " + n + "\n"; });
    const struct
    {
        const char* what;
        std::string text;
        const char* probe;
        size_t probeProperties;
        const char* warning;
    } cases[] = {
        {"a namespace inheriting itself, ten thousand times",
         lines(10000, [](const std::string& n) { return "s s" + n + " : s" + n + " {\n v = " + n + "\n}\n"; }), "s9999",
         1, "in a cycle"},
        {"ten thousand namespaces in pairs naming each other",
         lines(10000,
               [](const std::string& n) { return "a x" + n + " : y" + n + " {\n}\nb y" + n + " : x" + n + " {\n}\n"; }),
         "x0", 0, "in a cycle"},
        {"a chain of two thousand links, each inheriting the one before",
         "k k0 {\n v0 = 0\n}\n" + lines(1999,
                                        [](const std::string& n)
                                        {
                                            const std::string next = std::to_string(std::stoi(n) + 1);
                                            return "k k" + next + " : k" + n + " {\n v" + next + " = 1\n}\n";
                                        }),
         "k1999", 2000, ""},
        {"a chain of ten thousand links, each inheriting the one after",
         lines(10000,
               [](const std::string& n) { return "k k" + n + " : k" + std::to_string(std::stoi(n) + 1) + " {\n}\n"; }),
         "k9999", 0, "Inheritance chain too long"},
        {"ten thousand namespaces inheriting one of a hundred properties",
         "base b {\n" + hundredProperties + "}\n" +
             lines(10000, [](const std::string& n) { return "d d" + n + " : b {\n own = " + n + "\n}\n"; }),
         "d9999", 101, ""},
        {"ten thousand namespaces inheriting the last namespace of the file",
         lines(10000, [](const std::string& n) { return "d d" + n + " : b {\n}\n"; }) + "base b {\n" +
             hundredProperties + "}\n",
         "d9999", 100, ""},
        {"ten thousand namespaces naming parents that are not there",
         lines(10000, [](const std::string& n) { return "d d" + n + " : missing" + n + " {\n v = 1\n}\n"; }), "d9999",
         1, ""},
        {"twenty thousand namespaces inheriting one of a thousand properties",
         "base b {\n" + lines(1000, [](const std::string& n) { return " p" + n + " = " + n + "\n"; }) + "}\n" +
             lines(20000, [](const std::string& n) { return "d d" + n + " : b {\n}\n"; }),
         "b", 1000, "Inheritance copies or visits too many namespaces"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearWarnings();
        std::string error;
        std::unique_ptr<Properties> root = parseText(c.text, &error);
        ASSERT_TRUE(root) << error;
        if (*c.warning)
            EXPECT_NE(warnings().find(c.warning), std::string::npos) << warnings().substr(0, 200);
        else
            EXPECT_EQ(warnings(), "");
        Properties* probe = root->getNamespace(c.probe);
        ASSERT_TRUE(probe);
        size_t properties = 0;
        while (probe->getNextProperty())
            ++properties;
        EXPECT_EQ(properties, c.probeProperties);
        // What a tree may grow to is bounded, whatever its file asks for.
        EXPECT_LT(countEntries(root.get()), size_t(5) << 20);
    }
}

TEST_F(PropertiesMalformedTest, ThousandsOfVariablesResolveToTheNearestDefinition)
{
    // Each definition and each reference looked through every variable before it: a file of
    // twenty thousand took half a minute to read.
    const int count = 5000;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "${v" + std::to_string(i) + "} = " + std::to_string(i) + "\n";
    text += "${v7} = again\nlast = ${v" + std::to_string(count - 1) + "}\nseventh = ${v7}\n";
    text += "inner {\n  ${v8} = inner\n  ${local} = here\n  eighth = ${v8}\n  ninth = ${v9}\n  own = ${local}\n"
            "  missing = ${none}\n}\n";
    std::string error;
    std::unique_ptr<Properties> root = parseText(text, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_STREQ(root->getString("last"), std::to_string(count - 1).c_str());
    EXPECT_STREQ(root->getString("seventh"), "again");
    // A nested definition of a name an outer namespace defines sets the outer one.
    EXPECT_STREQ(root->getVariable("v8"), "inner");
    EXPECT_STREQ(root->getVariable("v10"), "10");
    EXPECT_EQ(root->getVariable("local"), nullptr);

    Properties* inner = root->getNamespace("inner", true);
    ASSERT_TRUE(inner);
    EXPECT_STREQ(inner->getString("eighth"), "inner");
    EXPECT_STREQ(inner->getString("ninth"), "9");
    EXPECT_STREQ(inner->getString("own"), "here");
    EXPECT_STREQ(inner->getString("missing", "default"), "default");

    // Set from inside, the outer definition changes; a new name is defined where it is set.
    inner->setVariable("v9", "changed");
    inner->setVariable("fresh", "here");
    EXPECT_STREQ(root->getVariable("v9"), "changed");
    EXPECT_STREQ(inner->getString("ninth"), "changed");
    EXPECT_STREQ(inner->getVariable("fresh"), "here");
    EXPECT_EQ(root->getVariable("fresh"), nullptr);
}

TEST_F(PropertiesMalformedTest, DeeplyNestedNamespacesEachInheritFromTheirOwnBase)
{
    // A hundred resolutions under way at once, one inside the other: every copy asked each of
    // them for all its ancestors, which cost the product of depth and unfinished namespaces.
    const int depth = 100;
    std::string text;
    for (int level = 0; level < depth; ++level)
        text += "base b" + std::to_string(level) + " {\n  from" + std::to_string(level) + " = base\n}\nlevel l" +
                std::to_string(level) + " : b" + std::to_string(level) + " {\n  own = " + std::to_string(level) + "\n";
    for (int level = 0; level < depth; ++level)
        text += "}\n";
    std::string error;
    std::unique_ptr<Properties> root = parseText(text, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(warnings(), "");
    for (int level : {0, 1, depth / 2, depth - 1})
    {
        SCOPED_TRACE(level);
        Properties* space = root->getNamespace(("l" + std::to_string(level)).c_str());
        ASSERT_TRUE(space);
        EXPECT_STREQ(space->getString(("from" + std::to_string(level)).c_str()), "base");
        EXPECT_STREQ(space->getString("own"), std::to_string(level).c_str());
    }
}

TEST_F(PropertiesMalformedTest, WhatIsNotABoundedRegularFileIsRefusedUnread)
{
    tessera::test::writeHostileFiles(folder(), ".properties", FileSystem::MAX_TEXT_FILE_SIZE);
    const struct
    {
        const char* path;
        const char* reason;
    } cases[] = {
        {"missing.properties", nullptr},
        {"folder.properties", "it is a folder, a device or a pipe, not a file"},
        {"zero.properties", "it is a folder, a device or a pipe, not a file"},
        {"pipe.properties", "it is a folder, a device or a pipe, not a file"},
        {"large.properties", "it holds 16777217 bytes, more than this kind of file may have"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        clearWarnings();
        EXPECT_EQ(std::unique_ptr<Properties>(Properties::create(c.path)), nullptr);
        EXPECT_NE(warnings().find(std::string("tessera::Properties::create -- Failed to open file '") + c.path + "'."),
                  std::string::npos)
            << warnings();
        if (c.reason)
        {
            EXPECT_NE(warnings().find(c.reason), std::string::npos) << warnings();
        }
    }
}

TEST_F(PropertiesMalformedTest, LongLinesAreReadInPieces)
{
    std::string value(3000, 'v');
    std::string error;
    std::unique_ptr<Properties> root = parseText("key = " + value + "\nafter = 1\n", &error);
    ASSERT_TRUE(root) << error;
    // 2047 characters make the first piece; the rest is a line of its own, a bare name.
    EXPECT_EQ(std::string(root->getString("key")), value.substr(0, 2047 - 6));
    EXPECT_TRUE(root->exists(value.substr(0, 3000 - (2047 - 6)).c_str()));
    EXPECT_STREQ(root->getString("after"), "1");

    std::unique_ptr<Properties> huge = parseText(std::string(1 << 20, 'x'), &error);
    ASSERT_TRUE(huge) << error;
    EXPECT_EQ(std::string(huge->getNextProperty()).size(), 2047u);
}

TEST_F(PropertiesMalformedTest, BinaryNoiseEitherParsesOrFailsCleanly)
{
    std::mt19937 random(7);
    int parsed = 0;
    for (int round = 0; round < 200; ++round)
    {
        std::string text(random() % 4096, '\0');
        for (char& c : text)
            c = static_cast<char>(random() % 4 == 0 ? "{}=:\n#$/*"[random() % 10] : random());
        std::string error;
        std::unique_ptr<Properties> root = parseText(text, &error);
        EXPECT_TRUE(root || !error.empty());
        parsed += root != nullptr;
        if (root)
        {
            std::unique_ptr<Properties> copy(root->cloneNamespace());
            while (const char* name = copy->getNextProperty())
                copy->getType(name);
        }
    }
    EXPECT_GT(parsed, 0);
}

TEST_F(PropertiesMalformedTest, NulBytesEndTheTextOfTheirLine)
{
    std::string error;
    std::unique_ptr<Properties> root = parseText(std::string("a = 1\0hidden = 2\nb = 3\n", 23), &error);
    ASSERT_TRUE(root) << error;
    EXPECT_STREQ(root->getString("a"), "1");
    EXPECT_FALSE(root->exists("hidden"));
    EXPECT_STREQ(root->getString("b"), "3");

    EXPECT_FALSE(parseText(std::string("\0\0\0", 3), &error));
    EXPECT_EQ(error, "Error parsing properties file: failed to determine a valid token for line ''.");
}

} // namespace
