#pragma once

#include "script/ScriptController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

/**
 * Base of engine objects that announce named events to script functions. A derived class
 * registers each event it supports, with its argument signature (see ScriptController), in
 * its constructor; scripts attach functions to an event of one object, and the object fires
 * the event with matching arguments.
 */
class ScriptTarget
{
public:
    /** Attaches the function of a URL ("file#function" loads the file first) to an event. */
    virtual void addScriptCallback(const char* eventName, const char* function);

    /** Detaches the first equal function name from an event; loads nothing. */
    virtual void removeScriptCallback(const char* eventName, const char* function);

    virtual ~ScriptTarget();

    /** Whether this object registered the event (adding or removing a callback for any other is fatal). */
    bool hasScriptEvent(const char* eventName) const;

    /**
     * Calls every function attached to the event with the event's signature and these
     * arguments. The bool form asks each for a boolean and stops at the first true.
     */
    template <class T>
    T fireScriptEvent(const char* eventName, ...);

protected:
    ScriptTarget();

    /**
     * Makes an event known to this object, with its argument signature. Both are literals: a
     * lone event is looked up among the shared declarations by their addresses first.
     */
    void registerEvent(const char* eventName, const char* signature);

private:
    ScriptTarget(const ScriptTarget&) = delete;
    ScriptTarget& operator=(const ScriptTarget&) = delete;

    struct Event;
    struct Events;
    class Hold;

    /** The table shared by every object that has registered this one event alone. */
    static Events* sharedDeclaration(const char* eventName, const char* signature);

    /** The events, made this object's own (copied from a shared declaration) on first need. */
    Events& ownEvents();
    /** The event, when it has callbacks; null otherwise. */
    const Event* firingEvent(const char* eventName) const;
    /** The registered event, in this object's own table; null if unknown. */
    Event* findEvent(const char* eventName);

    // Everything this object knows of its events, behind one pointer. Most objects (every scene
    // node) register one event and never see a callback: they point at a declaration shared by
    // every object that registered the same event alone, and allocate nothing. The first
    // callback, or a second event, gives the object a table of its own.
    Events* _events = nullptr;
};

template <>
void ScriptTarget::fireScriptEvent<void>(const char* eventName, ...);

template <>
bool ScriptTarget::fireScriptEvent<bool>(const char* eventName, ...);

} // namespace tessera
