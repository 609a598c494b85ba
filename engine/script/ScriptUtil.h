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

class Ref;

/**
 * The untyped half of the script binding layer: what every bound member needs at run time
 * whatever its C++ types. ScriptBinding.h builds the typed bindings on top of it.
 */
class ScriptUtil
{
public:
    /**
     * What the binding layer knows of a bound class while scripts run: one record per C++ class
     * (a static of its ClassInfo), whose address is the class's key. A value carries the key of its
     * class inside its own block, where no script can change it: that, not the metatable, is what
     * a call checks.
     */
    struct ClassTag
    {
        /** The joined (metatable) name; null until the class is bound. */
        const std::string* joined;
        /** The object's own count, when it has one (found from its dynamic type for a polymorphic class). */
        Ref* (*counted)(void* instance);
        /** Ends an object a script owns: releases a counted one, deletes any other (null: it cannot be). */
        void (*dispose)(void* instance);
        /** Whether owners drop objects of the class while they live (the objects then call forget as they go). */
        bool tracked;
        /** A plain value class (copyable data: vectors, pairs): what a call is given of one is for the call. */
        bool plain;
    };

    /**
     * A bound object as Lua holds it: a full userdata of this block, made only by the binding
     * layer. A value is either owned by the script (it holds a reference of its own, or deletes the
     * object when collected) or lent, and a lent value is tied to the counted object behind it:
     * its own object when that is counted, else the counted owner whose member lent it (followed
     * through lent owners). It empties when that object goes. A part of an object the script owns
     * outright (uncounted) shares that object with the script's value instead: the object ends
     * when the last of them goes. A part its owner drops while the owner lives belongs to a
     * tracked class and empties as it goes.
     */
    struct LuaObject
    {
        /** The block's own address: a userdata that does not hold it was not made here. */
        const LuaObject* self;
        /** The class the value is now, and the object seen as that class (null once emptied). */
        const ClassTag* tag;
        void* instance;
        /** The class the value came as, and the object seen as that class; a value ends as it. */
        const ClassTag* originTag;
        void* origin;
        /** The object's own count, null for an uncounted object. */
        Ref* counted;
        /** The counted owner a lent part is tied to (not held: the value empties when it goes). */
        Ref* root;
        /**
         * The shared holder of an object the script owns outright once it lent parts of itself,
         * held by the script's value and by each part (given back when the value is collected).
         */
        Ref* holder;
        /** The tracked object whose end empties this value (itself, or the part it was lent by). */
        void* watch;
        /** References the script added through this value (addRef) and has not given back. */
        unsigned int added;
        /** Bound calls under way that work on this value; its finaliser waits for them. */
        unsigned short busy;
        bool owned;
        /** Finalised while a call was working on it: the call ends it. */
        bool doomed;
    };

    /**
     * Where a lent object comes from, for pushObject: a stack index (above 0) holds the value whose
     * member lent it; LENT_BY_PROGRAM for what lives as long as the program (a static's result, the
     * game); LENT_FOR_CALL for an argument of a script call: an object of a plain value class or of
     * a tracked class (a contact point, a collision pair, a message being delivered) is the
     * caller's for the call, and its value empties when the call returns.
     */
    static constexpr int LENT_BY_PROGRAM = 0;
    static constexpr int LENT_FOR_CALL = -1;

    /**
     * Why a bound call failed; the message is left on the Lua stack until it is raised. It also
     * carries the arguments whose owner may drop them while the call converts the others (a log
     * sink may run meanwhile): the call checks them again before it runs.
     */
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
        int watchedCount = 0;
        struct Watched
        {
            const LuaObject* object;
            int index;
        } watched[24];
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

        /**
         * Whether a call holds the objects it is given for its length (every call does, but the one
         * that reads a count for the script: the count must be the script's own).
         */
        bool holds = true;
    };

    /** Converts a view of an object as one class into a view as another (null when it is none). */
    using Upcast = void* (*)(void* derived);

    /** Pushes a new Lua function that dispatches to the binding; returns the binding to fill. */
    static Binding* pushBinding(lua_State* state, const std::string& name);

    /**
     * Creates the class table and the metatable of a bound class. The qualified name may hold
     * scopes ("Control::Listener"): the metatable is then registered under the joined name
     * ("ControlListener") and the table stored in its outer class's table under the inner name.
     * Leaves nothing on the stack. The class's values carry `tag`; their finaliser gives back what
     * they hold (see LuaObject).
     */
    static void registerClass(lua_State* state, const char* qualifiedName, ClassTag& tag);

    /** Pushes the class table of a class (created along the scope path when missing). */
    static void pushClassTable(lua_State* state, const char* qualifiedName);

    /** "Control::Listener" -> "ControlListener". */
    static std::string joinedName(const char* qualifiedName);

    /** Records that objects of `derived` (whose key is `derivedKey`) may stand where `base` is expected. */
    static void registerDerived(lua_State* state, const char* base, const char* derived, const void* derivedKey,
                                Upcast upcast, Upcast downcast = nullptr);

    /** The record of the bound class of this joined name in the state; null when none is bound. */
    static const ClassTag* tagOf(lua_State* state, const char* joined);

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

    /**
     * Pushes a bound object (nil for null) of the class `tag`, owned by the script or lent by
     * `lender` (a stack index or one of the LENT_ constants).
     */
    static void pushObject(lua_State* state, void* instance, const ClassTag* tag, bool owned, int lender);

    /** The same for the class bound under the joined name `metatable`. */
    static void pushObject(lua_State* state, void* instance, const char* metatable, bool owned,
                           int lender = LENT_BY_PROGRAM);

    /**
     * The script hands the object it owns at `index` to the engine, which will end it: the value
     * is lent from now on, by `owner` (the counted object that keeps it now, null for the program).
     */
    static void handOver(lua_State* state, int index, Ref* owner);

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

    /** The value at `index` when it is of exactly the class bound under this joined name, else null. */
    static LuaObject* getSelf(lua_State* state, int index, const char* metatable);

    /**
     * The same for the class whose key is `classKey` (its ClassTag): every bound call checks its
     * object this way, by the class the value's own block names.
     */
    static LuaObject* getSelf(lua_State* state, int index, const void* classKey)
    {
        LuaObject* object = boundObject(state, index);
        return object && object->tag == classKey ? object : nullptr;
    }

    /** The block of a value the binding layer made, at `index`; null for anything else. */
    static LuaObject* boundObject(lua_State* state, int index)
    {
        if (lua_type(state, index) != LUA_TUSERDATA || lua_rawlen(state, index) != sizeof(LuaObject))
            return nullptr;
        auto* object = static_cast<LuaObject*>(lua_touserdata(state, index));
        return object->self == object ? object : nullptr;
    }

    /**
     * A string argument: its text; null for nil when a null text is allowed. Anything else is
     * a fatal report.
     */
    static const char* getString(lua_State* state, int index, bool isStdString);

    /** True for a userdata made by the binding layer (one a script-side cast may change). */
    static bool isBoundObject(lua_State* state, int index) { return boundObject(state, index) != nullptr; }

    /** Pushes an error message and returns false, for use in conversion code. */
    static bool fail(lua_State* state, CallError& error, const char* format, ...);

    /** Raises a failed call's error in Lua; does not return. */
    static int raise(lua_State* state, const CallError& error);

    /** The enumeration-to-string converter used for "[Type]" in script signatures. */
    static std::string stringFromEnumGlobal(const std::string& type, int value);
};

} // namespace tessera
