#include "script/ScriptTarget.h"

#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "script/ScriptController.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>

namespace tessera
{

/** An event this object announces: its argument signature and the functions attached. */
struct ScriptTarget::Event
{
    std::string signature;
    std::vector<ScriptFunction> callbacks;
};

struct ScriptTarget::Events
{
    // A transparent comparator: firing looks events up by their C names, so the lookup must not
    // build a string.
    std::map<std::string, Event, std::less<>> table;
    // A declaration of one event shared by many objects: never written, never freed by them.
    bool shared = false;
    // The walks over this object's callbacks in progress, innermost first.
    Hold* firing = nullptr;
};

ScriptTarget::ScriptTarget() = default;

ScriptTarget::Events* ScriptTarget::sharedDeclaration(const char* eventName, const char* signature)
{
    // Every node made asks for the same declaration, by the same literals: the last answer of
    // this thread is tried first, without the lock.
    struct Answer
    {
        const char* eventName;
        const char* signature;
        Events* events;
    };
    thread_local Answer last{nullptr, nullptr, nullptr};
    if (last.events && last.eventName == eventName && last.signature == signature)
        return last.events;

    static std::mutex mutex;
    // Deliberately never destroyed: objects held by static objects may go after it at exit.
    static std::vector<Events*>* declarations = new std::vector<Events*>();
    std::lock_guard<std::mutex> lock(mutex);
    Events* found = nullptr;
    for (Events* declaration : *declarations)
    {
        const auto& [name, event] = *declaration->table.begin();
        if (name == eventName && event.signature == signature)
        {
            found = declaration;
            break;
        }
    }
    if (!found)
    {
        found = new Events();
        found->shared = true;
        found->table[eventName].signature = signature;
        declarations->push_back(found);
    }
    last = Answer{eventName, signature, found};
    return found;
}

void ScriptTarget::registerEvent(const char* eventName, const char* signature)
{
    if (!eventName)
        return;
    if (!signature)
        signature = "";
    if (!_events)
        _events = sharedDeclaration(eventName, signature);
    else
        ownEvents().table[eventName].signature = signature; // registered again: the newer signature holds
}

ScriptTarget::Events& ScriptTarget::ownEvents()
{
    if (!_events)
        _events = new Events();
    else if (_events->shared)
    {
        Events* own = new Events();
        for (const auto& [name, event] : _events->table)
            own->table[name].signature = event.signature; // a declaration has no callbacks
        _events = own;
    }
    return *_events;
}

ScriptTarget::Event* ScriptTarget::findEvent(const char* eventName)
{
    const std::string_view name(eventName ? eventName : "");
    // Asked of the shared declaration first: an unknown event makes nothing.
    if (!_events || _events->table.find(name) == _events->table.end())
        return nullptr;
    return &ownEvents().table.find(name)->second;
}

void ScriptTarget::addScriptCallback(const char* eventName, const char* function)
{
    const std::string name = eventName ? eventName : "";
    Event* event = findEvent(name.c_str());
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
    Event* event = findEvent(name.c_str());
    if (!event)
        TESSERA_ERROR("Attempting to remove a script callback for unsupported event '%s'.", name.c_str());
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
    // A shared declaration has no callbacks.
    if (!_events || _events->shared)
        return nullptr;
    const auto& table = _events->table;
    const char* name = eventName ? eventName : "";
    // Most objects with callbacks know one event: one comparison answers, with no search.
    if (table.size() == 1)
    {
        const auto& [known, event] = *table.begin();
        return event.callbacks.empty() || std::strcmp(known.c_str(), name) != 0 ? nullptr : &event;
    }
    auto found = table.find(std::string_view(name));
    return found == table.end() || found->second.callbacks.empty() ? nullptr : &found->second;
}

bool ScriptTarget::hasScriptEvent(const char* eventName) const
{
    return _events && _events->table.count(std::string_view(eventName ? eventName : "")) != 0;
}

namespace
{

// The shared object (Ref) a target is part of, or null. Every firing asks, and a cross-cast
// searches the class graph, so the answer of the last dynamic type asked about is kept: one type
// holds its Ref (if any) at one place from the start of the whole object. While an object is
// built or taken apart its dynamic type is the class whose constructor or destructor runs, a
// type of its own here, so a part already gone is never handed out.
Ref* sharedPart(ScriptTarget* target)
{
    struct Answer
    {
        const std::type_info* type;
        std::ptrdiff_t offset;
        bool shared;
    };
    thread_local Answer last{nullptr, 0, false};
    const std::type_info& type = typeid(*target);
    char* whole = static_cast<char*>(dynamic_cast<void*>(target));
    if (last.type && *last.type == type)
        return last.shared ? reinterpret_cast<Ref*>(whole + last.offset) : nullptr;
    Ref* ref = dynamic_cast<Ref*>(target);
    last = Answer{&type, ref ? reinterpret_cast<char*>(ref) - whole : 0, ref != nullptr};
    return ref;
}

} // namespace

// A reference-counted target is held while its callbacks run: a callback may drop the last
// other reference (a node removed from its scene in its own "transformChanged", say), and the
// walk, and every later callback handed the object, still needs it. A target being destroyed
// (no references left) fires from its destructor, where it is not held again.
// A target that is not counted, and goes all the same, ends the walk.
class ScriptTarget::Hold
{
public:
    // Only an object with callbacks fires, and it has a table of its own, kept while it lives.
    explicit Hold(ScriptTarget* target) : _target(target), _outer(target->_events->firing), _ref(sharedPart(target))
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
    if (!_events || _events->shared)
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
    const char* signature = event->signature.c_str();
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
    const char* signature = event->signature.c_str();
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
