#include "script/ScriptTarget.h"

#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "script/ScriptController.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <typeinfo>

namespace tessera
{

ScriptTarget::ScriptTarget() = default;

void ScriptTarget::registerEvent(const char* eventName, const char* signature)
{
    if (!eventName)
        return;
    if (_firstEventName && std::strcmp(_firstEventName, eventName) == 0)
        _firstEventName = nullptr; // registered again: the table holds the newer signature
    else if (!_firstEventName && (!_events || _events->empty()))
    {
        _firstEventName = eventName;
        _firstEventSignature = signature ? signature : "";
        return;
    }
    events()[eventName].signature = signature ? signature : "";
}

ScriptTarget::EventTable& ScriptTarget::events()
{
    if (!_events)
        _events = std::make_unique<EventTable>();
    return *_events;
}

ScriptTarget::Event* ScriptTarget::findEvent(const char* eventName)
{
    const std::string_view name(eventName ? eventName : "");
    if (_events)
    {
        auto found = _events->find(name);
        if (found != _events->end())
            return &found->second;
    }
    if (!_firstEventName || name != _firstEventName)
        return nullptr;
    Event& event = events()[std::string(name)];
    event.signature = _firstEventSignature;
    _firstEventName = nullptr;
    _firstEventSignature = nullptr;
    return &event;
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
    if (!_events)
        return nullptr;
    auto found = _events->find(std::string_view(eventName ? eventName : ""));
    return found == _events->end() || found->second.callbacks.empty() ? nullptr : &found->second;
}

bool ScriptTarget::hasScriptEvent(const char* eventName) const
{
    const std::string_view name(eventName ? eventName : "");
    return (_events && _events->count(name) != 0) || (_firstEventName && name == _firstEventName);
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
    explicit Hold(ScriptTarget* target) : _target(target), _outer(target->_firing), _ref(sharedPart(target))
    {
        target->_firing = this;
        if (_ref && _ref->getRefCount() > 0)
            _ref->addRef();
        else
            _ref = nullptr;
    }
    ~Hold()
    {
        if (_destroyed)
            return;
        _target->_firing = _outer;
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
    Hold::destroyed(_firing);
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
