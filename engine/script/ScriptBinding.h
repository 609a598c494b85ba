#pragma once

/*
 * Binding engine classes to Lua. The how-to, with one complete example of binding a new class,
 * is engine/bindings/README.md; follow it.
 *
 * A class is bound once, in a function that the game's binding registration calls (engine/
 * bindings/Bindings.cpp), with a ClassBinding. Members, statics and constructors are given as
 * member-function pointers, function pointers or capture-less lambdas; the parameter and result
 * types decide every conversion, so one line binds one C++ overload:
 *
 *     ClassBinding<Curve>(L, "Curve")                 // a Ref: its base and members come along
 *         .method("getPointCount", &Curve::getPointCount)
 *         .method("evaluate", [](Curve* self, float time, LuaArray<float> out) {
 *             self->evaluate(time, checkedArray(out, self->getComponentCount(), 2));
 *         })
 *         .staticMethod("create", [](unsigned count, unsigned components) {
 *             return owned(Curve::create(count, components));   // the script owns it
 *         })
 *         .enumeration<Curve::InterpolationType>();       // Curve.LINEAR == "LINEAR"
 *
 * - Each function is kept as its bytes (a pointer, or a lambda as itself) beside a call table;
 *   one shared call path converts the arguments through the table, so each conversion is
 *   compiled once per parameter type and a bound function adds only a thunk that calls it and
 *   pushes its result: one per lambda (holding the lambda's body), one per member-function
 *   pointer type.
 * - A member's first parameter is the object (a pointer or reference to the class); give the
 *   same name again to add an overload; overloads are tried in the order given.
 * - `.constructor<A...>()` adds `new` overloads that construct with `new T(A...)`.
 * - Nested classes use their qualified name ("Control::Listener"): the metatable is the joined
 *   name, the table lives in the outer class's table.
 * - `.base<B...>()` for every base class, direct or not, that scripts may pass it as; each must
 *   be bound already (a fatal report otherwise). Ref is added without being named.
 * - Results: a pointer or reference to a bound class is lent, tied to the counted object behind
 *   it (its own, or the call's object's) and emptied when that goes (the rule is in
 *   engine/bindings/README.md and ScriptUtil::LuaObject); `owned(p)` hands it over owned
 *   (released or deleted when collected); a class returned by value is copied into a new owned
 *   object. Enumerations travel as their enumerator names (see EnumTable.h).
 * - Parameters: numbers, booleans, `const char*` (nil gives null), `std::string`,
 *   enumerations, bound classes by pointer (nil allowed), reference or value (nil refused),
 *   and `LuaArray<T>` for C arrays (a Lua table copied into an owned array, or a light
 *   userdata used as it is; for value classes, a table of objects or one object), read through
 *   `checkedArray(array, count, parameter)` with the count the engine reads or writes: a
 *   shorter array is the script's error naming the parameter. A table
 *   passed for a pointer to a value class (vectors, matrices ...) arrives as an owned array of
 *   copies. Such a pointer refuses nil and empty tables, as the engine reads or writes through
 *   it (an output vector); `Nullable<T>` takes nil where null means something. An object the
 *   engine needs (a listener to add, a node to add) is taken by reference, which refuses nil.
 * - Every message is the engine's: "Invalid number of parameters (expected 1 or 2).",
 *   "lua_Curve_evaluate - Failed to match the given parameters to a valid function
 *   signature.", "Failed to convert parameter 1 to type 'Node'." and so on.
 *
 * What lies under it (the conversions, call tables and thunks) is script/BindingMachinery.h;
 * a binding includes this header alone.
 */

#include "script/BindingMachinery.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tessera
{

/** A result the script owns: the last script reference releases (or deletes) it. */
template <class T>
struct Owned
{
    T* object;
};

template <class T>
Owned<T> owned(T* object)
{
    return Owned<T>{object};
}

/**
 * A C array handed over by a script. An array made from a Lua table is owned by its holders
 * and freed with the last of them; one wrapping a light userdata belongs to the script's C side.
 */
template <class T>
class LuaArray
{
public:
    LuaArray() = default;
    explicit LuaArray(T* borrowed) : _pointer(borrowed) {}
    /** A borrowed array whose length is known (one object passed for an array of objects). */
    LuaArray(T* borrowed, size_t count) : _pointer(borrowed), _known(count) {}

    /** A new array of `count` default values (a table's copy), freed with the last of its holders. */
    static LuaArray owned(size_t count)
    {
        LuaArray array;
        array._owned = true;
        array._known = count;
        if (count > 0)
        {
            T* values = new T[count]();
            array._storage = binding::keepArray(values, &binding::deleteArray<T>);
            array._pointer = values;
        }
        return array;
    }

    T* get() const { return _pointer; }
    size_t size() const { return _known; }
    /** No array at all: nil (for arrays of objects) or a null light userdata; not an empty table. */
    bool isNull() const { return !_pointer && !_owned; }

    /**
     * Whether `count` elements may be read or written. A table's copy knows its length, and so
     * does a single object; a light userdata is the script's C side's promise, taken as it stands
     * unless null.
     */
    bool holds(size_t count) const
    {
        if (count == 0)
            return true;
        if (_owned || _known)
            return _known >= count;
        return _pointer != nullptr;
    }

private:
    T* _pointer = nullptr;
    size_t _known = 0;
    bool _owned = false;
    std::shared_ptr<void> _storage;
};

namespace binding
{

/**
 * A bound function's refusal of arguments that only it can check (an array against the count
 * the engine will read); the binding layer raises the message as the script's error.
 */
struct ArgumentError
{
    std::string message;
};

} // namespace binding

/**
 * The elements of an array that the engine reads or writes `count` of, checked first. A table's
 * copy (an empty table too) or a single object must hold all of them; a light userdata is the
 * script's C side's promise, taken unless null. Anything short is the script's error naming the
 * parameter (`parameter`, counted as the script sees it). With `nullable`, no array at all (a
 * null light userdata, or nil for arrays of objects) passes as null, for engine calls that leave
 * a null array alone; a short table never does.
 */
template <class T>
T* checkedArray(const LuaArray<T>& array, size_t count, int parameter, bool nullable = false)
{
    if (array.holds(count) || (nullable && array.isNull()))
        return array.get();
    binding::refuseArray(parameter, array.isNull(), array.size(), count);
}

/**
 * A pointer parameter of a plain value class that may be nil. Without it, nil (or an empty
 * table) for a pointer to a value class is refused: the engine reads or writes through such
 * pointers (an output vector, say). Pointers to other classes may be nil unless the binding
 * takes a reference.
 */
template <class T>
struct Nullable
{
    T* pointer = nullptr;
    operator T*() const { return pointer; }
};

template <class T>
class ClassBinding;

template <class T>
void refMembers(ClassBinding<T>& c);

/**
 * Members written once for the base class B and bound for each class derived from it: the
 * functions take B, and a call still takes only an object of the class it was bound for (with
 * `.members(set)` on that class; a set may apply the sets of B's own bases in turn).
 */
template <class B>
class SharedMembers
{
public:
    SharedMembers(binding::ClassBindingCore& core, const binding::SharedSelf& self) : _core(core), _self(self) {}

    template <class F, class... G>
    SharedMembers& method(const char* name, F function, G... more)
    {
        if constexpr (std::is_member_function_pointer_v<F>)
            add(name, &binding::TableFor<binding::Shared<B>, F>::type::table, &function, sizeof(F));
        else
        {
            static_assert(binding::isPlainFunction<F>, "a bound lambda captures nothing");
            add(name, &binding::TableFor<binding::Shared<B>, decltype(+function), F>::type::table, &function,
                sizeof(F));
        }
        if constexpr (sizeof...(G) > 0)
            method(name, more...);
        return *this;
    }

    template <class F, class... G>
    SharedMembers& staticMethod(const char* name, F function, G... more)
    {
        static_assert(binding::isPlainFunction<F>, "a bound lambda captures nothing");
        _core.add(name, binding::ClassBindingCore::STATIC,
                  &binding::TableFor<void, decltype(+function), F>::type::table,
                  binding::FunctionWords(&function, sizeof(F)));
        if constexpr (sizeof...(G) > 0)
            staticMethod(name, more...);
        return *this;
    }

    /** Applies the members of a base of B once, as the class binding's `members` does. */
    template <class A>
    SharedMembers& members(void (*set)(SharedMembers<A>&))
    {
        static_assert(std::is_base_of_v<A, B>, "a shared set of a base class");
        if (!_core.firstApplication(reinterpret_cast<void (*)()>(set)))
            return *this;
        // One step only: a set applied from here reaches A from B.
        assert(!_self.step);
        binding::SharedSelf viewed{_self.key, _self.upcast, nullptr, &binding::SharedSelfArg<A>::loadFor};
        if constexpr (!std::is_same_v<A, B>)
            viewed.step = &stepTo<A>;
        SharedMembers<A> shared(_core, viewed);
        set(shared);
        return *this;
    }

private:
    void add(const char* name, const binding::CallTable* table, const void* function, size_t size)
    {
        _core.addShared(name, table, binding::FunctionWords(function, size), _self);
    }

    template <class A>
    static void* stepTo(void* p)
    {
        return static_cast<A*>(static_cast<B*>(p));
    }

    binding::ClassBindingCore& _core;
    binding::SharedSelf _self;
};

/** Builds the script view of one engine class; see the top of this file. */
template <class T>
class ClassBinding : private binding::ClassBindingCore
{
public:
    ClassBinding(lua_State* L, const char* qualifiedName) : ClassBindingCore(L, qualifiedName, describe())
    {
        // Every reference-counted class stands for a Ref and has Ref's members.
        if constexpr (std::is_base_of_v<Ref, T> && !std::is_same_v<T, Ref>)
            base<Ref>().members(refMembers<T>);
    }

    /**
     * Members: the first parameter of each function is the object. (Each registration is written
     * out here, not in a helper: per bound function, only this function is compiled.)
     */
    template <class F, class... G>
    ClassBinding& method(const char* name, F function, G... more)
    {
        if constexpr (std::is_member_function_pointer_v<F>)
            addPlain(name, MEMBER, &binding::TableFor<T, F>::type::table, &function, sizeof(F));
        else
        {
            static_assert(binding::isPlainFunction<F>, "a bound lambda captures nothing");
            addPlain(name, MEMBER, &binding::TableFor<T, decltype(+function), F>::type::table, &function, sizeof(F));
        }
        if constexpr (sizeof...(G) > 0)
            method(name, more...);
        return *this;
    }

    /** A member overload written against the Lua stack, for what the typed form cannot say. */
    ClassBinding& overload(const char* name, ScriptUtil::Overload entry)
    {
        add(name, std::move(entry));
        return *this;
    }

    /** Calls of the member `name` do not hold their object (for a member that reads its count). */
    ClassBinding& unheld(const char* name)
    {
        leaveUnheld(name);
        return *this;
    }

    template <class F, class... G>
    ClassBinding& staticMethod(const char* name, F function, G... more)
    {
        if constexpr (std::is_pointer_v<F>)
            addPlain(name, STATIC, &binding::TableFor<void, F>::type::table, &function, sizeof(F));
        else
        {
            static_assert(binding::isPlainFunction<F>, "a bound lambda captures nothing");
            addPlain(name, STATIC, &binding::TableFor<void, decltype(+function), F>::type::table, &function, sizeof(F));
        }
        if constexpr (sizeof...(G) > 0)
            staticMethod(name, more...);
        return *this;
    }

    /** A `new` overload constructing T from the given parameter types; the script owns it. */
    template <class... A>
    ClassBinding& constructor()
    {
        auto plain = &binding::construct<T, A...>;
        addPlain("new", CONSTRUCTOR, &binding::TableFor<void, decltype(plain)>::type::table, &plain, sizeof(plain));
        return *this;
    }

    /**
     * Objects of T may be passed where any of B... is expected. Each base must be bound first;
     * Ref needs no mention. Naming a base again changes nothing.
     */
    template <class... B>
    ClassBinding& base()
    {
        static_assert(sizeof...(B) > 0, "base<>() names at least one base class");
        (addBase(binding::ClassInfo<B>::name(), typeid(B).name(), &upcast<B>, downcastFrom<B>()), ...);
        return *this;
    }

    /** Applies a reusable set of members (those a class inherits, for example) once. */
    ClassBinding& members(void (*set)(ClassBinding&))
    {
        if (firstApplication(reinterpret_cast<void (*)()>(set)))
            set(*this);
        return *this;
    }

    /** Applies a set of members written once for the base class B (see SharedMembers) once. */
    template <class B>
    ClassBinding& members(void (*set)(SharedMembers<B>&))
    {
        static_assert(std::is_base_of_v<B, T>, "a shared set of the class or of a base");
        if (firstApplication(reinterpret_cast<void (*)()>(set)))
        {
            SharedMembers<B> shared(*this, binding::SharedSelf{binding::ClassInfo<T>::key(), &selfAs<B>, nullptr,
                                                               &binding::SharedSelfArg<B>::loadFor});
            set(shared);
        }
        return *this;
    }

    /** The enumerators of E as string constants of the enumeration's enclosing class. */
    template <class E>
    ClassBinding& enumeration()
    {
        ScriptUtil::registerEnum(_state, enumTable<E>());
        return *this;
    }

private:
    /** The class's record, told here (where T is complete) how its objects are counted and ended. */
    static ScriptUtil::ClassTag& describe()
    {
        ScriptUtil::ClassTag& tag = binding::ClassInfo<T>::tag();
        tag.counted = binding::countingOf<T>();
        tag.dispose = binding::disposerOf<T>();
        tag.plain = binding::isValueClass<T>;
        return tag;
    }

    /** One overload: the call table of the function's pointer type and the function's bytes. */
    void addPlain(const char* name, Kind kind, const binding::CallTable* table, const void* function, size_t size)
    {
        add(name, kind, table, binding::FunctionWords(function, size));
    }

    template <class B>
    static void* upcast(void* p)
    {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base class");
        return static_cast<B*>(static_cast<T*>(p));
    }

    template <class B>
    static ScriptUtil::Upcast downcastFrom()
    {
        if constexpr (std::is_polymorphic_v<B>)
            return &downcast<B>;
        else
            return nullptr;
    }

    /** An object of T seen as B (T itself or a base). */
    template <class B>
    static void* selfAs(void* p)
    {
        return static_cast<B*>(static_cast<T*>(p));
    }

    /** A base-class view of an object of T as T, when the object is one (null otherwise). */
    template <class B>
    static void* downcast(void* p)
    {
        return dynamic_cast<T*>(static_cast<B*>(p));
    }
};

namespace binding
{

/**
 * The object of a call written against the stack (the value at 1), which must carry exactly T's
 * metatable; null, with the call's error set, for anything else or an emptied value.
 */
template <class T>
ScriptUtil::LuaObject* refSelf(lua_State* L, ScriptUtil::CallError& error)
{
    ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, 1, ClassInfo<T>::key());
    if (object && object->instance)
        return object;
    ScriptUtil::refuseSelf(L, error, 1, ClassInfo<T>::metatable());
    return nullptr;
}

/** The same object as T itself. */
template <class T>
T* selfOf(lua_State* L, ScriptUtil::CallError& error)
{
    ScriptUtil::LuaObject* object = refSelf<T>(L, error);
    return object ? static_cast<T*>(object->instance) : nullptr;
}

} // namespace binding

/** The members every bound Ref class inherits from Ref. */
template <class T>
void refMembers(ClassBinding<T>& c)
{
    const binding::RefClass refClass{binding::ClassInfo<T>::key(), &binding::refOf<T>};
    c.overload("addRef", binding::refOverload(&binding::addRefFromScript, refClass))
        .overload("release", binding::refOverload(&binding::releaseFromScript, refClass))
        .overload("getRefCount", binding::refOverload(&binding::refCountFromScript, refClass))
        .unheld("getRefCount");
}

} // namespace tessera