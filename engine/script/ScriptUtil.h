#pragma once

#include "foundation/EnumTable.h"

#include <lua.hpp>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tessera
{

/**
 * The untyped half of the script binding layer: what every bound member needs at run time
 * whatever its C++ types. ScriptBinding.h builds the typed bindings on top of it.
 */
class ScriptUtil
{
public:
    /**
     * A bound object as Lua holds it: a full userdata of the object pointer and an owned flag.
     * Its user value is the metatable of the class it came as, whose pointer `origin` is: a cast
     * (convert) goes along that class's hierarchy only, and the value ends as that class.
     */
    struct LuaObject
    {
        void* instance;
        bool owned;
        // References the script added through this value (addRef) and has not given back.
        unsigned int added;
        void* origin;
    };

    /** Why a bound call failed; the message is left on the Lua stack until it is raised. */
    struct CallError
    {
        enum Kind
        {
            NONE,
            MESSAGE,
            ARGUMENT
        };
        Kind kind = NONE;
        int argument = 0;
    };

    /** One C++ overload of a bound member. */
    /**
     * Keeps a copy of a bound function (a function or member pointer, a capture-less lambda) for
     * an overload. Such functions are plain bytes: one storage type serves them all, instead of a
     * shared-pointer control block compiled for each.
     */
    template <class F>
    static std::shared_ptr<void> storeFunction(const F& function)
    {
        if constexpr (std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F> &&
                      alignof(F) <= alignof(std::max_align_t))
        {
            std::shared_ptr<void> stored(::operator new(sizeof(F)), &releaseStored);
            std::memcpy(stored.get(), &function, sizeof(F));
            return stored;
        }
        else
            return std::make_shared<F>(function);
    }
    static void releaseStored(void* stored) { ::operator delete(stored); }

    struct Overload
    {
        int arity;
        bool (*accepts)(lua_State* state);
        int (*call)(lua_State* state, const void* function, CallError& error);
        std::shared_ptr<void> function;
    };

    /**
     * An overload as a registration describes it: the function's bytes (a function or member
     * function pointer) are read from `function` and kept by the overload made of it.
     */
    struct OverloadEntry
    {
        int arity;
        bool (*accepts)(lua_State* state);
        int (*call)(lua_State* state, const void* function, CallError& error);
        const void* function;
        size_t size;
    };

    /** The overload of an entry, holding its own copy of the function's bytes. */
    static Overload makeOverload(const OverloadEntry& entry);

    /** The failed conversion of a bound call's object (`index`): "'Class' expected."; false. */
    static bool refuseSelf(lua_State* state, CallError& error, int index, const char* metatable);

    /** A refusal a bound function raised (an ArgumentError's message) as the call's error; -1. */
    static int refuseCall(lua_State* state, CallError& error, const std::string& message);

    /** A bound member: its binding name (for messages) and its overloads in declaration order. */
    struct Binding
    {
        std::string name;
        std::vector<Overload> overloads;

        /** Picks the overload by count and Lua types and calls it; -1 with a message on failure. */
        int call(lua_State* state, CallError& error) const;
    };

    /** Converts a view of an object as one class into a view as another (null when it is none). */
    using Upcast = void* (*)(void* derived);

    /** Pushes a new Lua function that dispatches to the binding; returns the binding to fill. */
    static Binding* pushBinding(lua_State* state, const std::string& name);

    /**
     * Creates the class table and the metatable of a bound class. The qualified name may hold
     * scopes ("Control::Listener"): the metatable is then registered under the joined name
     * ("ControlListener") and the table stored in its outer class's table under the inner name.
     * Leaves nothing on the stack. The finaliser releases owned objects.
     */
    static void registerClass(lua_State* state, const char* qualifiedName, lua_CFunction finalizer);

    /** Pushes the class table of a class (created along the scope path when missing). */
    static void pushClassTable(lua_State* state, const char* qualifiedName);

    /** "Control::Listener" -> "ControlListener". */
    static std::string joinedName(const char* qualifiedName);

    /** Records that objects of `derived` may stand where `base` is expected. */
    static void registerDerived(lua_State* state, const char* base, const char* derived, Upcast upcast,
                                Upcast downcast = nullptr);

    /** Whether a class of this joined name is registered in the state. */
    static bool isClassRegistered(lua_State* state, const char* joined);

    /**
     * The fatal report of a class bound before one of its base classes (which would leave the
     * class unknown to every parameter of the base's type). `base` is the base's type name as
     * the compiler spells it (std::type_info::name).
     */
    [[noreturn]] static void reportUnboundBase(const char* qualifiedName, const char* base);

    /** Registers an enumeration: its names become string constants of its enclosing class. */
    static void registerEnum(lua_State* state, const EnumTable& table);

    /** The registered table of an enumeration type name, or null. */
    static const EnumTable* findEnum(const char* type);

    /** Pushes a bound object (nil for null) with the metatable registered under `metatable`. */
    static void pushObject(lua_State* state, void* instance, const char* metatable, bool owned);

    /**
     * The object at a stack index as the class `metatable` (joined name): its own objects and
     * those of every class registered as derived from it. Nil gives null, which fails for a
     * parameter that must not be null. `success` tells whether the conversion worked.
     */
    static void* getObjectPointer(lua_State* state, int index, const char* metatable, bool nonNull, bool* success,
                                  int parameter);

    /**
     * The same, with the class's metatable also found under `classKey` (see getSelf): no lookup of
     * the name unless the object is of a derived class.
     */
    static void* getObjectPointer(lua_State* state, int index, const void* classKey, const char* metatable,
                                  bool nonNull, bool* success, int parameter);

    /**
     * Recasts the bound object at `index` to the bound class of joined name `target` when the
     * object is one: its own class, a base of it, or a derived class its pointer really is.
     * False (the value unchanged) otherwise.
     */
    static bool recast(lua_State* state, int index, const char* target);

    /** The bound object at `index` becomes one of its derived classes, as `instance`. */
    static void retype(lua_State* state, int index, void* instance, const char* metatable);

    /**
     * For the finaliser of the class `metatable`: the owned, live object at `index` when it came
     * as that class, else null. A value recast to that class is handed to its own class's
     * finaliser instead (which then finds it).
     */
    static LuaObject* collectable(lua_State* state, int index, const char* metatable);

    /** The instance of the object at `index` when it carries exactly this metatable, else null. */
    static LuaObject* getSelf(lua_State* state, int index, const char* metatable);

    /**
     * The same, with the metatable kept in the registry under `classKey` (the address of a
     * per-class static, set when the class is bound): every bound call checks its object, and a
     * pointer key spares it hashing the class's name.
     */
    static LuaObject* getSelf(lua_State* state, int index, const void* classKey);

    /**
     * A string argument: its text; null for nil when a null text is allowed. Anything else is
     * a fatal report.
     */
    static const char* getString(lua_State* state, int index, bool isStdString);

    /** True for a userdata made by the binding layer (one a script-side cast may change). */
    static bool isBoundObject(lua_State* state, int index);

    /** Pushes an error message and returns false, for use in conversion code. */
    static bool fail(lua_State* state, CallError& error, const char* format, ...);

    /** Raises a failed call's error in Lua; does not return. */
    static int raise(lua_State* state, const CallError& error);

    /** The enumeration-to-string converter used for "[Type]" in script signatures. */
    static std::string stringFromEnumGlobal(const std::string& type, int value);
};

} // namespace tessera
