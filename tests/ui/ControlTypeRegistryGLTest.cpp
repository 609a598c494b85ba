/*
 * Checks the singleton registry that turns a type name from a form file into a control. Lookup
 * ignores case, and the first function registered for a name stays. finalize clears custom types,
 * and the next instance has only the built-in ones. SetUp writes f.form, whose namespace n holds
 * children of several types in mixed case. make hands one of them to the registry under its own
 * type name.
 */
#include "TestControl.h"
#include "UiGLFixture.h"
#include "core/Properties.h"
#include "ui/Container.h"
#include "ui/ControlTypeRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tessera;
using test::TestControl;

namespace
{

class ControlTypeRegistryGLTest : public test::UiGLTest
{
protected:
    void SetUp() override
    {
        test::UiGLTest::SetUp();
        theme = loadTheme("style Container\n{\n}\nstyle Gadget\n{\n}\n");
        ASSERT_NE(theme, nullptr);
        // Children a, b and c spell container in three cases. Form and labelled have no registered
        // type, and gadget is added by the second test.
        folder.write("f.form", "n\n{\ncontainer a\n{\n}\nCONTAINER b\n{\n}\nContainer c\n{\n}\n"
                               "form d\n{\n}\nlabelled e\n{\n}\ngadget g\n{\n}\n}\n");
        file.reset(Properties::create("f.form"));
        ASSERT_NE(file, nullptr);
    }

    void TearDown() override
    {
        file.reset();
        theme->release();
        test::UiGLTest::TearDown();
    }

    /** The control the registry makes of the namespace with this id, under its own name. */
    Control* make(const char* id)
    {
        Properties* space = file->getNamespace(id);
        EXPECT_NE(space, nullptr) << id;
        // Passes the child's own namespace name as the type, the theme's empty style, and the
        // namespace for initialisation.
        return ControlTypeRegistry::getInstance()->createControl(space->getNamespace(), theme->getEmptyStyle(), space);
    }

    // Registered as the Gadget factory. It counts its calls, so the test can tell which factory
    // ran.
    static Control* makeGadget(Theme::Style* style, Properties* properties)
    {
        ++made;
        return TestControl::create("gadget", style, properties);
    }

    // Counts its calls and returns nothing. Because it is only ever offered as a rejected
    // duplicate, any count it adds would show that a rejected registration was used.
    static Control* makeOther(Theme::Style*, Properties*)
    {
        ++made;
        return nullptr;
    }

    static int made;
    Theme* theme = nullptr;
    std::unique_ptr<Properties> file;
};

// Shared by every test in the fixture, so a test resets it before counting.
int ControlTypeRegistryGLTest::made = 0;

TEST_F(ControlTypeRegistryGLTest, TypeNamesAreMatchedWithoutRegardToCase)
{
    for (const char* id : {"a", "b", "c"})
    {
        SCOPED_TRACE(id);
        Control* control = make(id);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->getType(), "container");
        EXPECT_STREQ(control->getId(), id) << "initialised from its namespace";
        EXPECT_EQ(control->getStyle(), theme->getStyle("Container")) << "the type's name is its default style";
        EXPECT_EQ(control->getRefCount(), 1u);
        control->release();
    }
    // Each of these lookups has no registered type and returns null.
    EXPECT_EQ(make("d"), nullptr) << "a form is no control type";
    EXPECT_EQ(make("e"), nullptr);
    EXPECT_EQ(ControlTypeRegistry::getInstance()->createControl(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ControlTypeRegistryGLTest, TheFirstRegistrationOfANameStays)
{
    ControlTypeRegistry* registry = ControlTypeRegistry::getInstance();
    EXPECT_EQ(ControlTypeRegistry::getInstance(), registry);
    // A built-in name already has a function, so the new one is refused.
    EXPECT_FALSE(registry->registerType("container", &makeOther));
    made = 0;
    Control* container = make("a");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(made, 0) << "the standard function still makes containers";
    container->release();

    EXPECT_TRUE(registry->registerType("Gadget", &makeGadget));
    // Rejected as a duplicate of Gadget despite the different case. A null name is refused too.
    EXPECT_FALSE(registry->registerType("GADGET", &makeOther));
    EXPECT_FALSE(registry->registerType(nullptr, &makeOther));
    Control* gadget = make("g");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_STREQ(gadget->getId(), "g");
    EXPECT_EQ(gadget->getStyle(), theme->getEmptyStyle()) << "the theme has no style \"Test\"";
    gadget->release();

    // Shut-down empties the registry; the next one has the standard types only.
    ControlTypeRegistry::finalize();
    EXPECT_EQ(make("g"), nullptr);
    Control* again = make("b");
    ASSERT_NE(again, nullptr);
    again->release();
}

} // namespace
