/*
 * Holds a message's parameters as an array of tagged unions, each slot's type naming its live
 * member, and owns the text of string slots. Setters go through slotToWrite, which frees an old
 * string before the new value lands. Getters go through slotToRead, which yields null for a bad
 * index or a type mismatch so the getter returns its zero value. The enum table gives the
 * parameter types the names used in the mismatch warning. Messages are made by create and freed by
 * destroy.
 */
#include "ai/AIMessage.h"

#include "foundation/Logger.h"
#include "script/ScriptValues.h"

#include <cstring>

namespace tessera
{

namespace
{

// Pairs each ParameterType value with the name that enumTable hands out and that nameOf uses in
// slotToRead's warnings.
const EnumName parameterTypeNames[] = {
    {"UNDEFINED", AIMessage::UNDEFINED}, {"INTEGER", AIMessage::INTEGER}, {"LONG", AIMessage::LONG},
    {"FLOAT", AIMessage::FLOAT},         {"DOUBLE", AIMessage::DOUBLE},   {"BOOLEAN", AIMessage::BOOLEAN},
    {"STRING", AIMessage::STRING},
};

// Null stays null; otherwise a new[] copy including the terminator, later freed by
// Parameter::clear, or by setString when the index is bad.
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

template <>
const EnumTable& enumTable<AIMessage::ParameterType>()
{
    static const EnumTable table = makeEnumTable("AIMessage::ParameterType", parameterTypeNames);
    return table;
}

void AIMessage::Parameter::clear()
{
    // Only a STRING slot owns memory; writing longValue 0 then resets the union as the constructor
    // does.
    if (type == STRING)
        delete[] stringValue;
    longValue = 0;
    type = UNDEFINED;
}

AIMessage::AIMessage(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount)
    : _id(id), _sender(sender ? sender : ""), _receiver(receiver ? receiver : ""),
      _parameters(parameterCount > 0 ? new Parameter[parameterCount] : nullptr), _parameterCount(parameterCount)
{
}

AIMessage::~AIMessage()
{
    // Clearing each slot frees the strings the message owns before the array itself goes.
    for (unsigned int i = 0; i < _parameterCount; ++i)
        _parameters[i].clear();
    delete[] _parameters;
}

AIMessage* AIMessage::create(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount)
{
    return new AIMessage(id, sender, receiver, parameterCount);
}

void AIMessage::destroy(AIMessage* message)
{
    // A handler may have kept the message it was lent: its value empties as the message goes.
    scriptValues::forget(message);
    delete message;
}

AIMessage::Parameter* AIMessage::slotToWrite(unsigned int index, const char* function)
{
    if (index < _parameterCount)
    {
        // Cleared first so a slot that held a string frees it before a value of another type
        // overwrites the pointer.
        _parameters[index].clear();
        return &_parameters[index];
    }
    Logger::report(Logger::LEVEL_WARN, function, "Parameter index %u is out of range (the message has %u parameters).",
                   index, _parameterCount);
    return nullptr;
}

const AIMessage::Parameter* AIMessage::slotToRead(unsigned int index, ParameterType type, const char* function) const
{
    if (index >= _parameterCount)
    {
        Logger::report(Logger::LEVEL_WARN, function,
                       "Parameter index %u is out of range (the message has %u parameters).", index, _parameterCount);
        return nullptr;
    }
    const Parameter& slot = _parameters[index];
    // Reading needs the exact stored type: an INTEGER slot read through getLong warns and answers
    // 0.
    if (slot.type != type)
    {
        const EnumTable& names = enumTable<ParameterType>();
        Logger::report(Logger::LEVEL_WARN, function, "Parameter %u holds a value of type %s, not %s.", index,
                       names.nameOf(slot.type), names.nameOf(type));
        return nullptr;
    }
    return &slot;
}

AIMessage::ParameterType AIMessage::getParameterType(unsigned int index) const
{
    if (index < _parameterCount)
        return _parameters[index].type;
    TESSERA_WARN("Parameter index %u is out of range (the message has %u parameters).", index, _parameterCount);
    return UNDEFINED;
}

int AIMessage::getInt(unsigned int index) const
{
    const Parameter* slot = slotToRead(index, INTEGER, __PRETTY_FUNCTION__);
    return slot ? slot->intValue : 0;
}

void AIMessage::setInt(unsigned int index, int value)
{
    if (Parameter* slot = slotToWrite(index, __PRETTY_FUNCTION__))
    {
        slot->intValue = value;
        slot->type = INTEGER;
    }
}

long AIMessage::getLong(unsigned int index) const
{
    const Parameter* slot = slotToRead(index, LONG, __PRETTY_FUNCTION__);
    // The slot stores an int64_t; the cast narrows it where long is 32 bits.
    return slot ? static_cast<long>(slot->longValue) : 0;
}

void AIMessage::setLong(unsigned int index, long value)
{
    if (Parameter* slot = slotToWrite(index, __PRETTY_FUNCTION__))
    {
        slot->longValue = value;
        slot->type = LONG;
    }
}

float AIMessage::getFloat(unsigned int index) const
{
    const Parameter* slot = slotToRead(index, FLOAT, __PRETTY_FUNCTION__);
    return slot ? slot->floatValue : 0.0f;
}

void AIMessage::setFloat(unsigned int index, float value)
{
    if (Parameter* slot = slotToWrite(index, __PRETTY_FUNCTION__))
    {
        slot->floatValue = value;
        slot->type = FLOAT;
    }
}

double AIMessage::getDouble(unsigned int index) const
{
    const Parameter* slot = slotToRead(index, DOUBLE, __PRETTY_FUNCTION__);
    return slot ? slot->doubleValue : 0.0;
}

void AIMessage::setDouble(unsigned int index, double value)
{
    if (Parameter* slot = slotToWrite(index, __PRETTY_FUNCTION__))
    {
        slot->doubleValue = value;
        slot->type = DOUBLE;
    }
}

bool AIMessage::getBoolean(unsigned int index) const
{
    const Parameter* slot = slotToRead(index, BOOLEAN, __PRETTY_FUNCTION__);
    return slot ? slot->boolValue : false;
}

void AIMessage::setBoolean(unsigned int index, bool value)
{
    if (Parameter* slot = slotToWrite(index, __PRETTY_FUNCTION__))
    {
        slot->boolValue = value;
        slot->type = BOOLEAN;
    }
}

const char* AIMessage::getString(unsigned int index) const
{
    const Parameter* slot = slotToRead(index, STRING, __PRETTY_FUNCTION__);
    return slot ? slot->stringValue : nullptr;
}

void AIMessage::setString(unsigned int index, const char* value)
{
    // Copied before the slot lets go of its old text, which may be the very text passed in.
    char* copy = copyText(value);
    if (Parameter* slot = slotToWrite(index, __PRETTY_FUNCTION__))
    {
        slot->stringValue = copy;
        slot->type = STRING;
    }
    else
    {
        // With a bad index the copy has no owner, so it is freed here.
        delete[] copy;
    }
}

} // namespace tessera
