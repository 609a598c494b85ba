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
     * Makes an event known to this object, with its argument signature. Both are literals: the
     * first event is kept as given until a callback is attached to it.
     */
    void registerEvent(const char* eventName, const char* signature);

private:
    /** An event this object announces: its argument signature and the functions attached. */
    struct Event
    {
        std::string signature;
        std::vector<ScriptFunction> callbacks;
    };

    // A transparent comparator: firing looks events up by their C names, and most fire with no
    // callback at all (every transform change does), so the lookup must not build a string.
    using EventTable = std::map<std::string, Event, std::less<>>;
    // Made with the second event or the first callback: most objects (every scene node) never
    // need it, and an empty map would still take six words of each of them.
    std::unique_ptr<EventTable> _events;

    /** The table, made on first use. */
    EventTable& events();

    /** The event, when it has callbacks; null otherwise. */
    const Event* firingEvent(const char* eventName) const;
    /** The registered event, moved into the table if it was kept as given; null if unknown. */
    Event* findEvent(const char* eventName);

    // The first event registered, until a callback is attached to it: most objects (every
    // scene node) register one event and never see a callback, and then allocate nothing for it.
    const char* _firstEventName = nullptr;
    const char* _firstEventSignature = nullptr;

    class Hold;
    // The walks over this object's callbacks in progress, innermost first.
    Hold* _firing = nullptr;
};

template <>
void ScriptTarget::fireScriptEvent<void>(const char* eventName, ...);

template <>
bool ScriptTarget::fireScriptEvent<bool>(const char* eventName, ...);

} // namespace tessera
