/*
 * Tests the Properties reader by writing text into a temporary folder, loading it with
 * Properties::create (directly or through the fixture's parse helper) and checking the tree that
 * comes back. Most checks flatten a tree with dump into one string and compare it with an expected
 * string. Together the tests pin down the file syntax, URL namespace selection, inheritance and
 * merging, variable scope, how long copies and clones stay valid, the cursors, and the typed
 * getters. They also cover which failures are fatal, which are only warnings and which are
 * refusals under a load. The fixture keeps the last parsed tree in _parsed, so raw pointers into
 * it stay valid only until the next parse or reset.
 */
#include "FileSystemTestFiles.h"

#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/LoadError.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using tessera::Matrix;
using tessera::Properties;
using tessera::Quaternion;
using tessera::Vector2;
using tessera::Vector3;
using tessera::Vector4;

namespace
{

/** The tree in one line: name id : parent { property=value; ... child { ... } }. */
std::string dump(Properties* space)
{
    // The namespace name always leads the text; the root's name is empty, so a whole file dumps as
    // "{...}". The id and parent id are added only when their first character is not the
    // terminator.
    std::string text = space->getNamespace();
    if (*space->getId())
        text += std::string(" ") + space->getId();
    if (*space->getParentId())
        text += std::string(" : ") + space->getParentId();
    text += "{";
    // The walk starts from a rewind so that a cursor moved earlier by the test cannot hide entries
    // from the dump.
    space->rewind();
    while (const char* name = space->getNextProperty())
    {
        // getString with no name reads the property the cursor stands on. A null value, such as an
        // undefined variable, is printed as <absent> so it differs from an empty value.
        const char* value = space->getString();
        text += std::string(name) + "=" + (value ? value : "<absent>") + ";";
    }
    // All properties are listed before any child namespace, whatever their order in the file. That
    // is why "material m {...} after = 2" dumps as "{after=2;material m{c=1;}}".
    while (Properties* child = space->getNextNamespace())
        text += dump(child);
    // Rewinding again leaves both cursors at the start, so a caller that walks after a dump sees
    // every entry.
    space->rewind();
    return text + "}";
}

// Inherits write, warnings, clearWarnings and parseRefusing from TempFolderTest, which the tests
// use to create files and read reported messages.
class PropertiesTest : public tessera::test::TempFolderTest
{
protected:
    /** Parses text as a whole file; the result is owned by the test. */
    Properties* parse(const std::string& text, const std::string& url = "test.properties")
    {
        // Only the part of the URL before its first '#' is written as the file. Properties::create
        // is then given the whole URL, so a namespace path after the hash still selects inside the
        // written text.
        write(url.substr(0, url.find('#')), text);
        // Resetting deletes the tree from the previous parse. Any pointer a test kept from that
        // earlier call is invalid from here on.
        _parsed.reset(Properties::create(url.c_str()));
        return _parsed.get();
    }

    // Owns the most recent parsed tree. Tests call reset on it to check that copies and clones
    // outlive their source.
    std::unique_ptr<Properties> _parsed;
};

TEST_F(PropertiesTest, ReadsEverySyntaxIntoTheExpectedTree)
{
    // Each case pairs a file text with its expected dump. A few cases show edge rules. After "a
    // {}", the next line is read whole, so "}b" becomes a property name. A parent id absorbs a
    // closing brace on the same line, giving "c}". A "${v} = 3" line defines a variable rather
    // than a property. Only a value that is exactly "${v}" is substituted, while "a${v}" stays
    // literal. A stray '}' at the top level ends reading, so later lines are dropped.
    const struct
    {
        const char* what;
        const char* text;
        const char* tree;
    } cases[] = {
        {"properties, trimmed, '=' kept in values", "a = 1\n  b=two words  \nc = x = y\nd =\n",
         "{a=1;b=two words;c=x = y;d=;}"},
        {"repeated names are all kept", "a = 1\na = 2\n", "{a=1;a=2;}"},
        {"line comments", "// a = 1\nb = 2 // not a comment\n", "{b=2 // not a comment;}"},
        {"block comment ends on a line ending with */", "/* start\na = 1\nstill */\nb = 2\n", "{b=2;}"},
        {"block comment ends on a line beginning with */", "/*\na = 1\n*/ a = 5\nb = 2\n", "{b=2;}"},
        {"a one-line block comment lasts until a later end", "/* one line */\na = 1\n*/\nb = 2\n", "{b=2;}"},
        {"namespace with id and parent, brace on the line", "node car : vehicle {\n  speed = 3\n}\n",
         "{node car : vehicle{speed=3;}}"},
        {"brace on the next line", "material m\n{\n    c = 1\n}\nafter = 2\n", "{after=2;material m{c=1;}}"},
        {"brace alone then content on the same line", "pass\n{ depth = true\n}\n", "{pass{depth=true;}}"},
        {"empty one-line block, then the next line whole", "a {}\n}b = 1\nc = 2\n", "{}b=1;c=2;a{}}"},
        {"empty one-line block with an id", "a x : y { }\nc = 2\n", "{c=2;a x : y{}}"},
        {"a parent id running into the closing brace", "a{b:c}\nafter = 1\n", "{after=1;a b : c}{}}"},
        {"bare name followed by an ordinary line", "flag\nb = 1\n", "{flag=;b=1;}"},
        {"bare name with a value", "name some text : more\n", "{name=some text;}"},
        {"a colon without an id names the parent", "n : p {\n}\n", "{n : p{}}"},
        {"an id ends at the brace", "n{\n}\nm i{\n}\n", "{n{}m i{}}"},
        {"last line without a line end", "a = 1\nlast", "{a=1;last=;}"},
        {"last property without a line end", "a = 1", "{a=1;}"},
        {"windows line ends", "n i\r\n{\r\n  a = 1\r\n}\r\n", "{n i{a=1;}}"},
        {"nested namespaces in file order", "a {\n b 1 {\n c {\n }\n }\n b 2 {\n }\n}\nd {\n}\n",
         "{a{b 1{c{}}b 2{}}d{}}"},
        {"variables set no property and substitute whole values", "${v} = 3\nx = ${v}\ny = a${v}\n", "{x=3;y=a${v};}"},
        {"an undefined variable reads as absent", "x = ${nothing}\n", "{x=<absent>;}"},
        {"a stray closing brace ends the file", "a = 1\n}\nb = 2\n", "{a=1;}"},
        {"empty file", "", "{}"},
    };
    // Each iteration's parse replaces the previous tree, so every case starts from a fresh root.
    for (const auto& c : cases)
    {
        Properties* root = parse(c.text);
        // ASSERT stops the whole loop at the first case that fails to load, since dump would
        // dereference null.
        ASSERT_NE(root, nullptr) << c.what;
        EXPECT_EQ(dump(root), c.tree) << c.what;
    }
}

TEST_F(PropertiesTest, VariablesAreSeenFromNestedNamespacesAndSetWhereDefined)
{
    // color is defined at the root and size inside outer, so inner sees both through its enclosing
    // namespaces.
    Properties* root =
        parse("${color} = red\nouter {\n  ${size} = 2\n  inner {\n    c = ${color}\n    s = ${size}\n  }\n}\n");
    // The true argument searches by namespace name. outer and inner have no ids, so an id search
    // would not find them.
    Properties* outer = root->getNamespace("outer", true);
    Properties* inner = root->getNamespace("inner", true);
    ASSERT_TRUE(outer && inner);
    EXPECT_STREQ(inner->getString("c"), "red");
    EXPECT_STREQ(inner->getString("s"), "2");
    // A name written in variable syntax reads the variable visible from inner. The root asks for
    // size and gets the default, because size lives one level below the root.
    EXPECT_STREQ(inner->getString("${color}"), "red");
    EXPECT_STREQ(root->getString("${size}", "none"), "none");

    // Setting a variable that an enclosing namespace already defines changes that definition, so
    // outer sees 5 as well.
    inner->setVariable("size", "5");
    EXPECT_STREQ(outer->getVariable("size"), "5");
    EXPECT_STREQ(inner->getVariable("size"), "5");
    // A variable that no enclosing namespace has is created in inner itself; a null value reads
    // back as "". outer cannot see it and returns its default.
    inner->setVariable("fresh", nullptr);
    EXPECT_STREQ(inner->getVariable("fresh"), "");
    EXPECT_EQ(outer->getVariable("fresh", "default"), std::string("default"));
    EXPECT_EQ(inner->getVariable(nullptr, "default"), std::string("default"));
}

TEST_F(PropertiesTest, UrlSelectsNamespacesByIdNotByName)
{
    // There are three material namespaces with ids a, none and b, plus a top-level namespace named
    // b with no id. This lets the URLs below tell id lookup apart from name lookup.
    const char* text = "material a\n{\n  which = first\n}\nmaterial\n{\n  which = no id\n}\n"
                       "material b\n{\n  technique t1 { }\n  technique t2\n  {\n    pass p\n    {\n      which = deep\n"
                       "    }\n  }\n}\nb\n{\n  which = named b\n}\n";
    // The file sits in a subfolder so that getDirectoryPath has a non-empty folder to report.
    write("scene/materials.material", text);

    const struct
    {
        const char* url;
        const char* which;
    } cases[] = {
        {"scene/materials.material#a", "first"},
        {"scene/materials.material#b/t2/p", "deep"},
        {"scene/materials.material#", nullptr},
    };
    // A fragment is a slash-separated path of ids, each step one level deeper. "b/t2/p" walks
    // material b, then technique t2, then pass p. An empty fragment gives the file's root, which
    // has no "which" property.
    for (const auto& c : cases)
    {
        std::unique_ptr<Properties> selected(Properties::create(c.url));
        ASSERT_TRUE(selected) << c.url;
        // Asking first with a nullptr default turns an absent property into "", which a
        // std::string can compare.
        EXPECT_EQ(selected->getString("which", nullptr) ? std::string(selected->getString("which")) : "",
                  c.which ? c.which : "")
            << c.url;
        // Every selection, root or nested, reports the file's folder with a trailing slash.
        EXPECT_EQ(selected->getDirectoryPath(), "scene/") << c.url;
    }

    // Each of these URLs fails. "material" is a name, not an id. t2 is not at the top level. "b/p"
    // skips the t2 level. a has no child x.
    for (const char* url : {"scene/materials.material#material", "scene/materials.material#t2",
                            "scene/materials.material#b/p", "scene/materials.material#a/x"})
    {
        // Clearing first ties the found messages to this URL alone, not to an earlier iteration.
        clearWarnings();
        EXPECT_EQ(Properties::create(url), nullptr) << url;
        EXPECT_NE(
            warnings().find("tessera::getPropertiesFromNamespacePath -- Failed to load properties object from url."),
            std::string::npos);
        EXPECT_NE(warnings().find(std::string("tessera::Properties::create -- Failed to load properties from url '") +
                                  url + "'."),
                  std::string::npos);
    }
}

TEST_F(PropertiesTest, MissingFileWarnsAndGivesNull)
{
    EXPECT_EQ(Properties::create("nowhere.properties#x"), nullptr);
    // The warning names only the file part, without the "#x" fragment.
    EXPECT_NE(warnings().find("tessera::Properties::create -- Failed to open file 'nowhere.properties'."),
              std::string::npos);
}

// Only the last '#' splits the URL, so "a#b.scene#x/y" gives file "a#b.scene" and path {x, y}.
// Slashes split the path with empty segments kept: "x//y/" gives x, "", y, "". A bare trailing '#'
// gives an empty path.
TEST_F(PropertiesTest, SplitsUrlsAtTheLastHash)
{
    const struct
    {
        const char* url;
        const char* file;
        std::vector<std::string> path;
    } cases[] = {
        {"a.scene", "a.scene", {}},
        {"a#b.scene#x/y", "a#b.scene", {"x", "y"}},
        {"a.scene#x//y/", "a.scene", {"x", "", "y", ""}},
        {"a.scene#", "a.scene", {}},
    };
    for (const auto& c : cases)
    {
        std::string file;
        std::vector<std::string> path;
        Properties::splitNamespacePath(c.url, &file, &path);
        EXPECT_EQ(file, c.file) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

TEST_F(PropertiesTest, InheritedNamespacesOverridePropertiesAndMergeChildren)
{
    // derived comes before base in the file, so the parent is found even though it appears later.
    Properties* root = parse("material derived : base\n{\n  size = 2\n  technique t\n  {\n    pass p\n    {\n"
                             "      shader = b\n    }\n  }\n  extra e { }\n}\n"
                             "material base\n{\n  color = red\n  size = 1\n  technique t\n  {\n    pass p\n    {\n"
                             "      shader = a\n      depth = true\n    }\n  }\n  technique other\n  {\n  }\n}\n");
    // Base properties come first in base order, and derived's size=2 replaces base's size in
    // place. technique t merges down to pass p, where shader=b overrides a and depth stays. Base's
    // technique other comes before derived's own extra e.
    EXPECT_EQ(dump(root->getNamespace("derived")),
              "material derived : base{color=red;size=2;technique t{pass p{shader=b;depth=true;}}"
              "technique other{}extra e{}}");
    // Inheriting leaves the parent unchanged.
    EXPECT_EQ(dump(root->getNamespace("base")),
              "material base{color=red;size=1;technique t{pass p{shader=a;depth=true;}}technique other{}}");
}

TEST_F(PropertiesTest, MergeOverridesTheFirstPropertyOfANameAndEveryNamespaceOfANameAndId)
{
    // The target has two a's, two pass p namespaces and one pass with no id. The source repeats b
    // and pass q to show how additions interact with later overrides.
    Properties* root = parse("target t {\n a = 1\n a = 2\n pass p {\n }\n pass p {\n k = 0\n }\n pass {\n }\n}\n"
                             "over o {\n a = 3\n b = 4\n b = 5\n pass p {\n x = 1\n }\n pass q {\n }\n"
                             " pass q {\n y = 2\n }\n pass {\n z = 3\n }\n}\n");
    Properties* target = root->getNamespace("t");
    ASSERT_TRUE(target);
    // a=3 replaces only the first a, so a=2 stays. b=4 is appended and b=5 then overrides that
    // appended b. x=1 goes into both pass p namespaces. z=3 goes into the pass with no id. The
    // empty pass q is added and y=2 merges into it.
    target->mergeFrom(root->getNamespace("o"));
    // A name or namespace the target lacks is added once; a later override of it finds the addition.
    EXPECT_EQ(dump(target), "target t{a=3;a=2;b=5;pass p{x=1;}pass p{k=0;x=1;}pass{z=3;}pass q{y=2;}}");
}

TEST_F(PropertiesTest, InheritanceChainsResolveParentsFirstAndStayInsideTheirScope)
{
    // The top-level chain is x : y : z. Inside outer, child names a parent z that only exists
    // outside outer, and sibling names w, which is its neighbour.
    Properties* root = parse("a x : y {\n a = 1\n}\n"
                             "b y : z {\n b = 2\n}\n"
                             "c z {\n c = 3\n}\n"
                             "outer {\n  child : z {\n  }\n  inner w {\n    d = 4\n  }\n  sibling : w {\n  }\n}\n");
    // Resolution runs from the farthest ancestor: z's c comes first, then y's b, then x's own a.
    EXPECT_EQ(dump(root->getNamespace("x")), "a x : y{c=3;b=2;a=1;}");
    EXPECT_EQ(dump(root->getNamespace("y")), "b y : z{c=3;b=2;}");
    // Nested parent ids are looked up only inside the enclosing namespace.
    Properties* outer = root->getNamespace("outer", true);
    ASSERT_TRUE(outer);
    // child stays empty because the top-level z is out of its scope. sibling takes d=4 from inner
    // w beside it.
    EXPECT_EQ(dump(outer), "outer{child : z{}inner w{d=4;}sibling : w{d=4;}}");
}

// Copies carry no variables, and an inheriting namespace's own namespaces come back as copies:
// they lose theirs, while the inheriting namespace keeps its own.
TEST_F(PropertiesTest, VariablesBelowAnInheritingNamespaceDoNotSurviveItsInheritance)
{
    Properties* root = parse("${top} = t\nbase b {\n  x = 1\n}\n"
                             "derived d : b {\n  ${mine} = m\n  a = ${mine}\n  part {\n    ${inner} = i\n"
                             "    b = ${inner}\n    c = ${mine}\n    d = ${top}\n  }\n}\n"
                             "plain p {\n  part {\n    ${inner} = i\n    b = ${inner}\n  }\n}\n");
    // derived keeps its own variable, so a and c read m, and the root's top still reaches part as
    // t. part comes back as a copy without its ${inner}, so b reads absent.
    EXPECT_EQ(dump(root->getNamespace("d")), "derived d : b{x=1;a=m;part{b=<absent>;c=m;d=t;}}");
    // The same part under a namespace that inherits nothing keeps its variable.
    EXPECT_EQ(dump(root->getNamespace("p")), "plain p{part{b=i;}}");
}

// A parent id names the first namespace of that id in the tree as inheritance has left it so far
// (here a copy an earlier namespace took and merged its own entries into), whether the parents
// are searched for or, in a file of many namespaces, looked up in an index.
TEST_F(PropertiesTest, ParentIdsNameTheFirstNamespaceOfTheTreeAsItStands)
{
    // With 2000 filler namespaces the parent lookup takes the index path, and with none it takes
    // the search path. Both must give the same tree.
    for (int filler : {0, 2000})
    {
        SCOPED_TRACE(filler);
        std::string text;
        for (int i = 0; i < filler; ++i)
            text += "filler f" + std::to_string(i) + " {\n}\n";
        // Each asker names a filler in reverse order, so lookups hit the whole range of the index.
        for (int i = 0; i < filler; ++i)
            text += "asker a" + std::to_string(i) + " : f" + std::to_string(filler - 1 - i) + " {\n}\n";
        // e1 is resolved before d, when the first x in the tree is still d's own inner x. e2 comes
        // after d has replaced that with the parent's copy merged with its own.
        text += "first e1 : x {\n}\n"
                "derived d : p {\n  inner x {\n    own = d\n  }\n}\n"
                "parent p {\n  inner x {\n    base = p\n  }\n}\n"
                "second e2 : x {\n}\n";
        Properties* root = parse(text);
        ASSERT_TRUE(root);
        // No warnings means every asker and every e namespace found its parent.
        EXPECT_EQ(warnings(), "");
        // Before the derived namespace was resolved, its own namespace came first...
        EXPECT_EQ(dump(root->getNamespace("e1")), "first e1 : x{own=d;}");
        // ...then the copy of the parent's that it merged it into.
        EXPECT_EQ(dump(root->getNamespace("d")), "derived d : p{inner x{base=p;own=d;}}");
        EXPECT_EQ(dump(root->getNamespace("e2")), "second e2 : x{base=p;own=d;}");
    }
}

/**
 * Levels nested one in the other, each inheriting a base beside it that holds properties and a
 * namespace of its own; the bases come before their level or after it.
 */
std::string nestedLevels(int levels, bool basesAfter)
{
    // Builds base b<n>, which holds from<n>, a shared value and a child part q<n> with deep<n>.
    const auto base = [](const std::string& n)
    {
        return "base b" + n + " {\n  from" + n + " = " + n + "\n  shared = base" + n + "\n  part q" + n +
               " {\n    deep" + n + " = " + n + "\n  }\n}\n";
    };
    std::string text;
    for (int k = 0; k < levels; ++k)
    {
        const std::string n = std::to_string(k);
        // With bases first, base b<k> is emitted just before level l<k> opens, so it sits inside
        // level l<k-1> beside it.
        if (!basesAfter)
            text += base(n);
        // The level is opened but not closed here, so each next level nests inside it.
        text += "level l" + n + " : b" + n + " {\n  own" + n + " = " + n + "\n  shared = level" + n + "\n";
    }
    // Closing runs from the innermost level outwards. With bases after, b<k> follows the brace
    // that closes l<k>, which keeps it beside l<k> inside l<k-1>. For 2 levels with bases first,
    // the output is b0, then l0 : b0 { own0, shared, b1, l1 : b1 { own1, shared } }.
    for (int k = levels - 1; k >= 0; --k)
        text += "}\n" + (basesAfter ? base(std::to_string(k)) : std::string());
    return text;
}

/** Namespaces each inheriting the one before it (or, reversed, the one after it). */
std::string chain(int links, bool reversed)
{
    std::string text;
    for (int k = 0; k < links; ++k)
    {
        // Without reversal, k<k> inherits k<k-1>, so for 3 links the chain is k0, k1 : k0, k2 :
        // k1. Reversed, each link inherits the next one and the last link has no parent.
        const int parent = reversed ? k + 1 : k - 1;
        text += "link k" + std::to_string(k);
        if (parent >= 0 && parent < links)
            text += " : k" + std::to_string(parent);
        text += " {\n  own" + std::to_string(k) + " = " + std::to_string(k) + "\n}\n";
    }
    return text;
}

// Every level of a deep nest takes all of its base, however many levels there are up to the
// nesting a file may have (the base's namespace is one deeper than the level).
TEST_F(PropertiesTest, EveryNestedInheritingLevelTakesAllOfItsBase)
{
    for (int levels : {128, 180, 250})
    {
        for (bool basesAfter : {false, true})
        {
            // The trace names the depth and layout, so a failure shows which of the six
            // combinations broke.
            SCOPED_TRACE(std::to_string(levels) + (basesAfter ? " levels, bases after" : " levels, bases first"));
            clearWarnings();
            Properties* root = parse(nestedLevels(levels, basesAfter));
            ASSERT_TRUE(root);
            EXPECT_EQ(warnings(), "");
            // The count of fully correct levels gives one comparison at the end instead of one
            // report per level.
            int whole = 0;
            for (int k = 0; k < levels; ++k)
            {
                const std::string n = std::to_string(k);
                Properties* level = root->getNamespace(("l" + n).c_str());
                ASSERT_TRUE(level);
                // false, false asks for the id q<n> among direct children only, so a same-id part
                // deeper down cannot stand in.
                Properties* part = level->getNamespace(("q" + n).c_str(), false, false);
                // shared must be the level's own value, proving the level's property overrode its
                // base's.
                whole += level->getString(("from" + n).c_str(), "") == n &&
                         level->getString("shared", "") == "level" + n &&
                         level->getString(("own" + n).c_str(), "") == n && part &&
                         part->getString(("deep" + n).c_str(), "") == n;
            }
            EXPECT_EQ(whole, levels);
        }
    }
}

TEST_F(PropertiesTest, EveryLinkOfALongChainTakesEveryLinkBeyondIt)
{
    for (int links : {128, 180, 250})
    {
        for (bool reversed : {false, true})
        {
            SCOPED_TRACE(std::to_string(links) + (reversed ? " links, each inheriting the next" : " links"));
            clearWarnings();
            Properties* root = parse(chain(links, reversed));
            ASSERT_TRUE(root);
            EXPECT_EQ(warnings(), "");
            // The end of the chain holds every link's own property, in the order inherited.
            const int last = reversed ? 0 : links - 1;
            // Without reversal the last link is the end of the chain. Reversed, k0 inherits all
            // the others.
            Properties* end = root->getNamespace(("k" + std::to_string(last)).c_str());
            ASSERT_TRUE(end);
            std::string expected, names;
            // For 3 links, the expected order is own0;own1;own2;. Reversed, it is own2;own1;own0;,
            // since the farthest ancestor's property comes first.
            for (int i = 0; i < links; ++i)
                expected += "own" + std::to_string(reversed ? links - 1 - i : i) + ";";
            while (const char* name = end->getNextProperty())
                names += std::string(name) + ";";
            EXPECT_EQ(names, expected);
        }
    }
}

TEST_F(PropertiesTest, CopiesOwnTheirChildrenAndCarryNoVariables)
{
    // top is defined at the root and mine inside holder. The child c reads one through each scope.
    Properties* root = parse("${top} = t\nholder h\n{\n  ${mine} = m\n  child c\n  {\n    value = ${mine}\n"
                             "    other = ${top}\n  }\n}\n");
    Properties* holder = root->getNamespace("h");
    ASSERT_TRUE(holder);

    // The copy constructor gives separate children whose parent is the copy, while the copy itself
    // keeps holder's parent.
    Properties copy(*holder);
    Properties* copiedChild = copy.getNamespace("c");
    ASSERT_TRUE(copiedChild);
    EXPECT_NE(copiedChild, holder->getNamespace("c"));
    // The copy keeps its source's parent, so the file's outer variables still apply...
    EXPECT_STREQ(copiedChild->getString("other"), "t");
    // ...but the child's parent is the copy, which has no variables of its own.
    EXPECT_EQ(copiedChild->getString("value"), nullptr);

    // cloneNamespace keeps no link to the file's root, so neither variable resolves in the clone.
    std::unique_ptr<Properties> clone(holder->cloneNamespace());
    Properties* clonedChild = clone->getNamespace("c");
    ASSERT_TRUE(clonedChild);
    EXPECT_EQ(clonedChild->getString("other"), nullptr);
    EXPECT_EQ(clonedChild->getString("value"), nullptr);
    EXPECT_EQ(dump(clone.get()), "holder h{child c{value=<absent>;other=<absent>;}}");

    // Both stay valid once the source tree is gone.
    _parsed.reset();
    // copiedChild has to hold its own name text, because the tree it was copied from has just been
    // deleted.
    EXPECT_STREQ(copiedChild->getNamespace(), "child");
    EXPECT_EQ(dump(clone.get()), "holder h{child c{value=<absent>;other=<absent>;}}");
}

// Names and values point into their file's text: every copy, clone and merge must keep what it
// points into, whatever is deleted first.
TEST_F(PropertiesTest, CopiesClonesAndMergesOutliveTheTreesTheyCameFrom)
{
    // item i inherits base b's property and part, owns a long value, and refers to a root
    // variable.
    const std::string text = "${v} = variable value\nbase b\n{\n  colour = red\n  part p\n  {\n    size = 3\n  }\n}\n"
                             "item i : b\n{\n  own = a value long enough to need its own storage\n  ref = ${v}\n}\n";
    const std::string expected = "item i : b{colour=red;own=a value long enough to need its own storage;ref=<absent>;"
                                 "part p{size=3;}}";
    Properties* root = parse(text);
    ASSERT_TRUE(root);
    // Three independent ways to take item i: a clone, a copy, and a fresh load by URL.
    std::unique_ptr<Properties> clone(root->getNamespace("i")->cloneNamespace());
    std::unique_ptr<Properties> copy(new Properties(*root->getNamespace("i")));
    std::unique_ptr<Properties> fromUrl(Properties::create("test.properties#i"));
    ASSERT_TRUE(fromUrl);

    // A namespace of another file merged into one of this file, and inherited from there.
    std::unique_ptr<Properties> other(Properties::create(
        write("other.properties", "item i\n{\n  extra = from the other file\n  sub s\n  {\n    deep = 1\n  }\n}\n")
            .c_str()));
    ASSERT_TRUE(other);
    std::unique_ptr<Properties> target(
        Properties::create(write("target.properties", "holder h\n{\n}\nuser u : h\n{\n}\n").c_str()));
    ASSERT_TRUE(target);
    // Content from a namespace of another file is merged into h and a property is set on it.
    // applyInheritance then lets u : h take the result.
    target->getNamespace("h")->mergeFrom(other->getNamespace("i"));
    target->getNamespace("h")->setString("set", "through the API");
    target->applyInheritance();
    // The other file's tree is deleted before anything reads target, so target must hold its own
    // copies of the merged text.
    other.reset();

    _parsed.reset();
    EXPECT_EQ(dump(clone.get()), expected);
    EXPECT_EQ(dump(fromUrl.get()), expected);
    EXPECT_STREQ(copy->getString("own"), "a value long enough to need its own storage");
    EXPECT_STREQ(copy->getNamespace("p")->getString("size"), "3");
    EXPECT_EQ(dump(target->getNamespace("u")),
              "user u : h{extra=from the other file;set=through the API;sub s{deep=1;}}");

    // A change to a copy stays in the copy.
    clone->setString("colour", "blue");
    // Changing colour in the clone leaves the URL-loaded copy untouched.
    EXPECT_STREQ(clone->getString("colour"), "blue");
    EXPECT_STREQ(fromUrl->getString("colour"), "red");
    // A clone of a clone must survive the deletion of the clone it came from.
    std::unique_ptr<Properties> cloneOfClone(clone->cloneNamespace());
    clone.reset();
    EXPECT_STREQ(cloneOfClone->getString("colour"), "blue");
}

TEST_F(PropertiesTest, CursorsWalkThenReportTheEndThenStartOver)
{
    Properties* root = parse("a = 1\nb = 2\nn1 {\n}\nn2 {\n}\n");
    // After b, the cursor reports the end once with nullptr, then starts over at a.
    const char* expected[] = {"a", "b", nullptr, "a"};
    for (const char* name : expected)
    {
        const char* next = root->getNextProperty();
        EXPECT_EQ(next ? std::string(next) : "<end>", name ? name : "<end>");
    }
    EXPECT_STREQ(root->getNextNamespace()->getNamespace(), "n1");
    EXPECT_STREQ(root->getNextNamespace()->getNamespace(), "n2");
    EXPECT_EQ(root->getNextNamespace(), nullptr);
    // As with properties, a namespace cursor past its end starts again from the first namespace.
    EXPECT_STREQ(root->getNextNamespace()->getNamespace(), "n1");

    // A default-constructed Properties has no entries and an empty namespace name, and its cursors
    // report the end every time.
    Properties empty;
    EXPECT_EQ(empty.getNextProperty(), nullptr);
    EXPECT_EQ(empty.getNextProperty(), nullptr);
    EXPECT_EQ(empty.getNextNamespace(), nullptr);
    EXPECT_STREQ(empty.getNamespace(), "");
}

TEST_F(PropertiesTest, FindsNamespacesDepthFirstByIdOrName)
{
    // id two appears twice: nested inside a, and on the top-level b.
    Properties* root = parse("a one {\n  deep two {\n  }\n}\nb two {\n}\nc three {\n}\n");
    // The default search is by id and goes depth first, so the nested deep two is found before b
    // two.
    EXPECT_STREQ(root->getNamespace("two")->getNamespace(), "deep");
    // Limiting the search to direct children skips the nested match and finds b.
    EXPECT_STREQ(root->getNamespace("two", false, false)->getNamespace(), "b");
    EXPECT_STREQ(root->getNamespace("deep", true)->getId(), "two");
    // deep is a name, but it is not a direct child of the root, so the direct-only name search
    // finds nothing.
    EXPECT_EQ(root->getNamespace("deep", true, false), nullptr);
    EXPECT_EQ(root->getNamespace("missing"), nullptr);
    EXPECT_EQ(root->getNamespace(nullptr), nullptr);
}

TEST_F(PropertiesTest, SetStringReplacesAppendsOrWritesTheCurrentProperty)
{
    Properties* root = parse("a = 1\nb = 2\n");
    // With a null name, setString writes to the property under the cursor, and it fails while no
    // property has been reached.
    EXPECT_FALSE(root->setString(nullptr, "x")) << "no current property yet";
    EXPECT_TRUE(root->setString("a", "one"));
    // A new name is appended at the end; a null value is stored as an empty value.
    EXPECT_TRUE(root->setString("c", nullptr));
    root->getNextProperty();
    root->getNextProperty();
    // Two steps put the cursor on b, so the unnamed write changes b.
    EXPECT_TRUE(root->setString(nullptr, "two"));
    EXPECT_EQ(dump(root), "{a=one;b=two;c=;}");
    EXPECT_TRUE(root->exists("c"));
    EXPECT_FALSE(root->exists("d"));
    EXPECT_FALSE(root->exists(nullptr));
}

TEST_F(PropertiesTest, ReportsTheShapeOfEachValue)
{
    // One property is rewritten for each case, so getType sees each value in turn.
    Properties* root = parse("x = placeholder\n");
    const struct
    {
        const char* value;
        Properties::Type type;
    } cases[] = {
        {"12", Properties::NUMBER},
        {"-3.25", Properties::NUMBER},
        {"7.", Properties::NUMBER},
        {".5", Properties::STRING},
        {"+1", Properties::STRING},
        {"1e5", Properties::STRING},
        {"1.2.3", Properties::STRING},
        {"word", Properties::STRING},
        {"", Properties::STRING},
        {"-", Properties::STRING},
        {"1,2", Properties::VECTOR2},
        {"1,2,3", Properties::VECTOR3},
        {"a,b,c,d", Properties::VECTOR4},
        {"1,2,3,4,5", Properties::STRING},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", Properties::MATRIX},
    };
    for (const auto& c : cases)
    {
        // getType is decided by the text alone. Values with one, two or three commas count as
        // VECTOR2, VECTOR3 or VECTOR4 even when the parts are not numbers, as "a,b,c,d" shows.
        // Four commas give STRING and fifteen give MATRIX. NUMBER allows an optional leading minus
        // and a trailing dot, but not a leading dot, a plus sign or an exponent.
        root->setString("x", c.value);
        EXPECT_EQ(root->getType("x"), c.type) << "'" << c.value << "'";
    }
    EXPECT_EQ(root->getType("absent"), Properties::NONE);
}

TEST_F(PropertiesTest, ReadsBooleansAndNumbers)
{
    Properties* root = parse("yes = true\nupper = TRUE\none = 1\nno = false\n"
                             "int = -42\nspaced =   17 apples\nfloat = 2.5e1\nlong = 9000000000\nundef = ${none}\n");
    const struct
    {
        const char* name;
        bool value;
    } bools[] = {{"yes", true}, {"upper", false}, {"one", false}, {"no", false}};
    for (const auto& b : bools)
        EXPECT_EQ(root->getBool(b.name, !b.value), b.value) << b.name;
    EXPECT_TRUE(root->getBool("absent", true));
    EXPECT_FALSE(root->getBool("absent"));

    EXPECT_EQ(root->getInt("int"), -42);
    // The number is read from the start of the value, so "17 apples" gives 17.
    EXPECT_EQ(root->getInt("spaced"), 17);
    EXPECT_EQ(root->getInt("absent"), 0);
    // An undefined variable gives a null value, which counts as absent and returns the default of
    // 0.
    EXPECT_EQ(root->getInt("undef"), 0);
    EXPECT_FLOAT_EQ(root->getFloat("float"), 25.0f);
    EXPECT_FLOAT_EQ(root->getFloat("int"), -42.0f);
    EXPECT_EQ(root->getFloat("absent"), 0.0f);
    // 9000000000 is beyond 32 bits, so reading it checks that getLong returns a wider type.
    EXPECT_EQ(root->getLong("long"), 9000000000L);
    EXPECT_EQ(root->getLong("absent"), 0);
}

TEST_F(PropertiesTest, UnreadableNumbersAreFatal)
{
    // Each value breaks a different getter. abc is not a number, the next three overflow int,
    // float and long, and 1,2,3 has too few parts for a matrix.
    Properties* root = parse("word = abc\nhuge = 99999999999\nvast = 1e999\nenormous = 99999999999999999999\n"
                             "short = 1,2,3\n");
    EXPECT_EXIT(root->getInt("word"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getInt -- Error attempting to parse property 'word' as an integer\\.");
    EXPECT_EXIT(root->getInt("huge"), ::testing::ExitedWithCode(255), "property 'huge' as an integer");
    EXPECT_EXIT(root->getFloat("word"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getFloat -- Error attempting to parse property 'word' as a float\\.");
    EXPECT_EXIT(root->getFloat("vast"), ::testing::ExitedWithCode(255), "property 'vast' as a float");
    EXPECT_EXIT(root->getLong("enormous"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getLong -- Error attempting to parse property 'enormous' as a long integer\\.");
    EXPECT_EXIT(root->getMatrix("short", nullptr), ::testing::ExitedWithCode(255),
                "tessera::Properties::getMatrix -- Error attempting to parse property 'short' as a matrix\\.");
    // Moving the cursor onto word lets getInt with no name read the current property, and it fails
    // in the same way.
    root->getNextProperty();
    EXPECT_EXIT(root->getInt(), ::testing::ExitedWithCode(255), "property 'word' as an integer");
}

// Under a load, the same values are the load's refusal: the reading goes on with the default
// answer, the load answers with the first refusal, and nothing ends the process.
TEST_F(PropertiesTest, UnreadableNumbersUnderALoadAreItsRefusal)
{
    // fine is read after each refusal to show that reading goes on normally inside the load.
    Properties* root = parse("word = abc\nhuge = 99999999999\nshort = 1,2,3\nfine = 7\n");
    struct Case
    {
        const char* what;
        std::function<bool()> read;
        const char* message;
    };
    Matrix matrix = Matrix::zero();
    const Case cases[] = {
        {"int", [&] { return root->getInt("word") == 0; }, "Error attempting to parse property 'word' as an integer."},
        {"int range", [&] { return root->getInt("huge") == 0; },
         "Error attempting to parse property 'huge' as an integer."},
        {"float", [&] { return root->getFloat("word") == 0.0f; },
         "Error attempting to parse property 'word' as a float."},
        {"long", [&] { return root->getLong("word") == 0; },
         "Error attempting to parse property 'word' as a long integer."},
        {"matrix", [&] { return !root->getMatrix("short", &matrix) && matrix.isIdentity(); },
         "Error attempting to parse property 'short' as a matrix."},
    };
    for (const Case& c : cases)
    {
        LoadError error;
        // Each read runs inside a load set up by parseRefusing. The lambda returns true, so the
        // false result comes only from the recorded refusal.
        const bool ok = parseRefusing(&error,
                                      [&](LoadError*)
                                      {
                                          EXPECT_TRUE(c.read()) << c.what;
                                          EXPECT_EQ(root->getInt("fine"), 7) << c.what;
                                          return true;
                                      });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(error.message, c.message) << c.what;
    }

    // The first refusal is the cause; an inner load keeps its own, and its outer load is clean.
    LoadError outerError;
    LoadError innerError;
    bool innerOk = true;
    const bool outerOk = parseRefusing(&outerError,
                                       [&](LoadError*)
                                       {
                                           // The inner load records getFloat's refusal and then
                                           // ignores the later getInt failure. The outer load sees
                                           // no refusal of its own and succeeds.
                                           innerOk = parseRefusing(&innerError,
                                                                   [&](LoadError*)
                                                                   {
                                                                       root->getFloat("word");
                                                                       root->getInt("huge");
                                                                       return true;
                                                                   });
                                           return true;
                                       });
    EXPECT_TRUE(outerOk);
    EXPECT_FALSE(innerOk);
    EXPECT_EQ(innerError.reporter, "tessera::Properties::getFloat");
    EXPECT_EQ(innerError.message, "Error attempting to parse property 'word' as a float.");

    // A load's own failure stands when nothing below it was refused.
    LoadError own;
    // With nothing refused below it, the load's own failure and message are what it reports.
    EXPECT_FALSE(parseRefusing(&own, [](LoadError* e) { return LoadError::fail(e, "tessera::Loader::read", "own"); }));
    EXPECT_EQ(own.message, "own");

    // With no load under way, the fatal report stands.
    EXPECT_EXIT(root->getInt("word"), ::testing::ExitedWithCode(255), "property 'word' as an integer");
}

TEST_F(PropertiesTest, ReadsMatricesInColumnMajorOrder)
{
    Properties* root = parse("m = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n");
    Matrix matrix = Matrix::zero();
    EXPECT_TRUE(root->getMatrix("m", &matrix));
    // The sixteen values fill m in text order, so m[i] is i+1. For example, m[4] is 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], float(i + 1));

    matrix = Matrix::zero();
    // An absent matrix returns false and resets the output to identity.
    EXPECT_FALSE(root->getMatrix("absent", &matrix));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], Matrix::identity().m[i]) << i;
}

TEST_F(PropertiesTest, ReadsVectorsAndRotations)
{
    // v2 has a space after its comma and v4 has text after its last number. bad has a space before
    // its comma.
    Properties* root = parse("v2 = 1.5, -2\nv3 = 1,2,3\nv4 = 1,2,3,4 trailing\nbad = 1 ,2\nrot = 0,0,1,90\n");
    Vector2 v2(9, 9);
    EXPECT_TRUE(root->getVector2("v2", &v2));
    EXPECT_EQ(v2, Vector2(1.5f, -2.0f));
    Vector3 v3;
    EXPECT_TRUE(root->getVector3("v3", &v3));
    EXPECT_EQ(v3, Vector3(1, 2, 3));
    Vector4 v4;
    EXPECT_TRUE(root->getVector4("v4", &v4));
    EXPECT_EQ(v4, Vector4(1, 2, 3, 4));

    v2.set(9, 9);
    EXPECT_FALSE(root->getVector2("bad", &v2));
    // A failed vector read zeroes the output and warns with the raw value.
    EXPECT_EQ(v2, Vector2(0, 0));
    EXPECT_NE(warnings().find("tessera::Properties::parseVector2 -- Error attempting to parse property as a "
                              "two-dimensional vector: 1 ,2"),
              std::string::npos);

    clearWarnings();
    v3.set(9, 9, 9);
    EXPECT_FALSE(root->getVector3("absent", &v3));
    EXPECT_EQ(v3, Vector3(0, 0, 0));
    // An absent property also gives zeros and false, but without a warning.
    EXPECT_EQ(warnings(), "") << "an absent property fails quietly";

    Quaternion rotation;
    EXPECT_TRUE(root->getQuaternionFromAxisAngle("rot", &rotation));
    // Axis (0,0,1) with angle 90 gives z and w equal to sin 45° and cos 45°, both sqrt(0.5), so
    // the angle is in degrees.
    EXPECT_NEAR(rotation.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(rotation.w, std::sqrt(0.5f), 1e-5f);
    rotation = Quaternion(1, 2, 3, 4);
    // A three-part value cannot be an axis and angle, so the result becomes identity and a warning
    // is reported.
    EXPECT_FALSE(root->getQuaternionFromAxisAngle("v3", &rotation));
    EXPECT_TRUE(rotation == Quaternion::identity());
    EXPECT_NE(warnings().find("an axis-angle rotation: 1,2,3"), std::string::npos);
}

TEST_F(PropertiesTest, ReadsColoursOnlyWithTheirHashAndLength)
{
    const struct
    {
        const char* text;
        bool ok;
        Vector3 rgb;
        const char* warning;
    } cases[] = {
        {"#FF0000", true, Vector3(1, 0, 0), ""},
        {"#00ff80", true, Vector3(0, 1, 128 / 255.0f), ""},
        {"#8", false, Vector3(), "RGB color (not specified as a color string): #8"},
        {"FF0000", false, Vector3(), "RGB color (not specified as a color string): FF0000"},
        {"#GG0000", false, Vector3(),
         "tessera::Properties::parseColor -- Error attempting to parse property as an RGB color: #GG0000"},
    };
    for (const auto& c : cases)
    {
        clearWarnings();
        Vector3 colour(7, 7, 7);
        // A colour needs a '#' and exactly six hex digits; case does not matter. In #00ff80, 80
        // hex is 128, giving 128/255 for blue. A failure zeroes the output.
        EXPECT_EQ(Properties::parseColor(c.text, &colour), c.ok) << c.text;
        EXPECT_TRUE(colour == c.rgb) << c.text;
        // In the successful cases the warning pattern is empty, and find always matches an empty
        // pattern, so only failing cases check the text.
        EXPECT_NE(warnings().find(c.warning), std::string::npos) << c.text << ": " << warnings();
    }

    Properties* root = parse("tint = #FF000080\nshort = #FF0000\n");
    Vector4 rgbaColour;
    // getColor for a Vector4 needs eight hex digits, with the last two giving alpha. Here 80 gives
    // 128/255.
    EXPECT_TRUE(root->getColor("tint", &rgbaColour));
    EXPECT_TRUE(rgbaColour == Vector4(1, 0, 0, 128 / 255.0f));
    // A six-digit colour is refused for RGBA, leaving all four components zero.
    EXPECT_FALSE(root->getColor("short", &rgbaColour));
    EXPECT_TRUE(rgbaColour == Vector4(0, 0, 0, 0));
    EXPECT_NE(warnings().find("RGBA color (not specified as a color string): #FF0000"), std::string::npos);
    // A null string is refused.
    EXPECT_FALSE(Properties::parseColor(nullptr, &rgbaColour));
}

TEST_F(PropertiesTest, PathsResolveAgainstTheFileFolder)
{
    write("levels/l1/textures/ground.png", "png");
    write("levels/shared.png", "png");
    // The file is loaded from levels/l1/, and only two of the three referenced files exist.
    Properties* root = parse("scene {\n  ground = textures/ground.png\n  shared = levels/shared.png\n"
                             "  missing = textures/none.png\n}\n",
                             "levels/l1/level.scene");
    Properties* scene = root->getNamespace("scene", true);
    std::string path = "untouched";
    // The relative path is found under the file's folder.
    EXPECT_TRUE(scene->getPath("ground", &path));
    EXPECT_EQ(path, "levels/l1/textures/ground.png");
    // This path is not found under levels/l1/, but exists as given from the temp folder root.
    EXPECT_TRUE(scene->getPath("shared", &path));
    EXPECT_EQ(path, "levels/shared.png");
    path = "untouched";
    // A path that resolves nowhere returns false, and so does an absent property. Both leave path
    // as it was.
    EXPECT_FALSE(scene->getPath("missing", &path));
    EXPECT_FALSE(scene->getPath("absent", &path));
    EXPECT_EQ(path, "untouched");
}

TEST_F(PropertiesTest, MalformedLinesAreFatalWithTheirMessage)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"=abc\n", "attribute with name \\('abc'\\) but no value\\."},
        {"a = 1\nb=", "attribute with name \\('b'\\) but no value\\."},
        {"a = 1\n===", "attribute without name\\."},
        {"{\n", "failed to determine a valid token for line '\\{'\\."},
    };
    // Each case replaces bad.properties, and the load must end the process with the parser's
    // message. The messages are regular expressions, hence the escaped brackets, dots and brace.
    for (const auto& c : cases)
    {
        write("bad.properties", c.text);
        EXPECT_EXIT(Properties::create("bad.properties"), ::testing::ExitedWithCode(255),
                    std::string("tessera::Properties::readProperties -- Error parsing properties file: ") + c.message)
            << c.text;
    }
    EXPECT_EXIT(Properties::create(""), ::testing::ExitedWithCode(255),
                "tessera::Properties::create -- Attempting to create a Properties object from an empty URL!");
    // The cast selects the C-string overload of create, and a null URL is treated like an empty
    // one.
    EXPECT_EXIT(Properties::create(static_cast<const char*>(nullptr)), ::testing::ExitedWithCode(255), "empty URL");
}

} // namespace
