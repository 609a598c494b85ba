/*
 * Tests the ScriptController through ScriptFixture, which gives each test a freshly initialized
 * controller whose resource path is a new temporary folder. Each test first defines Lua functions
 * with run(), then drives the controller: it loads scripts, registers callbacks by kind and name,
 * dispatches events, or calls functions by name with a signature string. Results are read back as
 * text through global(), and failures through warnings(). Tests that close and re-initialize the
 * controller must reassign L, because the fixture's helpers use that pointer.
 */
#include "ScriptFixture.h"

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"
#include "foundation/Ref.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <lua.hpp>

using namespace tessera;

namespace
{

using ScriptControllerTest = test::ScriptFixture;

// Without the force flag, a loaded script is not run again. A script that failed is not recorded
// as loaded, so a later load of the same name runs the file again.
TEST_F(ScriptControllerTest, LoadsAScriptOnceReloadsOnDemandAndRetriesAfterAnError)
{
    // The chunk counts its own runs: the first run turns nil into 1, so the global shows how many
    // times the file executed.
    writeFile("count.lua", "runs = (runs or 0) + 1");
    controller.loadScript("count.lua");
    // This second plain load is a no-op because the name is already loaded, so runs stays "1".
    controller.loadScript("count.lua");
    EXPECT_EQ(global("runs"), "1");
    // The second argument forces the reload, so runs goes from 1 to 2.
    controller.loadScript("count.lua", true);
    EXPECT_EQ(global("runs"), "2");

    // Only the controller's warning prefix is checked; the parse message after it comes from Lua.
    writeFile("broken.lua", "this is not lua");
    controller.loadScript("broken.lua");
    EXPECT_NE(warnings().find("Failed to run Lua script with error: '"), std::string::npos);
    EXPECT_FALSE(controller.isScriptLoaded("broken.lua"));
    // The same name is rewritten with valid text. Because the failed load left no record, the next
    // plain load runs it.
    writeFile("broken.lua", "fixed = true");
    controller.loadScript("broken.lua");
    EXPECT_EQ(global("fixed"), "true");
    EXPECT_TRUE(controller.isScriptLoaded("broken.lua"));
}

// Text before '#' is loaded as a file and the name after it is returned. Text without '#' is
// returned unchanged, and so is a string whose file part before '#' is empty.
TEST_F(ScriptControllerTest, LoadUrlLoadsTheFileAndNamesTheFunction)
{
    writeFile("game.lua", "loaded = true");
    EXPECT_EQ(controller.loadUrl("game.lua#onUpdate"), "onUpdate");
    EXPECT_EQ(global("loaded"), "true");
    EXPECT_EQ(controller.loadUrl("plainName"), "plainName");
    EXPECT_EQ(controller.loadUrl("#onlyFunction"), "#onlyFunction");
}

// Relative names given to dofile, loadfile and require resolve against the resource path, which is
// the fixture's temporary folder.
TEST_F(ScriptControllerTest, FilesLoadedFromScriptsAreFoundUnderTheResourcePath)
{
    writeFile("module.lua", "return 42");
    writeFile("required.lua", "return { answer = 7 }");
    // All three loaders run in one chunk, so any failure shows up as non-empty error text.
    EXPECT_EQ(run("fromDofile = dofile('module.lua') fromLoadfile = loadfile('module.lua')() "
                  "fromRequire = require('required').answer"),
              "");
    EXPECT_EQ(global("fromDofile"), "42");
    EXPECT_EQ(global("fromLoadfile"), "42");
    EXPECT_EQ(global("fromRequire"), "7");
}

TEST_F(ScriptControllerTest, PrintJoinsItsArgumentsAsTableConcatDoes)
{
    // Strings and numbers are joined with tabs; anything else is table.concat's own error.
    const struct
    {
        const char* chunk;
        const char* printed;
        const char* error;
    } cases[] = {
        {"print('a', 1, 2.5)", "a\t1\t2.5\n", ""},
        {"print()", "\n", ""},
        {"print('a', nil, 'b')", "", "at index 2 in table for 'concat'"},
        {"print('a', true)", "", "at index 2 in table for 'concat'"},
        {"print('a', nil)", "", "at index 2 in table for 'concat'"},
    };
    for (const auto& c : cases)
    {
        // printed() is a static buffer shared by every case, so it is emptied before each case to
        // compare only that case's output.
        printed().clear();
        const std::string error = run(c.chunk);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.chunk << ": " << error;
        // When c.error is empty, find on the previous line matches at position 0, so this check is
        // what actually asserts the success or failure of the chunk.
        EXPECT_EQ(error.empty(), *c.error == 0) << c.chunk;
        EXPECT_EQ(printed(), c.printed) << c.chunk;
    }
}

// The argv strings are written to look like Lua code; they must arrive as plain strings in arg, so
// 'ran' stays nil and os.exit never runs.
TEST_F(ScriptControllerTest, CommandLineArgumentsArriveAsDataAndNeverRun)
{
    std::string argv0 = "skidder", argv1 = "]] ran = true --[[", argv2 = "os.exit(3)";
    // The pointers point into the std::string buffers, which outlive the initialize call that
    // reads them.
    char* argv[] = {&argv0[0], &argv1[0], &argv2[0]};
    Platform::setArguments(3, argv);
    // Initializing again builds arg from the arguments just set; the state may be new, so L is
    // taken again.
    controller.initialize();
    L = controller.getLuaState();
    // Arguments are platform-wide, so they are cleared before later tests run.
    Platform::setArguments(0, nullptr);
    EXPECT_EQ(global("arg[0]"), "skidder");
    EXPECT_EQ(global("arg[1]"), "]] ran = true --[[");
    EXPECT_EQ(global("arg[2]"), "os.exit(3)");
    EXPECT_EQ(global("ran"), "nil");
}

TEST_F(ScriptControllerTest, RegisteringTwiceRunsTwiceAndOneRemovalRemovesOne)
{
    run("keys = {} function onKey(evt, key) keys[#keys + 1] = evt .. ':' .. key end");
    controller.registerCallback("keyEvent", "onKey");
    controller.registerCallback("keyEvent", "onKey");
    controller.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    // Both duplicate entries ran, giving 2 entries. The event and key arrive as their enum names.
    EXPECT_EQ(global("#keys"), "2");
    EXPECT_EQ(global("keys[1]"), "KEY_PRESS:KEY_A");

    controller.unregisterCallback("keyEvent", "onKey");
    controller.keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_ESCAPE);
    // One removal left one entry, so the release adds exactly one record: 2 + 1 = 3.
    EXPECT_EQ(global("#keys"), "3");
    EXPECT_EQ(global("keys[3]"), "KEY_RELEASE:KEY_ESCAPE");
}

TEST_F(ScriptControllerTest, UnknownCallbackKindsWarn)
{
    controller.registerCallback("jumpEvent", "f");
    EXPECT_NE(warnings().find("Invalid script callback function specified: jumpEvent"), std::string::npos);
    // Warnings are cleared between the two calls, so the second find proves that unregistering
    // warns on its own.
    clearWarnings();
    controller.unregisterCallback("jumpEvent", "f");
    EXPECT_NE(warnings().find("Invalid script callback function specified: jumpEvent"), std::string::npos);
}

// Records from separate calls are joined with '|'. initialize passes no arguments, so the first
// record is empty and the expected text begins with '|'.
TEST_F(ScriptControllerTest, EveryDispatcherPassesItsArguments)
{
    run("seen = {} "
        "function record(...) seen[#seen + 1] = table.concat({...}, ',') end");
    for (const char* kind : {"initialize", "update", "render", "resizeEvent", "touchEvent"})
        controller.registerCallback(kind, "record");
    controller.initializeGame();
    controller.update(16.5f);
    controller.render(2.0f);
    controller.resizeEvent(800, 600);
    controller.touchEvent(Touch::TOUCH_MOVE, -3, 4, 0);
    // Trace: "" then "16.5", "2", "800,600" and "TOUCH_MOVE,-3,4,0" joined with '|' give the
    // expected string.
    EXPECT_EQ(global("table.concat(seen, '|')"), "|16.5|2|800,600|TOUCH_MOVE,-3,4,0");
}

TEST_F(ScriptControllerTest, TheMouseChainStopsAtTheFirstTrue)
{
    run("calls = '' "
        "function first(evt, x, y, wheel) calls = calls .. 'a' return false end "
        "function second(evt, x, y, wheel) calls = calls .. 'b' return evt == 'MOUSE_WHEEL' and wheel == -1 end "
        "function third() calls = calls .. 'c' return true end");
    // With no mouse callbacks registered, the dispatch answers false.
    EXPECT_FALSE(controller.mouseEvent(Mouse::MOUSE_MOVE, 1, 2, 0));
    for (const char* function : {"first", "second", "third"})
        controller.registerCallback("mouseEvent", function);
    EXPECT_TRUE(controller.mouseEvent(Mouse::MOUSE_WHEEL, 1, 2, -1));
    // first returns false and appends 'a'; second sees MOUSE_WHEEL with a wheel of -1, appends 'b'
    // and returns true. third never runs, so calls is "ab".
    EXPECT_EQ(global("calls"), "ab");
}

// A bool call whose result is not a boolean warns and names the type it got. A function that
// returns nothing counts as nil.
TEST_F(ScriptControllerTest, ANonBooleanAnswerWarnsAndCountsAsFalse)
{
    run("function answersNumber() return 1 end function answersNothing() end");
    EXPECT_FALSE(controller.executeFunction<bool>("answersNumber"));
    EXPECT_NE(warnings().find("boolean expected, got number"), std::string::npos);
    EXPECT_FALSE(controller.executeFunction<bool>("answersNothing"));
    EXPECT_NE(warnings().find("boolean expected, got nil"), std::string::npos);
}

TEST_F(ScriptControllerTest, CallbacksMayChangeTheListWhileItIsDispatched)
{
    run("order = '' function setController(c) controller = c end "
        "function selfRemoving() order = order .. 's' controller:unregisterCallback('update', 'selfRemoving') end "
        "function adding() order = order .. 'a' controller:registerCallback('update', 'late') end "
        "function late() order = order .. 'l' end");
    // The controller is pushed as a ScriptController object, so the Lua functions can call its
    // methods with ':' syntax.
    controller.executeFunction<void>("setController", "<ScriptController>", &controller);

    controller.registerCallback("update", "adding");
    controller.registerCallback("update", "selfRemoving");
    // Trace: the list is [adding, selfRemoving]. Index 1 runs adding, which appends late. Index 2
    // runs selfRemoving, which leaves and shifts late into index 2. Index 3 is now past the end,
    // so the walk stops.
    controller.update(1.0f);
    // The walk goes by index: "selfRemoving" left and "late" moved up into the slot already run.
    EXPECT_EQ(global("order"), "as");
    controller.update(1.0f);
    // The list is [adding, late]. adding appends a second late, and both lates run, giving "a",
    // "l", "l". That makes three entries.
    EXPECT_EQ(global("order"), "asall");
    EXPECT_EQ(controller.getCallbacks(ScriptController::UPDATE).size(), 3u);
}

// The second finalize finds the finalize list already empty, so onFinalize has run once in all.
TEST_F(ScriptControllerTest, FinalizeRunsTheFinalizersOnceAndEmptiesEveryList)
{
    run("finalized = 0 function onFinalize() finalized = finalized + 1 end function onUpdate() end");
    controller.registerCallback("finalize", "onFinalize");
    controller.registerCallback("update", "onUpdate");
    controller.finalize();
    controller.finalize();
    EXPECT_EQ(global("finalized"), "1");
    EXPECT_TRUE(controller.getCallbacks(ScriptController::UPDATE).empty());
}

// A plain Ref that can live on the stack; its count shows whether a script took or released a
// reference.
struct Tracked : Ref
{
};

TEST_F(ScriptControllerTest, EverySignatureLetterRoundTrips)
{
    // select('#', ...) counts nil arguments too, so n is 14 even with the nil in the 13th place.
    run("function capture(...) got = {...} n = select('#', ...) end");
    int marker = 0;
    // Every integer letter, 'l' and the 'u' forms included, takes an int from the arguments.
    controller.executeFunction<void>("capture", "bchildfpsuiuluhs[Logger::Level]", 1, 'A', 300, -7, -2000000000, 2.5,
                                     0.25, &marker, "text", 4000000000u, 4000000001u, 65535u, nullptr,
                                     static_cast<int>(Logger::LEVEL_WARN));
    // Fourteen signature groups match fourteen arguments. The last five are "ui", "ul", "uh", "s"
    // and the bracketed enumeration; the nullptr string arrives as nil.
    EXPECT_EQ(global("n"), "14");
    const char* expected[] = {"true",  "65",   "300",        "-7",         "-2000000000", "2.5", "0.25",
                              nullptr, "text", "4000000000", "4000000001", "65535",       "nil", "LEVEL_WARN"};
    for (int i = 0; i < 14; ++i)
    {
        // Entry 8 is a light userdata whose text is an address, so it is skipped here and compared
        // by pointer below.
        if (expected[i])
        {
            EXPECT_EQ(global(("got[" + std::to_string(i + 1) + "]").c_str()), expected[i]) << "argument " << i + 1;
        }
    }
    EXPECT_EQ(global("type(got[8])"), "userdata");
    lua_getglobal(L, "got");
    lua_rawgeti(L, -1, 8);
    EXPECT_EQ(lua_touserdata(L, -1), &marker);
    // This pops both got and its element, restoring the stack height.
    lua_pop(L, 2);
}

// Pushing a <Ref> lends it: the count stays 1 while the script holds it and after collection. A
// null object arrives as nil.
TEST_F(ScriptControllerTest, ObjectsArriveBorrowedWithTheirClassMetatable)
{
    run("function capture(object, none) got = object missing = none end");
    Tracked tracked;
    controller.executeFunction<void>("capture", "<Ref><Ref>", static_cast<Ref*>(&tracked), nullptr);
    EXPECT_EQ(global("got:getRefCount()"), "1");
    EXPECT_EQ(global("missing"), "nil");
    run("got = nil collectgarbage()");
    EXPECT_EQ(tracked.getRefCount(), 1u);
}

TEST_F(ScriptControllerTest, AnUnnamedEnumerationValueArrivesAsAnEmptyString)
{
    run("function capture(level) got = level end");
    // 99 names no Logger::Level value, so it arrives as an empty string.
    controller.executeFunction<void>("capture", "[Logger::Level]", 99);
    EXPECT_EQ(global("got"), "");
}

TEST_F(ScriptControllerTest, DottedNamesAreWalkedThroughTables)
{
    run("a = { b = { c = function(x) reached = x end } } number = 5");
    // Every call by name must leave the stack at this height, whether it succeeds or fails.
    const int height = lua_gettop(L);
    controller.executeFunction<void>("a.b.c", "i", 9);
    EXPECT_EQ(global("reached"), "9");
    EXPECT_EQ(lua_gettop(L), height);

    // Each step's table stays on the stack until the call: a long name has room made for it.
    run("deep = {} deep.deep = deep deep.f = function(x) deeper = x end");
    // The path is 101 "deep" steps plus "f", walked through a table that refers to itself.
    std::string longName = "deep";
    for (int i = 0; i < 100; ++i)
        longName += ".deep";
    controller.executeFunction<void>((longName + ".f").c_str(), "i", 3);
    EXPECT_EQ(global("deeper"), "3");
    EXPECT_EQ(lua_gettop(L), height);

    // These names index a number, have an empty segment in the middle or at the end, or start at
    // an absent global. Each warns without "with error" and leaves the stack height unchanged.
    for (const char* name : {"number.field", "a..c", "a.b.", "missing.x.y"})
    {
        clearWarnings();
        controller.executeFunction<void>(name);
        EXPECT_EQ(warnings(),
                  std::string("tessera::ScriptController::executeFunctionHelper -- Failed to call function '") + name +
                      "'\n")
            << name;
        EXPECT_EQ(lua_gettop(L), height) << name;
    }
}

// Callback names are taken once and looked up at each call: what they name may come later.
TEST_F(ScriptControllerTest, RegisteredNamesFindWhatIsDefinedAfterThem)
{
    controller.registerCallback("update", "later.table.onUpdate");
    controller.update(1.0f);
    // The name is looked up only when the callback is dispatched, so a name that is not yet
    // defined warns on the frame and stays registered.
    EXPECT_NE(warnings().find("Failed to call function 'later.table.onUpdate'\n"), std::string::npos) << warnings();
    clearWarnings();

    run("later = { table = { onUpdate = function(elapsed) total = (total or 0) + elapsed end } }");
    controller.update(2.0f);
    EXPECT_EQ(global("total"), "2");
    run("later.table.onUpdate = function(elapsed) total = total + 10 * elapsed end");
    // The replaced function is found on this call: 2 + 10 * 1 = 12.
    controller.update(1.0f);
    EXPECT_EQ(global("total"), "12");
    EXPECT_EQ(warnings(), "");

    // Removed and added again, it runs once per frame.
    controller.unregisterCallback("update", "later.table.onUpdate");
    // After the removal, nothing runs, so the total stays 12.
    controller.update(1.0f);
    EXPECT_EQ(global("total"), "12");
    controller.registerCallback("update", "later.table.onUpdate");
    controller.update(1.0f);
    // Registered once more, the callback runs once: 12 + 10 * 1 = 22.
    EXPECT_EQ(global("total"), "22");

    // A state made anew knows none of the old one's names, and finds them again.
    controller.close();
    controller.initialize();
    L = controller.getLuaState();
    run("function again() calls = (calls or 0) + 1 end");
    controller.registerCallback("update", "again");
    controller.update(1.0f);
    controller.executeFunction<void>("again");
    // One call comes from the frame callback and one from the direct call.
    EXPECT_EQ(global("calls"), "2");
}

// The same name through both paths, a frame callback and a call by text, as what it names comes,
// is replaced with its table, and goes.
TEST_F(ScriptControllerTest, EveryCallFollowsWhatANameLeadsToNow)
{
    const char* const missing = "tessera::ScriptController::executeFunctionHelper -- Failed to call function "
                                "'later.onUpdate'\n";
    const struct
    {
        const char* chunk;
        const char* calls;
        const char* warning;
    } steps[] = {
        {"calls = ''", "", missing},
        {"later = { onUpdate = function() calls = calls .. 'a' end }", "aa", ""},
        {"later = { onUpdate = function() calls = calls .. 'b' end }", "aabb", ""},
        {"later = 5", "aabb", missing},
        {"later = { onUpdate = function() calls = calls .. 'c' end }", "aabbcc", ""},
    };
    controller.registerCallback("update", "later.onUpdate");
    for (const auto& step : steps)
    {
        clearWarnings();
        EXPECT_EQ(run(step.chunk), "");
        // Each step with a defined function grows calls by two letters, one per path.
        controller.update(1.0f);
        controller.executeFunction<void>("later.onUpdate");
        EXPECT_EQ(global("calls"), step.calls) << step.chunk;
        EXPECT_EQ(warnings(), std::string(step.warning) + step.warning) << step.chunk;
    }
}

// The callback also has a new name called while it runs, which could take the place its own
// name had: the failure still names the callback.
TEST_F(ScriptControllerTest, ACallbackMayRemoveItselfAndAFailureStillNamesIt)
{
    // leaves removes itself, calls another function by name, then fails. The warning must still
    // name 'leaves'. error at level 0 adds no position to the message.
    run("function setController(c) controller = c end function other() end "
        "function leaves() controller:unregisterCallback('render', 'leaves') "
        "controller:callLogFunction('other', 0, '') error('gone', 0) end");
    controller.executeFunction<void>("setController", "<ScriptController>", &controller);
    controller.registerCallback("render", "leaves");
    controller.render(1.0f);
    EXPECT_EQ(warnings(), "tessera::ScriptController::executeFunctionHelper -- Failed to call function 'leaves' "
                          "with error 'gone'.\n");
    // The self-removal holds even though the call ended in an error.
    EXPECT_TRUE(controller.getCallbacks(ScriptController::RENDER).empty());
}

// Tables with metatables are walked through their __index, whose failure is a failed lookup.
TEST_F(ScriptControllerTest, NamesAreFoundThroughMetatables)
{
    // The __index on _G serves 'lazy' and raises an error for any other key. Such a raise is
    // reported as a failed lookup, with no "with error" text.
    run("setmetatable(_G, {__index = function(_, key) if key == 'lazy' then return function(x) got = x end end "
        "error('undefined ' .. key, 0) end}) "
        "box = setmetatable({}, {__index = {inner = {f = function() inside = true end}}})");
    controller.executeFunction<void>("lazy", "i", 4);
    controller.executeFunction<void>("box.inner.f");
    EXPECT_EQ(global("got"), "4");
    EXPECT_EQ(global("inside"), "true");
    EXPECT_EQ(warnings(), "");
    controller.executeFunction<void>("undefinedName");
    controller.executeFunction<void>("undefinedTable.f");
    EXPECT_EQ(warnings(), "tessera::ScriptController::executeFunctionHelper -- Failed to call function "
                          "'undefinedName'\ntessera::ScriptController::executeFunctionHelper -- Failed to call "
                          "function 'undefinedTable.f'\n");
}

// An integer pushed below the calls acts as a sentinel: after failing and succeeding calls, both
// the height and the top value must be unchanged.
TEST_F(ScriptControllerTest, FailingCallsWarnAndKeepTheStackHeight)
{
    run("function fails() error('deliberate', 0) end function yes() return true end");
    lua_pushinteger(L, 11);
    const int height = lua_gettop(L);
    controller.executeFunction<void>("fails");
    EXPECT_EQ(warnings(),
              "tessera::ScriptController::executeFunctionHelper -- Failed to call function 'fails' with error "
              "'deliberate'.\n");
    clearWarnings();
    controller.executeFunction<void>("doesNotExist");
    // With no metatable, an absent plain name is called as nil and fails with an error message,
    // unlike a failed dotted lookup.
    EXPECT_NE(warnings().find("Failed to call function 'doesNotExist' with error '"), std::string::npos);
    EXPECT_TRUE(controller.executeFunction<bool>("yes"));
    EXPECT_EQ(lua_gettop(L), height);
    EXPECT_EQ(lua_tointeger(L, -1), 11);
}

// The frame loop's callbacks get the time as a number and fail, warn and find their functions
// (through a metatable on the globals too) as any call by name does.
TEST_F(ScriptControllerTest, FrameCallbacksPassTheTimeAndFailLikeAnyCall)
{
    run("times = '' function onUpdate(t) times = times .. 'u' .. t end "
        "function onRender(t) times = times .. 'r' .. t end "
        "function fails(t) error('deliberate ' .. t, 0) end "
        "setmetatable(_G, {__index = function(_, name) "
        "if name == 'late' then return function(t) times = times .. 'l' .. t end end end})");
    controller.registerCallback("update", "onUpdate");
    controller.registerCallback("update", "fails");
    controller.registerCallback("update", "late");
    controller.registerCallback("render", "onRender");
    controller.registerCallback("render", "missing");
    lua_pushinteger(L, 11);
    const int height = lua_gettop(L);
    controller.update(16.0f);
    controller.render(0.5f);
    // fails and missing only warn; the rest still run in order. 16.0f prints as 16.
    EXPECT_EQ(global("times"), "u16l16r0.5");
    EXPECT_EQ(warnings(),
              "tessera::ScriptController::executeFunctionHelper -- Failed to call function 'fails' with error "
              "'deliberate 16'.\n"
              "tessera::ScriptController::executeFunctionHelper -- Failed to call function 'missing' with error "
              "'attempt to call a nil value'.\n");
    EXPECT_EQ(lua_gettop(L), height);
    EXPECT_EQ(lua_tointeger(L, -1), 11);
}

// convert changes an object's class only within its own classes, and only for bound userdata. Each
// kind of misuse has its own error text.
TEST_F(ScriptControllerTest, ConvertRecastsEngineObjectsOnly)
{
    Tracked tracked;
    run("function keep(o) kept = o end");
    controller.executeFunction<void>("keep", "<Ref>", static_cast<Ref*>(&tracked));
    // Only along the object's own classes: a plain Ref is no FileSystem.
    EXPECT_EQ(run("convert(kept, 'FileSystem')"), "lua_convert - The object is not a 'FileSystem'.");
    // The refused convert left the Ref's metatable as it was.
    EXPECT_EQ(global("getmetatable(kept) == Ref.__metatable"), "true");
    EXPECT_EQ(run("convert(kept, 'Ref')"), "");
    EXPECT_EQ(run("convert(io.stdout, 'Ref')"), "lua_convert - Parameter 1 is not an object of a bound class.");
    // The rejected io.stdout keeps its file type.
    EXPECT_EQ(global("io.type(io.stdout)"), "file");
    EXPECT_EQ(run("convert(kept)"), "Invalid number of parameters (expected 2).");
    EXPECT_EQ(run("convert(1, 2)"),
              "lua_convert - Failed to match the given parameters to a valid function signature.");
}

TEST_F(ScriptControllerTest, LogLevelsCanBeRoutedToAScriptFunction)
{
    run("logged = {} function onLog(level, text) logged[#logged + 1] = level .. '=' .. text end");
    Logger::set(Logger::LEVEL_INFO, "onLog");
    // '%' in the message text reaches the script function unformatted, whether it is logged from
    // C++ or from Lua.
    Logger::log(Logger::LEVEL_INFO, "%s", "100% done");
    EXPECT_EQ(run("Logger.log(Logger.LEVEL_INFO, 'from script 50%')"), "");
    EXPECT_EQ(global("logged[1]"), "LEVEL_INFO=100% done");
    EXPECT_EQ(global("logged[2]"), "LEVEL_INFO=from script 50%");
}

TEST_F(ScriptControllerTest, AFailingLogFunctionDoesNotLoopBackIntoItself)
{
    run("calls = 0 function onWarn(level, text) calls = calls + 1 error('log function broke', 0) end");
    Logger::set(Logger::LEVEL_WARN, "onWarn");
    // The default sink writes to stderr, so stderr is captured around the one failing log call.
    testing::internal::CaptureStderr();
    Logger::log(Logger::LEVEL_WARN, "%s", "first");
    const std::string errors = testing::internal::GetCapturedStderr();
    // One call means the failing log function did not log its own error back into itself.
    EXPECT_EQ(global("calls"), "1");
    // The script's failure and the message it could not take go to the default sink.
    EXPECT_NE(errors.find("log function broke"), std::string::npos);
    EXPECT_NE(errors.find("first"), std::string::npos);
}

TEST_F(ScriptControllerTest, StringsCompareWithoutCase)
{
    EXPECT_EQ(global("strcmpnocase('Track', 'tRACK')"), "0");
    // A negative result means the first string sorts before the second when case is ignored.
    EXPECT_EQ(global("strcmpnocase('a', 'B') < 0"), "true");
    EXPECT_EQ(run("strcmpnocase('a')"), "Invalid number of parameters (expected 2).");
}

} // namespace
