#pragma once

#include "foundation/EnumTable.h"

#include <cstdint>
#include <string>

namespace tessera
{

class AIAgent;
class AIController;
class AIStateMachine;

/**
 * A message between agents: an id, a sender, a receiver (empty for every agent) and a fixed
 * number of typed parameters. Made by create and deleted by destroy, or handed to the AI
 * controller, which deletes it once delivered.
 *
 * Each accessor checks the index and the slot's type: a wrong one warns, a setter then changes
 * nothing and a getter answers 0, false or null.
 */
class AIMessage
{
    friend class AIAgent;
    friend class AIController;
    friend class AIStateMachine;

public:
    enum ParameterType
    {
        UNDEFINED = 0,
        INTEGER = 1,
        LONG = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6
    };

    static AIMessage* create(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount);
    static void destroy(AIMessage* message);

    ~AIMessage();
    AIMessage(const AIMessage&) = delete;
    AIMessage& operator=(const AIMessage&) = delete;

    unsigned int getId() const { return _id; }
    const char* getSender() const { return _sender.c_str(); }
    const char* getReceiver() const { return _receiver.c_str(); }
    unsigned int getParameterCount() const { return _parameterCount; }
    /** UNDEFINED for an index beyond the count (with a warning). */
    ParameterType getParameterType(unsigned int index) const;

    int getInt(unsigned int index) const;
    void setInt(unsigned int index, int value);
    long getLong(unsigned int index) const;
    void setLong(unsigned int index, long value);
    float getFloat(unsigned int index) const;
    void setFloat(unsigned int index, float value);
    double getDouble(unsigned int index) const;
    void setDouble(unsigned int index, double value);
    bool getBoolean(unsigned int index) const;
    void setBoolean(unsigned int index, bool value);
    const char* getString(unsigned int index) const;
    /** Keeps its own copy of the text; null stores a null text. */
    void setString(unsigned int index, const char* value);

private:
    enum MessageType
    {
        MESSAGE_TYPE_STATE_CHANGE = 0,
        MESSAGE_TYPE_CUSTOM = 1
    };

    struct Parameter
    {
        union
        {
            int intValue;
            int64_t longValue;
            float floatValue;
            double doubleValue;
            bool boolValue;
            char* stringValue;
        };
        ParameterType type = UNDEFINED;

        Parameter() : longValue(0) {}
        void clear();
    };

    AIMessage(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount);

    /** The slot to write, or null after a warning when the index is beyond the count. */
    Parameter* slotToWrite(unsigned int index, const char* function);
    /** The slot to read as `type`, or null after a warning for a wrong index or type. */
    const Parameter* slotToRead(unsigned int index, ParameterType type, const char* function) const;

    unsigned int _id;
    std::string _sender;
    std::string _receiver;
    double _deliveryTime = 0.0;
    Parameter* _parameters = nullptr;
    unsigned int _parameterCount;
    MessageType _messageType = MESSAGE_TYPE_CUSTOM;
    AIMessage* _next = nullptr;
};

/** Script names of the parameter types. */
template <>
const EnumTable& enumTable<AIMessage::ParameterType>();

} // namespace tessera
