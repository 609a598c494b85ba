#pragma once

#include "script/ScriptController.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

/** An event a class announces to scripts: its name and its argument signature (see ScriptController). */
struct ScriptEvent
{
    const char* name;
    const char* signature;
};

/**
 * The events of a class, declared once for the class in a constant table: its own, then those of
 * the class it derives from (an event declared again takes the later signature).
 */
class ScriptEvents
{
public:
    constexpr ScriptEvents() = default;
    template <std::size_t N>
    constexpr ScriptEvents(const ScriptEvent (&events)[N], const ScriptEvents* base = nullptr)
        : _events(events), _count(N), _base(base)
    {
    }

    /** The declaration of the event of this name; null when the class announces none such. */
    const ScriptEvent* find(const char* name) const;

private:
    const ScriptEvent* _events = nullptr;
    std::size_t _count = 0;
    const ScriptEvents* _base = nullptr;
};

/**
 * Base of engine objects that announce named events to script functions. A derived class
 * declares the events it supports in a table of its class (scriptEvents); scripts attach
 * functions to an event of one object, and the object fires the event with matching arguments.
 */
class ScriptTarget
{
public:
    /** Attaches the function of a URL ("file#function" loads the file first) to an event. */
    virtual void addScriptCallback(const char* eventName, const char* function);

    /** Detaches the first equal function name from an event; loads nothing. */
    virtual void removeScriptCallback(const char* eventName, const char* function);

    virtual ~ScriptTarget();

    /** Whether the object's class declares the event (adding or removing a callback for any other is fatal). */
    bool hasScriptEvent(const char* eventName) const;

    /**
     * Calls every function attached to the event with the event's signature and these
     * arguments. The bool form asks each for a boolean and stops at the first true.
     */
    template <class T>
    T fireScriptEvent(const char* eventName, ...);

protected:
    ScriptTarget();

    /** The events of the object's class; a class that announces events overrides it. */
    virtual const ScriptEvents& scriptEvents() const;

private:
    ScriptTarget(const ScriptTarget&) = delete;
    ScriptTarget& operator=(const ScriptTarget&) = delete;

    struct Event;
    struct Events;
    class Hold;

    /** The declared event's entry in this object's own list, made on first need when `make`. */
    Event* findEvent(const char* eventName, bool make);
    /** The event, when it has callbacks; null otherwise. */
    const Event* firingEvent(const char* eventName) const;

    // The callbacks of this object and the walks over them, behind one pointer: most objects
    // (every scene node) never see a callback and allocate nothing.
    Events* _events = nullptr;
};

template <>
void ScriptTarget::fireScriptEvent<void>(const char* eventName, ...);

template <>
bool ScriptTarget::fireScriptEvent<bool>(const char* eventName, ...);

} // namespace tessera
