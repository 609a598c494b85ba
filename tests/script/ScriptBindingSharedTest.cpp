/*
 * These tests bind a hierarchy in which every shared base part sits at a non-zero offset. Marker
 * follows Ref inside Panel, and Panel follows Padding inside Framed. Member sets written once for
 * a base, through SharedMembers, must then reach each bound class correctly. The tests check that
 * such members adjust the object pointer for each class and reject objects of other classes by
 * name. A set named several times for one class is applied only once, which markerSetsApplied
 * counts.
 */
#include "ScriptFixture.h"

#include "script/ScriptBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera
{
namespace test
{
namespace
{

// A second base of Panel: a Panel's Marker part sits past its Ref part.
struct Marker
{
    virtual ~Marker() = default;
    int mark = 7;
};

struct Panel : Ref, Marker
{
    std::string title = "panel";
};

// Holds a field ahead of Panel, so that a Framed's Panel part sits at an offset as well.
struct Padding
{
    virtual ~Padding() = default;
    double width = 2.0;
};

struct Framed : Padding, Panel
{
    Framed() { title = "framed"; }
};

// Raised each time markerMembers runs, and reset in SetUp before the classes are bound.
int markerSetsApplied = 0;

void markerMembers(SharedMembers<Marker>& c)
{
    ++markerSetsApplied;
    // refCountDuringCall casts across from the Marker part to the object's Ref part, so it only
    // works if self points at Marker's true position inside the object.
    c.method("getMark", [](const Marker* self) { return self->mark; })
        .method("setMark", [](Marker& self, int mark) { self.mark = mark; })
        .method("refCountDuringCall", [](const Marker* self) { return dynamic_cast<const Ref&>(*self).getRefCount(); });
}

void panelMembers(SharedMembers<Panel>& c)
{
    // The two setTitle overloads are told apart by argument count. For example, ('ab', 3) clears
    // the title and appends 'ab' three times, giving 'ababab'.
    c.method("getTitle", [](const Panel* self) { return self->title; })
        .method(
            "setTitle", [](Panel* self, const char* title) { self->title = title; },
            [](Panel* self, const char* title, int times)
            {
                self->title.clear();
                for (int i = 0; i < times; ++i)
                    self->title += title;
            })
        .staticMethod("kind", []() { return "panel kind"; })
        .members(markerMembers)
        .members(markerMembers);
}

void bindSharedTestClasses(lua_State* L)
{
    // Each base is bound before any class that names it.
    ClassBinding<Marker>(L, "Marker");
    ClassBinding<Panel>(L, "Panel").base<Marker>().constructor<>().members(panelMembers);
    ClassBinding<Padding>(L, "Padding");
    // Framed names markerMembers three times over, twice through panelMembers and once directly,
    // yet the set is applied only once for Framed.
    ClassBinding<Framed>(L, "Framed")
        .base<Padding, Panel>()
        .constructor<>()
        .members(panelMembers)
        .members(panelMembers)
        .members(markerMembers)
        .method("getWidth", [](const Framed* self) { return self->width; });
}

class ScriptBindingSharedTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        markerSetsApplied = 0;
        // The counter is cleared first, so it counts only the applications from this binding.
        bindSharedTestClasses(L);
    }
};

TEST_F(ScriptBindingSharedTest, MembersWrittenForABaseReachEachBoundClassThroughItsBases)
{
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"Panel.new():getTitle()", "panel"},
        {"Framed.new():getTitle()", "framed"},
        {"Framed.new():getWidth()", "2"},
        {"Framed.new():getMark()", "7"},
        {"Panel.new():getMark()", "7"},
        {"(function() local f = Framed.new() f:setTitle('ab', 3) return f:getTitle() end)()", "ababab"},
        {"(function() local f = Framed.new() f:setMark(12) return f:getMark() end)()", "12"},
        {"(function() local p = Panel.new() p:setTitle('x') return p:getTitle() end)()", "x"},
        {"Framed.kind()", "panel kind"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c.expression), c.value) << c.expression;
}

// A member called with a dot, on an object of another class, names the class it expected.
TEST_F(ScriptBindingSharedTest, ASharedMemberTakesOnlyItsOwnClassAndNamesIt)
{
    const struct
    {
        const char* call;
        const char* message;
    } cases[] = {
        {"Framed.new().getTitle(Panel.new())", "'Framed' expected."},
        {"Panel.new().getTitle(Framed.new())", "'Panel' expected."},
        {"Framed.new().setMark(Panel.new(), 3)", "'Framed' expected."},
    };
    for (const auto& c : cases)
    {
        const std::string error = run(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << ": " << error;
    }
    EXPECT_EQ(run("Framed.new().getTitle(1)"),
              "lua_Framed_getTitle - Failed to match the given parameters to a valid function signature.");
    // The counts include self, so setTitle with no further argument matches neither overload.
    EXPECT_EQ(run("Framed.new():setTitle()"), "Invalid number of parameters (expected 2 or 3).");
}

// Ref's members are compiled once for every counted class: they reach a Ref part that sits past
// another base, and name the class they were called for.
TEST_F(ScriptBindingSharedTest, RefMembersReachTheRefPartOfTheirOwnClassOnly)
{
    // addRef raises the script-owned count from 1 to 2, and release brings it back to 1.
    EXPECT_EQ(
        global("(function() local f = Framed.new() f:addRef() local n = f:getRefCount() f:release() return n end)()"),
        "2");
    EXPECT_EQ(global("(function() local f = Framed.new() f:addRef() f:release() return f:getRefCount() end)()"), "1");
    const struct
    {
        const char* call;
        const char* message;
    } cases[] = {
        {"Framed.new().getRefCount(Panel.new())", "'Framed' expected."},
        {"Panel.new().addRef(Framed.new())", "'Panel' expected."},
        {"Framed.new().release(Panel.new())", "'Framed' expected."},
    };
    for (const auto& c : cases)
    {
        const std::string error = run(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << ": " << error;
    }
}

// The count is read from the Ref part reached through the Marker part.
TEST_F(ScriptBindingSharedTest, ACallHoldsTheObjectThroughAnyBase)
{
    // Owned by the script (one reference), held once more while the call runs.
    EXPECT_EQ(global("Framed.new():refCountDuringCall()"), "2");
    EXPECT_EQ(global("Panel.new():refCountDuringCall()"), "2");
}

TEST_F(ScriptBindingSharedTest, ASetIsAppliedOncePerClass)
{
    // Panel and Framed each once, however often a set names it.
    EXPECT_EQ(markerSetsApplied, 2);
}

} // namespace
} // namespace test
} // namespace tessera
