#pragma once

#include "foundation/EnumTable.h"

#include <cstdarg>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The interpreter's state, as lua.h declares it: the controller's users need not see Lua.
typedef struct lua_State lua_State;

namespace tessera
{

/**
 * A script function named once: the controller interns the name in its interpreter (split at
 * the dots, kept in the registry) on the first call, so that later calls neither parse nor hash
 * it again. The lookup still happens at each call, so a function (or a table on a dotted path)
 * defined after the name was given is found. Moves, never copies.
 */
class ScriptFunction
{
public:
    ScriptFunction() = default;
    explicit ScriptFunction(std::string name) : _name(std::move(name)) {}
    ScriptFunction(ScriptFunction&& other) noexcept;
    ScriptFunction& operator=(ScriptFunction&& other) noexcept;
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;
    ~ScriptFunction();

    const std::string& getName() const { return _name; }

private:
    friend class ScriptController;
    void forget();

    std::string _name;
    // Lua's LUA_NOREF (ScriptController.cpp checks that they agree).
    static constexpr int NO_REF = -2;

    // The registry reference, valid only in the state of this generation (see ScriptController).
    mutable int _ref = NO_REF;
    // The parts of the interned dotted name, or -1 for the name of a global.
    mutable int _parts = -1;
    mutable unsigned int _generation = 0;
};

/**
 * Owns the game's one Lua interpreter state: creates it with the standard libraries and the
 * bindings it is handed, loads script files, keeps the per-event lists of script callbacks that the
 * frame loop and the input paths fire, and calls script functions by name with typed argument
 * lists (the signature language of CallSignature.h).
 */
class ScriptController
{
public:
    /** The callback kinds, in the order of their names in the configuration's `scripts`. */
    enum ScriptCallback
    {
        INITIALIZE = 0,
        UPDATE,
        RENDER,
        FINALIZE,
        RESIZE_EVENT,
        KEY_EVENT,
        MOUSE_EVENT,
        TOUCH_EVENT,
        GESTURE_SWIPE_EVENT,
        GESTURE_PINCH_EVENT,
        GESTURE_TAP_EVENT,
        GAMEPAD_EVENT,
        CALLBACK_COUNT,
        INVALID_CALLBACK = CALLBACK_COUNT
    };

    /** A class whose objects may stand where a base class is expected, and how to view them so. */
    struct DerivedClass
    {
        std::string name;
        // ScriptUtil::Upcast, spelled out so that this header needs no Lua.
        void* (*upcast)(void* derived);
        // From the base to this class when the object really is one (null when it is not);
        // absent when the base has no run-time type to tell.
        void* (*downcast)(void* base) = nullptr;
        // The class's key (its record in the binding layer), which its values carry.
        const void* key = nullptr;
    };

    /** Turns (enumeration type name, value) into the enumerator's name, or "" when it has none. */
    using EnumConverter = std::string (*)(const std::string& type, int value);

    ScriptController();
    ~ScriptController();
    ScriptController(const ScriptController&) = delete;
    ScriptController& operator=(const ScriptController&) = delete;

    /** Binds the engine classes scripts see into a new interpreter state. */
    using BindingRegistration = void (*)(lua_State* state);

    /**
     * The bindings `initialize` registers in every new state. The controller knows no bound
     * class itself: the game hands it the engine's (registerEngineBindings); without any, scripts
     * see the standard libraries and the controller's own globals only.
     */
    void setBindingRegistration(BindingRegistration registration) { _registerBindings = registration; }

    /** Creates the interpreter state. Every failure here is fatal. */
    void initialize();

    /** Runs the script `finalize` callbacks, empties every callback list and collects garbage. */
    void finalize();

    /** Closes the interpreter state (the controller may be initialized again afterwards). */
    void close();

    /** Runs a script file once; forceReload runs it again. A failed file is retried next time. */
    void loadScript(const char* path, bool forceReload = false);

    /** The function name of "file#function" (loading the file) or of a bare function name. */
    std::string loadUrl(const char* url);

    void registerCallback(const char* callback, const char* function);
    void unregisterCallback(const char* callback, const char* function);

    /** Calls a script function; a null signature passes no arguments. */
    template <class T>
    T executeFunction(const char* function, const char* signature = nullptr, ...);

    /**
     * The va_list forms behind executeFunction; the list is copied, never consumed. The void
     * form tells whether the function was called without error.
     */
    bool executeFunctionV(const char* function, const char* signature, va_list* args);
    bool executeBoolFunctionV(const char* function, const char* signature, va_list* args);

    /**
     * The same calls through an interned name. The function object is not touched once the
     * script runs, so a callback may remove (and so destroy) its own entry.
     */
    bool executeFunctionV(const ScriptFunction& function, const char* signature, va_list* args);
    bool executeBoolFunctionV(const ScriptFunction& function, const char* signature, va_list* args);
    template <class T>
    T executeFunction(const ScriptFunction& function, const char* signature = nullptr, ...);

    // The dispatchers the engine calls each frame or per event.
    void initializeGame();
    void update(float elapsedTime);
    void render(float elapsedTime);
    void resizeEvent(unsigned int width, unsigned int height);
    void keyEvent(int evt, int key);
    void touchEvent(int evt, int x, int y, unsigned int contactIndex);
    bool mouseEvent(int evt, int x, int y, int wheelDelta);

    /** Prints text through the platform's print (the script static `ScriptController.print`). */
    static void print(const char* text);
    static void print(const char* text, const char* more);

    /** The callback kind of a name; INVALID_CALLBACK for any other name. */
    static ScriptCallback toCallback(const char* name);

    /** The controller of an interpreter state (null for a state no controller made). */
    static ScriptController* fromState(lua_State* state);

    /** The initialized controller (the game's); null when none is. */
    static ScriptController* getActive();

    lua_State* getLuaState() const { return _lua; }

    void addDerivedClass(const std::string& base, const DerivedClass& derived);
    const std::vector<DerivedClass>* getDerivedClasses(const std::string& base) const;

    void addEnumConverter(EnumConverter converter);
    std::string enumToString(const std::string& type, int value) const;

    /** The registered function names of one kind, in registration order. */
    const std::vector<ScriptFunction>& getCallbacks(ScriptCallback kind) const { return _callbacks[kind]; }

    bool isScriptLoaded(const std::string& path) const { return _loadedScripts.count(path) != 0; }

    /** Hands a log message to a level's script function; false when the call failed. */
    bool callLogFunction(const char* function, int level, const char* message);

    /**
     * The value at `index`, an argument of the script call under way, is lent for that call only:
     * it empties when the call returns.
     */
    void lendForCall(int index);

    /**
     * The record of the bound class of this joined name (a ScriptUtil::ClassTag; null when none is
     * bound): script events pass objects of one class over and over, and the last one asked is
     * answered without a lookup.
     */
    const void* classTag(const char* joined) const;

private:
    friend class ScriptFunction;

    bool callWith(const char* function, const char* signature, ...);
    const ScriptFunction& named(const char* function);
    bool call(const ScriptFunction& function, const char* signature, va_list* args, int results);
    // Every call asks; almost every call finds the name interned already.
    void intern(const ScriptFunction& function)
    {
        if (function._generation != _generation || function._ref == ScriptFunction::NO_REF)
            internNow(function);
    }
    void internNow(const ScriptFunction& function);
    void forget(ScriptFunction& function);
    /** Gives back the references forgotten while calls were under way. */
    void releaseHeldRefs();
    /** Counts a call under way for as long as it lives. */
    class CallScope
    {
    public:
        explicit CallScope(ScriptController& controller) : _controller(controller) { ++_controller._calls; }
        ~CallScope()
        {
            if (--_controller._calls == 0 && !_controller._heldRefs.empty() && _controller._lua)
                _controller.releaseHeldRefs();
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ScriptController& _controller;
    };
    void runCallbacks(ScriptCallback kind, const char* signature, ...);
    void runStartupChunks();
    void createArgTable();
    void collectGarbage();

    lua_State* _lua = nullptr;
    // Tells this state's interned names from those of an earlier one (unique across controllers).
    unsigned int _generation = 0;
    BindingRegistration _registerBindings = nullptr;
    std::map<std::string, std::vector<DerivedClass>> _hierarchy;
    std::vector<ScriptFunction> _callbacks[CALLBACK_COUNT];
    // Names called by text (executeFunction), interned once; bounded, as scripts choose names.
    std::map<std::string, ScriptFunction, std::less<>> _named;
    ScriptFunction _uncached;
    const ScriptFunction* _lastNamed = nullptr;
    // Calls under way, and the references of names forgotten meanwhile: a call reads its name
    // through its reference after the script ran, so none is given back (and handed out again)
    // before the outermost call returns.
    unsigned int _calls = 0;
    // Values lent for the length of the calls under way (see lendForCall).
    int _lentForCalls = 0;
    mutable std::string _lastClassName;
    mutable const void* _lastClassTag = nullptr;
    std::vector<int> _heldRefs;
    std::set<std::string> _loadedScripts;
    std::vector<EnumConverter> _enumConverters;
};

template <>
void ScriptController::executeFunction<void>(const char* function, const char* signature, ...);

template <>
bool ScriptController::executeFunction<bool>(const char* function, const char* signature, ...);

template <>
void ScriptController::executeFunction<void>(const ScriptFunction& function, const char* signature, ...);

template <>
bool ScriptController::executeFunction<bool>(const ScriptFunction& function, const char* signature, ...);

/** Script names of the callback kinds; the script binding of ScriptController registers them. */
template <>
const EnumTable& enumTable<ScriptController::ScriptCallback>();

/** The case-insensitive string comparison scripts know as "strcmpnocase". */
int strcmpnocase(const char* a, const char* b);

/** Splits "file#id": no '.' at all makes it all id; else the last '#' splits; no '#' is all file. */
void splitScriptUrl(const std::string& url, std::string* file, std::string* id);

} // namespace tessera
