#pragma once

#include "foundation/Ref.h"
#include "scene/NodeAttachment.h"
#include "script/ScriptTarget.h"

namespace tessera
{

class AIController;
class AIMessage;
class AIStateMachine;
class Node;

/**
 * An agent on a node: it owns a state machine and receives messages, known to other agents by
 * its node's id. Messages reach its listener, else its script event "message"; either handles
 * one by answering true.
 */
class AIAgent final : public Ref, public ScriptTarget, public NodeAttachment
{
    friend class AIController;

public:
    class Listener
    {
    public:
        virtual ~Listener();
        /** True when the message was handled. */
        virtual bool messageReceived(AIMessage* message) = 0;
    };

    static AIAgent* create();

    /** The node's id; empty without a node. */
    const char* getId() const;
    Node* getNode() const override { return _node; }
    AIStateMachine* getStateMachine() const { return _stateMachine; }
    bool isEnabled() const { return _enabled; }
    /** A disabled agent still receives messages; its state is not updated. */
    void setEnabled(bool enabled) { _enabled = enabled; }
    /** Not owned; null removes it. */
    void setListener(Listener* listener) { _listener = listener; }

private:
    /** The events the class announces to scripts. */
    const ScriptEvents& scriptEvents() const override;

    AIAgent();
    ~AIAgent() override;

    /** Joins the game's AI controller with a node, and leaves it without one. */
    void setNode(Node* node) override;
    Ref* attachmentRef() override { return this; }

    /** Switches state for a state-change message, then offers it; true when handled. */
    bool processMessage(AIMessage* message);
    /** The active state's update. */
    void update(float elapsedTime);

    AIStateMachine* _stateMachine;
    Node* _node = nullptr;
    bool _enabled = true;
    Listener* _listener = nullptr;
    // The controller's agent list.
    AIAgent* _next = nullptr;
    AIController* _controller = nullptr;
};

} // namespace tessera
