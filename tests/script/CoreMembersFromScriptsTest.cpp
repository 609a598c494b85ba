/*
 * Drives engine members from Lua through ScriptFixture: run executes a chunk and returns its error
 * text, which is empty on success, and global evaluates an expression and returns it as text. Two
 * helpers check lists of expressions and lists of chunks that must fail, labelling each case with
 * SCOPED_TRACE. The tests cover Game, Gamepad, Platform, Logger, FileSystem and streams,
 * ScriptController, ScriptTarget and Properties, with values past the limits, missing files and
 * malformed input. In each case the member must answer or raise a script error, and the process
 * keeps running.
 */
#include "ScriptFixture.h"

#include "scene/Node.h"
#include "script/ScriptTarget.h"
#include "script/ScriptUtil.h"
#include "support/RecordingGame.h"
#include "ui/Gamepad.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace tessera;

namespace
{

class CoreMembersFromScriptsTest : public test::ScriptFixture
{
protected:
    struct Expression
    {
        const char* expression;
        const char* value;
    };

    // Each expression's text result must match the expected text exactly, so numbers and booleans
    // are compared in their string form.
    void expectGlobals(std::initializer_list<Expression> cases)
    {
        for (const Expression& c : cases)
        {
            SCOPED_TRACE(c.expression);
            EXPECT_EQ(global(c.expression), c.value);
        }
    }

    struct Refusal
    {
        const char* chunk;
        const char* error;
    };

    // Each chunk fails with a script error holding the text (and the process lives on).
    void expectRefusals(std::initializer_list<Refusal> cases)
    {
        for (const Refusal& c : cases)
        {
            SCOPED_TRACE(c.chunk);
            // On failure the chunk is run a second time only to print the whole error it gives.
            EXPECT_NE(run(c.chunk).find(c.error), std::string::npos) << run(c.chunk);
        }
    }

    // Puts the resource path in front of the name, for calls that take a full path instead of a
    // name inside the resource directory.
    std::string path(const char* name) const { return std::string(FileSystem::getResourcePath()) + name; }
};

// A gamepad of no form and no controls, as the engine's list would hold a bare one.
class BareGamepad : public Gamepad
{
};

TEST_F(CoreMembersFromScriptsTest, GameOutputsReturnAsResultsInParameterOrder)
{
    // The recording game lives for the whole test, so Game.getInstance finds it while the chunk
    // runs.
    test::RecordingGame game;
    ASSERT_EQ(run("g = Game.getInstance() "
                  "accel = table.pack(g:getAccelerometerValues()) "
                  "sensors = table.pack(g:getSensorValues()) "
                  "tabled = table.pack(g:getAccelerometerValues({}, {}))"),
              "");
    // Values that C++ returns through output parameters come back as several Lua results: two from
    // the accelerometer, six from the sensors, and still two when tables are passed in.
    expectGlobals({{"accel.n", "2"},
                   {"accel[1] + accel[2]", "0"},
                   {"sensors.n", "6"},
                   {"sensors[1] + sensors[6]", "0"},
                   {"tabled.n", "2"}});
}

TEST_F(CoreMembersFromScriptsTest, GameMembersReachTheGame)
{
    test::RecordingGame game;
    // Only the gamepadEvent call is checked, by looking for it in the recording game.
    ASSERT_EQ(run("g = Game.getInstance() g:gamepadEvent(Gamepad.CONNECTED_EVENT, nil) g:loadConfig()"), "");
    EXPECT_EQ(game.callsStartingWith("gamepadEvent").size(), 1u);
    expectGlobals({{"g:getConfig() ~= nil", "true"},
                   {"Game.ScriptListener.new('later'):getFunction()", "later"},
                   {"Game.getInstance():getGamepadCount()", "0"}});
    EXPECT_EQ(run("Game.ScriptListener.new('later'):timeEvent(5)"), "");
}

TEST_F(CoreMembersFromScriptsTest, GamepadIndicesConvertAsEveryUnsignedParameter)
{
    test::RecordingGame game;
    BareGamepad pad;
    // The stack object is handed to Lua under the global name pad.
    ScriptUtil::pushObject(L, &pad, "Gamepad", false);
    lua_setglobal(L, "pad");
    // Negative, fractional, huge and non-numbers alike become an unsigned index as any unsigned
    // parameter does; past the counts (none here) the engine's own answers: no gamepad, a
    // trigger of 0, a stick of (0, 0) and nothing written.
    for (const char* index :
         {"0", "7", "-1", "-0.5", "0.5", "2.5", "2^32", "2^40", "1e300", "-1e300", "math.huge", "-math.huge", "0/0"})
    {
        SCOPED_TRACE(index);
        // The index is set as a Lua global, so every expression below reads the same converted
        // value.
        ASSERT_EQ(run(std::string("i = ") + index), "");
        expectGlobals(
            {{"Game.getInstance():getGamepad(i) == nil", "true"},
             {"Game.getInstance():getGamepad(i, false) == nil", "true"},
             {"pad:getTriggerValue(i)", "0"},
             {"select('#', pad:getJoystickValues(i))", "2"},
             {"select(1, pad:getJoystickValues(i)) + select(2, pad:getJoystickValues(i))", "0"},
             {"(function() local v = Vector2.new(7, 7) pad:getJoystickValues(i, v) return v:x() + v:y() end)()",
              "14"}});
    }
    // Only the sums of the constants are checked. create with a form that does not exist gives
    // nil.
    expectGlobals({{"Gamepad.MAX_BUTTONS + Gamepad.MAX_JOYSTICKS + Gamepad.MAX_TRIGGERS", "24"},
                   {"Gesture.SWIPE_DIRECTION_UP + Gesture.SWIPE_DIRECTION_RIGHT", "9"},
                   {"Gamepad.create('missing.form')", "nil"}});
}

TEST_F(CoreMembersFromScriptsTest, PlatformQueriesAnswerWithoutAWindow)
{
    ASSERT_EQ(run("size = table.pack(Platform.getClientSize()) args = Platform.getArguments()"), "");
    // Without a window the client size comes back as three results: false and two zeros.
    expectGlobals({{"size.n", "3"},
                   {"size[1]", "false"},
                   {"size[2] + size[3]", "0"},
                   {"type(args)", "table"},
                   {"Platform.getPerformanceFrequency() > 0", "true"},
                   {"Platform.getPerformanceCounter() >= 0", "true"},
                   {"type(Platform.isVsync())", "boolean"},
                   {"type(Platform.isCursorVisible())", "boolean"},
                   {"Platform.launchURL('')", "false"},
                   {"ScreenDisplayer.new() ~= nil", "true"}});
}

TEST_F(CoreMembersFromScriptsTest, LoggerReportsScriptTextUnchanged)
{
    ASSERT_EQ(run("Logger.report(Logger.LEVEL_WARN, 'game.lua', '100% done') Logger.set(Logger.LEVEL_INFO, 'onInfo')"),
              "");
    // The '%' in the text arrives unchanged in the warning.
    EXPECT_NE(warnings().find("game.lua -- 100% done"), std::string::npos) << warnings();
    expectGlobals({{"Logger.getScriptFunction(Logger.LEVEL_INFO)", "onInfo"},
                   {"Logger.getScriptFunction(Logger.LEVEL_WARN)", ""},
                   {"Logger.qualifiedName('int tessera::Game::run(int)')", "tessera::Game::run"}});
    // EXPECT_EXIT runs the chunk in a child process, which must exit with code 255 and print the
    // message.
    EXPECT_EXIT(run("Logger.fatal('game.lua', 'gave up')"), ::testing::ExitedWithCode(255), "game.lua -- gave up");
}

TEST_F(CoreMembersFromScriptsTest, WholeFileReadsReturnTextAndLengthAndRefuseWithoutEnding)
{
    writeFile("a.txt", "hello");
    // readAll returns the text and its length, or writes the length into out[1] when given a
    // table. readFile with a limit of 100 returns true and the bytes. A limit of 2 is smaller than
    // the 5-byte file, so it returns false, TOO_LARGE and a reason. A missing file gives
    // CANNOT_OPEN.
    ASSERT_EQ(run("text, length = FileSystem.readAll('a.txt') out = {} FileSystem.readAll('a.txt', out) "
                  "ok, bytes = FileSystem.readFile('a.txt', 100) "
                  "refused, kind, reason = FileSystem.readFile('a.txt', 2) "
                  "missing, missingKind = FileSystem.readFile('none.txt', 100)"),
              "");
    expectGlobals({{"text", "hello"},
                   {"length", "5"},
                   {"out[1]", "5"},
                   {"ok and bytes", "hello"},
                   {"refused", "false"},
                   {"kind", "TOO_LARGE"},
                   {"#reason > 0", "true"},
                   {"missingKind", "CANNOT_OPEN"},
                   {"FileReadError.NOT_A_FILE", "NOT_A_FILE"},
                   {"FileSystem.getMaxTextFileSize() == 16 * 1024 * 1024", "true"}});
    // Unlike readFile, readAll raises a script error instead of returning a failure.
    expectRefusals({{"FileSystem.readAll('none.txt')", "Failed to load file: none.txt"},
                    {"FileSystem.readAll('a.txt', nil, 2)", "Failed to load file: a.txt"},
                    {"FileSystem.readFile('a.txt', -1)", "The largest size must be a whole number"}});
}

TEST_F(CoreMembersFromScriptsTest, StreamsReadAndWriteThroughScriptStrings)
{
    // Trace: 8 bytes are written, then 3 items of 2 bytes ("123456"), so the file holds
    // "abc\nxyzw123456", 14 bytes. readLine(10) takes "abc\n", read(1,3) takes "xyz", and the
    // position is 7. seek(-2,2) goes two bytes before the end, so read(2,1) gives "56". After the
    // rewind, readLine(2) keeps room for the NUL and returns "a".
    ASSERT_EQ(run("out = FileSystem.open('s.txt', FileSystem.WRITE) written = out:write('abc\\nxyzw') "
                  "pairs = out:write('12345678', 2, 3) out:close() "
                  "s = FileSystem.open('s.txt') line = s:readLine(10) three = s:read(1, 3) "
                  "pos = s:position() s:seek(-2, 2) tail = s:read(2, 1) s:rewind() first = s:readLine(2) "
                  "size = s:length() canWrite = s:canWrite() s:read(1, 100) atEnd = s:eof() "
                  "lastLine = s:readLine(10)"),
              "");
    expectGlobals({{"written", "8"},
                   {"pairs", "3"},
                   {"line", "abc\n"},
                   {"three", "xyz"},
                   {"pos", "7"},
                   {"tail", "56"},
                   {"first", "a"},
                   {"size", "14"},
                   {"canWrite", "false"},
                   {"atEnd", "true"},
                   {"lastLine", "nil"},
                   {"FileSystem.open('none.txt')", "nil"}});
    const std::string create = "f = FileStream.create('" + path("s.txt") + "', 'rb')";
    ASSERT_EQ(run(create), "");
    expectGlobals({{"f:read(3, 1)", "abc"}, {"f:canRead()", "true"}});
    // Each bad count or size ends in a script error. readLine(0) leaves no room for the NUL, and
    // writing 2 items of 2 bytes asks for 4 of the 3 bytes given.
    expectRefusals({{"f:read(1, -1)", "The item count must be a whole number"},
                    {"f:read(1e9, 1e9)", "The item size must be a whole number"},
                    {"f:readLine(0)", "room for the terminating NUL"},
                    {"f:write('abc', 2, 2)", "Writing more bytes than the data holds."}});
}

TEST_F(CoreMembersFromScriptsTest, ControllerMembersAnswerAndCheckTheirKinds)
{
    // Registering two functions for 'update' keeps both, in the order they were registered.
    ASSERT_EQ(run("sc = ScriptController.getActive() sc:registerCallback('update', 'onUpdate') "
                  "sc:registerCallback('update', 'onLater') updates = sc:getCallbacks(ScriptController.UPDATE)"),
              "");
    expectGlobals({{"table.concat(updates, ',')", "onUpdate,onLater"},
                   {"#sc:getCallbacks(ScriptController.KEY_EVENT)", "0"},
                   {"ScriptController.toCallback('keyEvent')", "KEY_EVENT"},
                   {"ScriptController.toCallback('nothing')", "INVALID_CALLBACK"},
                   {"sc:isScriptLoaded('x.lua')", "false"},
                   {"sc:enumToString('Logger::Level', 1)", "LEVEL_WARN"},
                   {"ScriptFunction.new('a.b'):getName()", "a.b"}});
    // CALLBACK_COUNT is index 12, one past the last of the 12 kinds, so it is refused.
    // INVALID_CALLBACK is refused as out of range too.
    expectRefusals(
        {{"sc:getCallbacks('CALLBACK_COUNT')", "Parameter 1: index 12 is out of range (12 script callback kinds)."},
         {"sc:getCallbacks(ScriptController.INVALID_CALLBACK)", "out of range"},
         {"sc:enumToString('Nothing::Here', 0)", "Unrecognized enumeration type 'Nothing::Here'."}});
}

TEST_F(CoreMembersFromScriptsTest, AScriptTargetRefusesEventsItNeverRegistered)
{
    Node* node = Node::create("n");
    // The pointer is cast first so that Lua receives the ScriptTarget part of the node.
    ScriptUtil::pushObject(L, static_cast<ScriptTarget*>(node), "ScriptTarget", false);
    lua_setglobal(L, "target");
    expectGlobals({{"target:hasScriptEvent('transformChanged')", "true"}, {"target:hasScriptEvent('bogus')", "false"}});
    expectRefusals({{"target:addScriptCallback('bogus', 'f')", "Unsupported script event 'bogus'."},
                    {"target:removeScriptCallback(nil, 'f')", "Unsupported script event ''."}});
    EXPECT_EQ(
        run("target:addScriptCallback('transformChanged', 'f') target:removeScriptCallback('transformChanged', 'f')"),
        "");
    // The global is cleared before the node is released, so the script no longer refers to it.
    lua_pushnil(L);
    lua_setglobal(L, "target");
    node->release();
}

TEST_F(CoreMembersFromScriptsTest, PropertiesValuesThatWouldBeFatalAreScriptErrors)
{
    // The props file has an integer, a word, a value too big for an int, a list, a file path and a
    // child namespace c.
    writeFile("a.props", "root r\n{\n    n = 12\n    word = twelve\n    big = 99999999999\n    m = 1,2,3\n"
                         "    file = a.props\n    child c\n    {\n        x = 1\n    }\n}\n");
    writeFile("bad.props", "root\n{\n    = 1\n}\n");
    ASSERT_EQ(run("p = Properties.create('a.props#r')"), "");
    // 12 read as an int, a long and a float adds up to 36. A missing key gives 0. big fits in a
    // long but not in an int.
    expectGlobals({{"p:getInt('n') + p:getLong('n') + p:getFloat('n')", "36"},
                   {"p:getInt('absent')", "0"},
                   {"p:getLong('big')", "99999999999"},
                   {"select(2, p:getPath('file')) ~= nil", "true"},
                   {"p:getPath('word')", "false"},
                   {"p:clone():getId()", "r"},
                   {"p:getNamespace('c'):getParentId()", ""},
                   {"Properties.getPropertiesFromNamespacePath(p, {'c'}):getString('x')", "1"},
                   {"table.concat({Properties.splitURL('a.lua#f')}, '|')", "a.lua|f"},
                   {"select(2, Properties.splitNamespacePath('f.props#a/b'))[2]", "b"},
                   {"Properties.new():getNamespace()", ""}});
    expectRefusals({{"p:getInt('word')", "The property 'word' is not an integer."},
                    {"p:getInt('big')", "The property 'big' is not an integer."},
                    {"p:getFloat('word')", "is not a float."},
                    {"p:getMatrix('m', Matrix.new())", "The property 'm' is not a matrix."},
                    {"Properties.create('')", "from an empty URL"},
                    {"Properties.create('bad.props')", "The properties of 'bad.props' are malformed"},
                    {"Properties.getPropertiesFromNamespacePath(p, {1})", "list of namespace ids"}});
    // Merging a namespace's own child into it must also succeed; after that, p holds c's x.
    ASSERT_EQ(run("q = Properties.new() q:mergeFrom(p) p:mergeFrom(p:getNamespace('c'))"), "");
    expectGlobals({{"q:getString('n')", "12"}, {"p:getString('x')", "1"}});
}

} // namespace
