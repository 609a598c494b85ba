/*
 * These tests bind a set of small test classes and check from Lua the rules the binding layer
 * keeps. Overloads are chosen by argument count and then tried in declaration order, and count
 * errors list the counts accepted. Objects convert through bases at offsets, and a Ref base and
 * its members are added without being named. Enumerations travel as their names, and Lua tables
 * become arrays. Owned results are collected while borrowed ones are left alone. SetUp binds the
 * classes after the fixture's own setup and then zeroes the destruction counters.
 */
#include "ScriptFixture.h"

#include "script/ScriptBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera
{
namespace test
{

// A plain value class with no Ref base, bound with a default constructor only.
struct Point
{
    float x = 0;
    float y = 0;
};

// Holds a field ahead of Shape in Circle, so that a Circle's Shape part sits at an offset.
struct Decoration
{
    virtual ~Decoration() = default;
    double trim = 0.0;
};

struct Shape : Ref
{
    // The values are neither 0 nor consecutive, so scripts see them only through the names in
    // kindNames.
    enum Kind
    {
        ROUND = 3,
        SQUARE = 5
    };
    static int destroyed;
    ~Shape() override { ++destroyed; }
    Kind kind = ROUND;
    std::string name = "shape";
};
int Shape::destroyed = 0;

// Decoration comes first, so a Circle's Shape part starts past it.
struct Circle : Decoration, Shape
{
    Circle() { name = "circle"; }
};

// Reference-counted, bound without a word about Ref.
struct Token : Ref
{
};

// The second of two bases named in one call: standing for a Tag moves the pointer past Shape.
struct Tag
{
    virtual ~Tag() = default;
    int mark = 7;
};

// A Sticker's Tag part sits after its Shape part.
struct Sticker : Shape, Tag
{
};

// Never bound: a class deriving from it cannot be bound.
struct Unbound
{
    virtual ~Unbound() = default;
};

// Binding it names the unbound Unbound as a base, which exits the process.
struct Orphan : Unbound
{
};

// A plain (not reference-counted) class: an owned one is deleted.
struct Label
{
    // Counts deletions of owned Labels. Returning one by value may also end temporaries.
    static int destroyed;
    Label() = default;
    Label(const Label&) = default;
    ~Label() { ++destroyed; }
};
int Label::destroyed = 0;

} // namespace test

namespace
{
// Pairs each Kind name with its value, for the table below.
const EnumName kindNames[] = {{"ROUND", test::Shape::ROUND}, {"SQUARE", test::Shape::SQUARE}};
}

template <>
const EnumTable& enumTable<test::Shape::Kind>()
{
    // Built on first use and kept for the program's life, under the type name "Shape::Kind".
    static const EnumTable table = makeEnumTable("Shape::Kind", kindNames);
    return table;
}

namespace test
{
namespace
{

// Shape.kept returns this pointer without giving the script ownership. Only the ownership test
// sets it.
Shape* keptShape = nullptr;

void bindTestClasses(lua_State* L)
{
    // Base classes are bound before the classes that name them, Shape before Circle and Sticker,
    // and Tag before Sticker.
    ClassBinding<Point>(L, "Point")
        .constructor<>()
        .method("getX", [](Point* self) { return self->x; })
        .method("set", [](Point& self, float x, float y) { self.x = x, self.y = y; });

    // Member counts include self, so resize accepts 1 or 2 arguments. pick lists float before
    // const char*, so nil still reaches the string overload. Its second float overload can never
    // be chosen, because the first float always matches first. sumX receives a Lua table as an
    // array of Points with a separate count. An element that is not a Point warns and adds 0 to
    // the sum, so 1, 'oops', 4 gives 5. firstFloat returns -1 when the array's pointer is null, as
    // it is for an empty table.
    ClassBinding<Shape>(L, "Shape")
        .base<Ref>()
        .members(refMembers<Shape>)
        .constructor<>()
        .method("getKind", [](const Shape* self) { return self->kind; })
        .method("setKind", [](Shape* self, Shape::Kind kind) { self->kind = kind; })
        .method(
            "resize", [](Shape*) {}, [](Shape*, float) {})
        .staticMethod("create", []() { return owned(new Shape()); })
        .staticMethod("kept", []() { return keptShape; })
        .staticMethod("two", [](float, float) {})
        .staticMethod(
            "many", []() {}, [](float) {}, [](float, float) {}, [](float, float, float, float) {})
        .staticMethod(
            "upToFour", [](float) {}, [](float, float) {}, [](float, float, float) {},
            [](float, float, float, float) {})
        .staticMethod(
            "pick", [](float) { return "number"; }, [](const char*) { return "string"; },
            [](Shape*) { return "object"; }, [](float) { return "second number"; })
        .staticMethod("nameOf", [](const Shape& shape) { return shape.name; })
        .staticMethod("greet", [](const std::string& who) { return "hello " + who; })
        .staticMethod("flag", [](bool on) { return !on; })
        .staticMethod("sumX",
                      [](const Point* points, unsigned count)
                      {
                          float sum = 0;
                          for (unsigned i = 0; i < count; ++i)
                              sum += points[i].x;
                          return sum;
                      })
        .staticMethod("sumInts",
                      [](LuaArray<int> values)
                      {
                          int sum = 0;
                          for (size_t i = 0; i < values.size(); ++i)
                              sum += values.get()[i];
                          return sum;
                      })
        .staticMethod("firstFloat", [](LuaArray<float> values) { return values.get() ? values.get()[0] : -1.0f; })
        .enumeration<Shape::Kind>();

    // Naming Ref and its members, as older bindings do, still works and adds nothing twice.
    ClassBinding<Circle>(L, "Circle").base<Shape>().base<Ref>().members(refMembers<Circle>).constructor<>();

    ClassBinding<Tag>(L, "Tag").staticMethod("markOf", [](const Tag& tag) { return tag.mark; });
    // Bound without base<Ref>, yet addRef, release and getRefCount still reach it. refCountOf
    // accepts any object with a Ref part.
    ClassBinding<Token>(L, "Token")
        .constructor<>()
        .staticMethod("refCountOf", [](const Ref& ref) { return ref.getRefCount(); });
    ClassBinding<Sticker>(L, "Sticker").base<Shape, Tag>().constructor<>();

    // make returns a Label by value, so the script owns a copy, which the collector deletes.
    ClassBinding<Label>(L, "Label").staticMethod("make", []() { return Label(); });
}

class ScriptBindingTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        bindTestClasses(L);
        Shape::destroyed = 0;
        Label::destroyed = 0;
    }
};

TEST_F(ScriptBindingTest, ArgumentCountMessagesListTheAcceptedCounts)
{
    const struct
    {
        const char* call;
        const char* message;
    } cases[] = {
        {"Shape.two(1, 2, 3)", "Invalid number of parameters (expected 2)."},
        {"Shape.new():resize(1, 2)", "Invalid number of parameters (expected 1 or 2)."},
        {"Shape.many(1, 2, 3)", "Invalid number of parameters (expected 0, 1, 2 or 4)."},
        {"Shape.upToFour()", "Invalid number of parameters (expected 1, 2, 3 or 4)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.call), c.message) << c.call;
}

TEST_F(ScriptBindingTest, OverloadsAreTriedInDeclarationOrder)
{
    // Overloads are tried in the order declared. true fits none of them, so pick(true) fails.
    EXPECT_EQ(global("Shape.pick(1)"), "number");
    EXPECT_EQ(global("Shape.pick('x')"), "string");
    EXPECT_EQ(global("Shape.pick(nil)"), "string");
    EXPECT_EQ(global("Shape.pick(Shape.new())"), "object");
    EXPECT_EQ(run("Shape.pick(true)"),
              "lua_Shape_static_pick - Failed to match the given parameters to a valid function signature.");
}

TEST_F(ScriptBindingTest, MembersNeedAnObjectOfExactlyTheirClass)
{
    EXPECT_EQ(run("local p = Point.new() p:set(2, 3) assert(p:getX() == 2)"), "");
    // Passing a Point where a Shape is expected names Shape. A number matches no signature at all.
    EXPECT_NE(run("Shape.new().getKind(Point.new())").find("'Shape' expected."), std::string::npos);
    EXPECT_EQ(run("Shape.new().getKind(1)"),
              "lua_Shape_getKind - Failed to match the given parameters to a valid function signature.");
}

TEST_F(ScriptBindingTest, DerivedObjectsStandForTheirBaseClasses)
{
    EXPECT_EQ(global("Shape.nameOf(Circle.new())"), "circle");
    EXPECT_EQ(global("Shape.nameOf(Shape.new())"), "shape");
    // Point has no Shape base, so the conversion fails.
    EXPECT_EQ(run("Shape.nameOf(Point.new())"), "Failed to convert parameter 1 to type 'Shape'.");
}

TEST_F(ScriptBindingTest, RefBaseAndMembersComeWithoutBeingNamed)
{
    // After addRef the count is 2. refCountOf then sees 3, because the call holds the object while
    // it runs. A fresh owned Circle shows 1 plus the call's hold, which is 2.
    EXPECT_EQ(run("t = Token.new() t:addRef()"), "");
    EXPECT_EQ(global("t:getRefCount()"), "2");
    // A call holds the objects handed to it until it returns: one more while it runs.
    EXPECT_EQ(global("Token.refCountOf(t)"), "3");
    EXPECT_EQ(run("t:release()"), "");
    EXPECT_EQ(global("t:getRefCount()"), "1");
    EXPECT_EQ(global("Token.refCountOf(Circle.new())"), "2");
    // getRefCount takes self alone.
    EXPECT_EQ(run("Circle.new():getRefCount(1)"), "Invalid number of parameters (expected 1).");
}

TEST_F(ScriptBindingTest, SeveralBasesInOneCall)
{
    EXPECT_EQ(run("s = Sticker.new()"), "");
    // Each conversion reaches the part it needs: Tag past Shape, and Ref inside Shape.
    EXPECT_EQ(global("Tag.markOf(s)"), "7");
    EXPECT_EQ(global("Shape.nameOf(s)"), "shape");
    EXPECT_EQ(global("Token.refCountOf(s)"), "2");
}

TEST_F(ScriptBindingTest, BindingAClassBeforeItsBaseIsFatal)
{
    // The process exits with code 255 and names both the derived class and its base.
    EXPECT_EXIT(ClassBinding<Orphan>(L, "Orphan").base<Unbound>(), ::testing::ExitedWithCode(255),
                "tessera::ClassBinding::base -- Class 'Orphan' is bound before its base class "
                "'tessera::test::Unbound'; bind the base class first\\.");
}

TEST_F(ScriptBindingTest, NilForARequiredObjectWarnsAndFails)
{
    EXPECT_EQ(run("Shape.nameOf(nil)"), "Failed to convert parameter 1 to type 'Shape'.");
    EXPECT_EQ(warnings(), "tessera::ScriptUtil::getObjectPointer -- Attempting to pass NULL for required non-NULL "
                          "parameter at index 1 (likely a reference "
                          "or by-value parameter).\n");
}

TEST_F(ScriptBindingTest, EnumerationsTravelAsTheirNames)
{
    // Shape.SQUARE yields the name, not the value 5.
    EXPECT_EQ(global("Shape.SQUARE"), "SQUARE");
    EXPECT_EQ(run("s = Shape.new() s:setKind(Shape.SQUARE)"), "");
    EXPECT_EQ(global("s:getKind()"), "SQUARE");
    // The unknown name 'HEXAGON' and nil both turn the shape back to ROUND rather than leaving
    // SQUARE in place.
    run("s:setKind('HEXAGON')");
    EXPECT_EQ(global("s:getKind()"), "ROUND");
    run("s:setKind(Shape.SQUARE) s:setKind(nil)");
    EXPECT_EQ(global("s:getKind()"), "ROUND");
}

TEST_F(ScriptBindingTest, OwnedResultsAreReleasedByTheCollectorAndBorrowedOnesAreNot)
{
    // A stack Shape with an extra reference, borrowed by the script through Shape.kept.
    Shape kept;
    kept.addRef();
    keptShape = &kept;
    run("a = Shape.create() b = Shape.new() c = Circle.new() k = Shape.kept() l = Label.make()");
    EXPECT_EQ(Shape::destroyed, 0);
    // Read after the script ran, so only the collector's deletion of l is measured.
    const int labelsBefore = Label::destroyed;
    run("a, b, c, k, l = nil collectgarbage() collectgarbage()");
    // a, b and c are owned and destroyed. k is borrowed and keeps its count of 2.
    EXPECT_EQ(Shape::destroyed, 3);
    EXPECT_EQ(Label::destroyed, labelsBefore + 1);
    EXPECT_EQ(kept.getRefCount(), 2u);
    keptShape = nullptr;
    kept.release();
}

TEST_F(ScriptBindingTest, TablesBecomeOwnedArrays)
{
    run("function point(x) local p = Point.new() p:set(x, 0) return p end");
    EXPECT_EQ(global("Shape.sumX({point(1), point(2), point(4)}, 3)"), "7");
    EXPECT_EQ(global("Shape.sumX({point(1), 'oops', point(4)}, 3)"), "5");
    EXPECT_EQ(warnings(), "tessera::ScriptUtil::getObjectPointer -- Invalid type passed for an array element for "
                          "parameter index 1.\n");
    EXPECT_EQ(global("Shape.sumInts({1, 2, 3})"), "6");
    EXPECT_EQ(global("Shape.firstFloat({})"), "-1");

    // A light userdata is passed through as the array's pointer, so firstFloat reads 8.5 straight
    // from the C++ array.
    float borrowed[] = {8.5f};
    lua_getglobal(L, "Shape");
    lua_getfield(L, -1, "firstFloat");
    lua_pushlightuserdata(L, borrowed);
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK);
    EXPECT_EQ(lua_tonumber(L, -1), 8.5);
    lua_pop(L, 2);
}

TEST_F(ScriptBindingTest, BooleansMustBeBooleans)
{
    EXPECT_EQ(global("Shape.flag(false)"), "true");
    // A number is not taken for a boolean.
    EXPECT_NE(run("Shape.flag(0)").find("Failed to match"), std::string::npos);
}

TEST_F(ScriptBindingTest, NilForAStringObjectIsFatal)
{
    EXPECT_EQ(global("Shape.greet('you')"), "hello you");
    // nil cannot stand for a std::string parameter, and the process exits with code 255.
    EXPECT_EXIT(run("Shape.greet(nil)"), ::testing::ExitedWithCode(255),
                "tessera::ScriptUtil::getString -- Invalid string parameter \\(index = 1\\)\\.");
}

TEST_F(ScriptBindingTest, AnUnknownEnumerationTypeInASignatureIsFatal)
{
    run("function f() end");
    // Only the signature's unknown enumeration type, not the function, ends the process.
    EXPECT_EXIT(controller.executeFunction<void>("f", "[Nope::Type]", 1), ::testing::ExitedWithCode(255),
                "tessera::lua_stringFromEnumGlobal -- Unrecognized enumeration type 'Nope::Type'\\.");
}

TEST_F(ScriptBindingTest, ClassTablesHoldStaticsAndTheirMetatable)
{
    EXPECT_EQ(global("getmetatable(Shape.new()) == Shape.__metatable"), "true");
    EXPECT_EQ(global("Shape.new().addRef ~= nil"), "true");
    EXPECT_EQ(global("type(Logger.log)"), "function");
    EXPECT_EQ(global("Logger.LEVEL_ERROR"), "LEVEL_ERROR");
    EXPECT_EQ(global("Keyboard.KEY_CAPITAL_A"), "KEY_CAPITAL_A");
    // A class's metatable holds its members, __index and __gc, and nothing of the binding layer.
    EXPECT_EQ(run("for _, name in ipairs({'Shape', 'Circle', 'Token', 'Label', 'Node', 'Logger'}) do "
                  "for key, value in pairs(assert(_G[name], name).__metatable) do "
                  "if type(value) ~= 'function' and key ~= '__index' then error('extra key ' .. tostring(key)) end "
                  "end end"),
              "");
}

} // namespace
} // namespace test
} // namespace tessera
