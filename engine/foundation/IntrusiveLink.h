#pragma once

namespace tessera
{

/**
 * Moves `link`, one of a doubly linked list of links kept by the object it points at, from
 * `current` to `target` (either may be null). `head` names the object's first link; `previous`
 * and `next` the link's neighbours. For non-owning pointers that empty when their object goes:
 * the object's destructor moves every link in its list to null.
 */
template <class L, class T>
void relink(L* link, T*& current, T* target, L* T::*head, L* L::*previous, L* L::*next)
{
    if (current == target)
        return;
    if (current)
    {
        if (link->*previous)
            (link->*previous)->*next = link->*next;
        else
            current->*head = link->*next;
        if (link->*next)
            (link->*next)->*previous = link->*previous;
        link->*previous = link->*next = nullptr;
    }
    current = target;
    if (current)
    {
        link->*next = current->*head;
        if (link->*next)
            (link->*next)->*previous = link;
        current->*head = link;
    }
}

} // namespace tessera
