/*
 * Checks AIMessage's parameter slots. A message is created with a fixed number of untyped slots.
 * Each typed setter stores a value and sets the slot's type, and each getter checks the index and
 * the type before answering. A wrong index or type yields a default answer and a warning in a
 * fixed format. Messages are freed with AIMessage::destroy, which the Message alias calls through
 * its deleter, so each message is freed even when an ASSERT ends a test early.
 */
#include "ai/AIMessage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace tessera;

namespace
{

// Deleter that frees a message through AIMessage::destroy, for use with unique_ptr.
struct Destroy
{
    void operator()(AIMessage* message) const { AIMessage::destroy(message); }
};
using Message = std::unique_ptr<AIMessage, Destroy>;

TEST(AIMessageTest, EachParameterKeepsItsValueAndType)
{
    // The arguments are id, sender, receiver and parameter count, and every slot starts as
    // UNDEFINED.
    Message message(AIMessage::create(42, "from", "to", 7));
    EXPECT_EQ(message->getId(), 42u);
    EXPECT_STREQ(message->getSender(), "from");
    EXPECT_STREQ(message->getReceiver(), "to");
    ASSERT_EQ(message->getParameterCount(), 7u);
    for (unsigned int i = 0; i < 7; ++i)
        EXPECT_EQ(message->getParameterType(i), AIMessage::UNDEFINED);

    message->setInt(0, -5);
    message->setLong(1, 1L << 40);
    message->setFloat(2, 1.5f);
    message->setDouble(3, 0.25);
    message->setBoolean(4, true);
    message->setString(5, "first");
    // A second string replaces the first in the same slot.
    message->setString(5, "second");
    // A slot's own text written back into it.
    message->setString(6, "same");
    // The slot's own pointer is passed as the new value.
    message->setString(6, message->getString(6));

    EXPECT_EQ(message->getInt(0), -5);
    EXPECT_EQ(message->getLong(1), 1L << 40);
    EXPECT_EQ(message->getFloat(2), 1.5f);
    EXPECT_EQ(message->getDouble(3), 0.25);
    EXPECT_TRUE(message->getBoolean(4));
    EXPECT_STREQ(message->getString(5), "second");
    EXPECT_STREQ(message->getString(6), "same");
    const AIMessage::ParameterType types[] = {AIMessage::INTEGER, AIMessage::LONG,    AIMessage::FLOAT,
                                              AIMessage::DOUBLE,  AIMessage::BOOLEAN, AIMessage::STRING,
                                              AIMessage::STRING};
    for (unsigned int i = 0; i < 7; ++i)
        EXPECT_EQ(message->getParameterType(i), types[i]) << i;

    // A string slot given another type lets go of its text (the leak check watches).
    message->setInt(5, 9);
    EXPECT_EQ(message->getInt(5), 9);
}

TEST(AIMessageTest, AWrongIndexOrTypeWarnsAndAnswersADefault)
{
    Message message(AIMessage::create(1, "", "", 2));
    message->setString(0, "text");
    message->setDouble(1, 3.0);

    // Each case gives a label, a call that returns true when it got the default answer, and the
    // exact warning that call must log.
    struct Case
    {
        const char* what;
        std::function<bool()> readsDefault;
        const char* report;
    };
    const Case cases[] = {
        {"int from a string", [&] { return message->getInt(0) == 0; },
         "tessera::AIMessage::getInt -- Parameter 0 holds a value of type STRING, not INTEGER.\n"},
        {"float from a double", [&] { return message->getFloat(1) == 0.0f; },
         "tessera::AIMessage::getFloat -- Parameter 1 holds a value of type DOUBLE, not FLOAT.\n"},
        {"string from a double", [&] { return message->getString(1) == nullptr; },
         "tessera::AIMessage::getString -- Parameter 1 holds a value of type DOUBLE, not STRING.\n"},
        {"long past the end", [&] { return message->getLong(2) == 0; },
         "tessera::AIMessage::getLong -- Parameter index 2 is out of range (the message has 2 parameters).\n"},
        {"boolean past the end", [&] { return !message->getBoolean(9); },
         "tessera::AIMessage::getBoolean -- Parameter index 9 is out of range (the message has 2 parameters).\n"},
        {"type past the end", [&] { return message->getParameterType(2) == AIMessage::UNDEFINED; },
         "tessera::AIMessage::getParameterType -- Parameter index 2 is out of range (the message has 2 "
         "parameters).\n"},
        {"setter past the end",
         [&]
         {
             // An out-of-range setter writes nothing: slots 0 and 1 keep their types.
             message->setString(2, "lost");
             return message->getParameterType(0) == AIMessage::STRING &&
                    message->getParameterType(1) == AIMessage::DOUBLE;
         },
         "tessera::AIMessage::setString -- Parameter index 2 is out of range (the message has 2 parameters).\n"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case, so each report is compared on its own.
        test::LogCapture warnings;
        EXPECT_TRUE(c.readsDefault()) << c.what;
        EXPECT_EQ(warnings.text(), c.report) << c.what;
    }

    // Null sender and receiver, and zero slots.
    Message empty(AIMessage::create(2, nullptr, nullptr, 0));
    test::LogCapture warnings;
    // A null sender reads back as an empty string.
    EXPECT_STREQ(empty->getSender(), "");
    empty->setInt(0, 1);
    EXPECT_EQ(empty->getInt(0), 0);
    // Both setInt and getInt warn here, so only the shared substring is checked.
    EXPECT_NE(warnings.text().find("out of range (the message has 0 parameters)"), std::string::npos);
}

} // namespace
