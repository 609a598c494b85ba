#pragma once

namespace tessera
{

class Node;

/**
 * A pointer to a node that holds no reference on it (the node may well hold the holder) and
 * turns null when the node is destroyed: for attachments a script may point at a node that it
 * then releases.
 */
class NodeLink
{
public:
    NodeLink() = default;
    ~NodeLink() { set(nullptr); }
    NodeLink(const NodeLink&) = delete;
    NodeLink& operator=(const NodeLink&) = delete;

    NodeLink& operator=(Node* node)
    {
        set(node);
        return *this;
    }
    void set(Node* node);
    Node* get() const { return _node; }
    operator Node*() const { return _node; }
    Node* operator->() const { return _node; }

private:
    friend class Node;
    Node* _node = nullptr;
    NodeLink* _previous = nullptr;
    NodeLink* _next = nullptr;
};

} // namespace tessera
