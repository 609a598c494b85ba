/*
 * Checks that scripts run through a ScriptFixture reach several parts of the engine: value types,
 * curves, property files, the file system, the logger and the input enumerations. Each test runs a
 * chunk with run, whose result is the error text, so an empty string means it passed. Values are
 * then read back as text through global. Any file a script opens is put in place first with
 * writeFile, so writeFile has to come before the run that reads it.
 */
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

using EngineBindingTest = test::ScriptFixture;

TEST_F(EngineBindingTest, VectorsComputeAndCopyByValue)
{
    EXPECT_EQ(run("a = Vector3.new(1, 2, 3) b = Vector3.new(1, 1, 1) a:add(b) "
                  "box = BoundingBox.new(Vector3.new(0, 0, 0), Vector3.new(2, 4, 6)) centre = box:getCenter()"),
              "");
    // add changed a in place: (1,2,3) plus (1,1,1) gives 2,3,4, and b is still (1,1,1), so the dot
    // product below is 2+3+4 = 9.
    EXPECT_EQ(global("a:x() .. ',' .. a:y() .. ',' .. a:z()"), "2,3,4");
    EXPECT_EQ(global("Vector3.dot(a, b)"), "9");
    // The box runs from (0,0,0) to (2,4,6), so the y of its centre is half of 4.
    EXPECT_EQ(global("centre:y()"), "2");
    // Called with an argument, x sets the component; the next read shows that a itself changed.
    EXPECT_EQ(run("a:x(7)"), "");
    EXPECT_EQ(global("a:x()"), "7");
    EXPECT_EQ(global("Rectangle.new(0, 0, 10, 10):contains(5, 5)"), "true");
}

TEST_F(EngineBindingTest, CurvesAreCreatedOwnedAndTakeTablesForArrays)
{
    // The interpolation type is accepted both as the Curve.LINEAR constant and as the plain name,
    // and each point's one-component value is passed as a table.
    EXPECT_EQ(run("c = Curve.create(2, 1) c:setPoint(0, 0, {0}, Curve.LINEAR) c:setPoint(1, 1, {10}, 'LINEAR')"), "");
    EXPECT_EQ(global("c:getPointCount()"), "2");
    // A count of one: after create, the script's handle is the curve's only holder.
    EXPECT_EQ(global("c:getRefCount()"), "1");
    EXPECT_EQ(global("c:getEndTime()"), "1");
    // Halfway from 0 to 10 is 5.
    EXPECT_EQ(global("Curve.lerp(0.5, 0, 10)"), "5");
}

TEST_F(EngineBindingTest, PropertiesAreReadFromScripts)
{
    writeFile("settings.config", "settings\n{\n    speed = 12\n    name = bot\n    start = 1,2,3\n}\n");
    EXPECT_EQ(run("file = Properties.create('settings.config') p = file:getNextNamespace() v = Vector3.new() "
                  "found = p:getVector3('start', v)"),
              "");
    EXPECT_EQ(global("p:getInt('speed')"), "12");
    EXPECT_EQ(global("p:getString('name')"), "bot");
    EXPECT_EQ(global("p:getType('speed')"), "NUMBER");
    EXPECT_EQ(global("found and v:z()"), "3");
    EXPECT_EQ(global("p:getNamespace()"), "settings");
}

TEST_F(EngineBindingTest, FileSystemAndLoggerAreReachable)
{
    writeFile("note.txt", "hello");
    EXPECT_EQ(global("FileSystem.readAll('note.txt')"), "hello");
    EXPECT_EQ(global("FileSystem.fileExists('note.txt')"), "true");
    EXPECT_EQ(global("FileSystem.isAbsolutePath('C:/x')"), "true");
    EXPECT_EQ(global("Logger.isEnabled(Logger.LEVEL_WARN)"), "true");
    // The format characters come back unchanged in the warning, so the message text is not
    // expanded as a format.
    EXPECT_EQ(run("Logger.log(Logger.LEVEL_WARN, '%d%s')"), "");
    EXPECT_EQ(warnings(), "%d%s");
}

TEST_F(EngineBindingTest, InputEnumerationsAreStringConstants)
{
    // Each enumeration value reaches scripts as a string equal to its own name.
    EXPECT_EQ(global("Keyboard.KEY_ESCAPE"), "KEY_ESCAPE");
    EXPECT_EQ(global("Mouse.MOUSE_WHEEL"), "MOUSE_WHEEL");
    EXPECT_EQ(global("Touch.TOUCH_MOVE"), "TOUCH_MOVE");
    EXPECT_EQ(global("Gesture.GESTURE_ANY_SUPPORTED"), "GESTURE_ANY_SUPPORTED");
    EXPECT_EQ(global("Game.RUNNING"), "RUNNING");
    EXPECT_EQ(global("Curve.QUADRATIC_IN"), "QUADRATIC_IN");
}

} // namespace
