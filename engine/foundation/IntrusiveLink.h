#pragma once

namespace tessera
{

/**
 * Moves `link`, one of a doubly linked list of links kept by the object it points at, from
 * `current` to `target` (either may be null). `headOf(object)` gives the object's first link (a
 * reference to it); `previous` and `next` name the link's neighbours. For non-owning pointers that
 * empty when their object goes: the object's destructor moves every link in its list to null.
 */
template <class L, class T, class HeadOf>
void relink(L* link, T*& current, T* target, HeadOf headOf, L* L::*previous, L* L::*next)
{
    if (current == target)
        return;
    if (current)
    {
        if (link->*previous)
            (link->*previous)->*next = link->*next;
        else
            headOf(current) = link->*next;
        if (link->*next)
            (link->*next)->*previous = link->*previous;
        link->*previous = link->*next = nullptr;
    }
    current = target;
    if (current)
    {
        L*& first = headOf(current);
        link->*next = first;
        if (link->*next)
            (link->*next)->*previous = link;
        first = link;
    }
}

/** The same, for an object that keeps its first link in the member `head`. */
template <class L, class T>
void relink(L* link, T*& current, T* target, L* T::*head, L* L::*previous, L* L::*next)
{
    relink(
        link, current, target, [head](T* object) -> L*& { return object->*head; }, previous, next);
}

} // namespace tessera
