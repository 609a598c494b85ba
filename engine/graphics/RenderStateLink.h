#pragma once

namespace tessera
{

class RenderState;

/**
 * A pointer to a render state that holds no reference on it (the state holds the holder's
 * parameter) and turns null when the state is destroyed: a parameter a state auto-binds may be
 * shared into another state and outlive the first.
 */
class RenderStateLink
{
public:
    RenderStateLink() = default;
    ~RenderStateLink() { set(nullptr); }
    RenderStateLink(const RenderStateLink&) = delete;
    RenderStateLink& operator=(const RenderStateLink&) = delete;

    RenderStateLink& operator=(RenderState* state)
    {
        set(state);
        return *this;
    }
    void set(RenderState* state);
    RenderState* get() const { return _state; }
    operator RenderState*() const { return _state; }

private:
    friend class RenderState;
    RenderState* _state = nullptr;
    RenderStateLink* _previous = nullptr;
    RenderStateLink* _next = nullptr;
};

} // namespace tessera
