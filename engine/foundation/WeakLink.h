#pragma once

namespace tessera
{

/**
 * A pointer that holds no reference on its target (the target may well hold the holder) and
 * turns null when the target is destroyed. The links to one target form a list whose head the
 * target keeps: T befriends WeakLink<T> and gives its head through `WeakLink<T>*& weakLinks()`
 * (a head kept out of line may be made on demand), and its destructor calls emptyAll on that
 * head.
 */
template <class T>
class WeakLink
{
public:
    WeakLink() = default;
    ~WeakLink() { set(nullptr); }
    WeakLink(const WeakLink&) = delete;
    WeakLink& operator=(const WeakLink&) = delete;

    WeakLink& operator=(T* target)
    {
        set(target);
        return *this;
    }
    void set(T* target);
    T* get() const { return _target; }
    operator T*() const { return _target; }
    T* operator->() const { return _target; }

    /** Empties every link in the list that starts at `head`: for the target's destructor. */
    static void emptyAll(WeakLink*& head)
    {
        while (head)
            head->set(nullptr);
    }

private:
    T* _target = nullptr;
    WeakLink* _previous = nullptr;
    WeakLink* _next = nullptr;
};

template <class T>
void WeakLink<T>::set(T* target)
{
    if (_target == target)
        return;
    if (_target)
    {
        if (_previous)
            _previous->_next = _next;
        else
            _target->weakLinks() = _next;
        if (_next)
            _next->_previous = _previous;
        _previous = _next = nullptr;
    }
    _target = target;
    if (_target)
    {
        WeakLink*& first = _target->weakLinks();
        _next = first;
        if (_next)
            _next->_previous = this;
        first = this;
    }
}

} // namespace tessera
