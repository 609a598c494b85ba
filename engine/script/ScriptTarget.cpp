#include "script/ScriptTarget.h"

#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "script/ScriptController.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

const ScriptEvent* ScriptEvents::find(const char* name) const
{
    for (const ScriptEvents* events = this; events; events = events->_base)
    {
        for (std::size_t i = 0; i < events->_count; ++i)
        {
            if (std::strcmp(events->_events[i].name, name) == 0)
                return &events->_events[i];
        }
    }
    return nullptr;
}

/** An event of this object that callbacks were attached to: its declaration and the functions. */
struct ScriptTarget::Event
{
    const ScriptEvent* declaration;
    std::vector<ScriptFunction> callbacks;
};

struct ScriptTarget::Events
{
    // In the order first attached to; an object hears few events, so a walk finds one. Each in
    // a block of its own: a walk keeps its event's list while a callback attaches to another.
    std::vector<std::unique_ptr<Event>> attached;
    // The walks over this object's callbacks in progress, innermost first.
    Hold* firing = nullptr;
};

ScriptTarget::ScriptTarget() = default;

const ScriptEvents& ScriptTarget::scriptEvents() const
{
    static constexpr ScriptEvents none;
    return none;
}

ScriptTarget::Event* ScriptTarget::findEvent(const char* eventName, bool make)
{
    const ScriptEvent* declaration = scriptEvents().find(eventName ? eventName : "");
    if (!declaration)
        return nullptr;
    if (!_events)
    {
        if (!make)
            return nullptr;
        _events = new Events();
    }
    for (const std::unique_ptr<Event>& event : _events->attached)
    {
        if (std::strcmp(event->declaration->name, declaration->name) == 0)
            return event.get();
    }
    if (!make)
        return nullptr;
    _events->attached.push_back(std::make_unique<Event>(Event{declaration, {}}));
    return _events->attached.back().get();
}

void ScriptTarget::addScriptCallback(const char* eventName, const char* function)
{
    const std::string name = eventName ? eventName : "";
    Event* event = findEvent(name.c_str(), true);
    if (!event)
        TESSERA_ERROR("Attempting to add a script callback for unsupported event '%s'.", name.c_str());
    std::string functionName;
    if (ScriptController* controller = ScriptController::getActive())
    {
        functionName = controller->loadUrl(function);
    }
    else
    {
        std::string file;
        splitScriptUrl(function ? function : "", &file, &functionName);
        if (functionName.empty())
            functionName = file;
    }
    event->callbacks.emplace_back(std::move(functionName));
}

void ScriptTarget::removeScriptCallback(const char* eventName, const char* function)
{
    const std::string name = eventName ? eventName : "";
    if (!hasScriptEvent(name.c_str()))
        TESSERA_ERROR("Attempting to remove a script callback for unsupported event '%s'.", name.c_str());
    Event* event = findEvent(name.c_str(), false);
    if (!event)
        return;
    std::string file;
    std::string functionName;
    splitScriptUrl(function ? function : "", &file, &functionName);
    // Named as addScriptCallback names it: a dotted name without '#' is the name itself.
    if (functionName.empty())
        functionName = file;
    std::vector<ScriptFunction>& list = event->callbacks;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->getName() == functionName)
        {
            list.erase(it);
            return;
        }
    }
}

const ScriptTarget::Event* ScriptTarget::firingEvent(const char* eventName) const
{
    if (!_events)
        return nullptr;
    const char* name = eventName ? eventName : "";
    for (const std::unique_ptr<Event>& event : _events->attached)
    {
        if (std::strcmp(event->declaration->name, name) == 0)
            return event->callbacks.empty() ? nullptr : event.get();
    }
    return nullptr;
}

bool ScriptTarget::hasScriptEvent(const char* eventName) const
{
    return scriptEvents().find(eventName ? eventName : "") != nullptr;
}

// A reference-counted target is held while its callbacks run: a callback may drop the last
// other reference (a node removed from its scene in its own "transformChanged", say), and the
// walk, and every later callback handed the object, still needs it. A target being destroyed
// (no references left) fires from its destructor, where it is not held again; while an object
// is built or taken apart its dynamic type is the class whose constructor or destructor runs, so
// a count already gone is never found.
// A target that is not counted, and goes all the same, ends the walk.
class ScriptTarget::Hold
{
public:
    // Only an object with callbacks fires, and it has a table of its own, kept while it lives.
    explicit Hold(ScriptTarget* target)
        : _target(target), _outer(target->_events->firing), _ref(dynamic_cast<Ref*>(target))
    {
        target->_events->firing = this;
        if (_ref && _ref->getRefCount() > 0)
            _ref->addRef();
        else
            _ref = nullptr;
    }
    ~Hold()
    {
        if (_destroyed)
            return;
        _target->_events->firing = _outer;
        if (_ref)
            _ref->release();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool isDestroyed() const { return _destroyed; }

    static void destroyed(Hold* firing)
    {
        for (; firing; firing = firing->_outer)
            firing->_destroyed = true;
    }

private:
    ScriptTarget* _target;
    Hold* _outer;
    Ref* _ref;
    bool _destroyed = false;
};

ScriptTarget::~ScriptTarget()
{
    if (!_events)
        return;
    Hold::destroyed(_events->firing);
    delete _events;
}

// The walk is by index and re-reads the length, since a callback may add or remove callbacks
// of this very event; each call reads the arguments from its own copy of the list.
template <>
void ScriptTarget::fireScriptEvent<void>(const char* eventName, ...)
{
    ScriptController* controller = ScriptController::getActive();
    const Event* event = firingEvent(eventName);
    if (!controller || !event)
        return;
    Hold hold(this);
    const char* signature = event->declaration->signature;
    const std::vector<ScriptFunction>* callbacks = &event->callbacks;
    va_list args;
    va_start(args, eventName);
    for (size_t i = 0; !hold.isDestroyed() && i < callbacks->size(); ++i)
        controller->executeFunctionV((*callbacks)[i], signature, &args);
    va_end(args);
}

template <>
bool ScriptTarget::fireScriptEvent<bool>(const char* eventName, ...)
{
    ScriptController* controller = ScriptController::getActive();
    const Event* event = firingEvent(eventName);
    if (!controller || !event)
        return false;
    Hold hold(this);
    const char* signature = event->declaration->signature;
    const std::vector<ScriptFunction>* callbacks = &event->callbacks;
    va_list args;
    va_start(args, eventName);
    bool consumed = false;
    for (size_t i = 0; !hold.isDestroyed() && i < callbacks->size() && !consumed; ++i)
        consumed = controller->executeBoolFunctionV((*callbacks)[i], signature, &args);
    va_end(args);
    return consumed;
}

} // namespace tessera
