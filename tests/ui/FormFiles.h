#pragma once

// Form files made by code: a namespace with its keys and child namespaces, written out in the
// Properties text format, so a test states the tree it lays out and nothing else.

#include <string>
#include <utility>
#include <vector>

namespace formfiles
{

struct Space
{
    std::string name;
    std::string id;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<Space> children;

    Space(std::string spaceName, std::string spaceId = "") : name(std::move(spaceName)), id(std::move(spaceId)) {}

    Space& set(const std::string& key, const std::string& value)
    {
        keys.emplace_back(key, value);
        return *this;
    }
    Space& add(const Space& child)
    {
        children.push_back(child);
        return *this;
    }

    std::string text(const std::string& indent = "") const
    {
        std::string out = indent + name + (id.empty() ? "" : " " + id) + "\n" + indent + "{\n";
        for (const auto& key : keys)
            out += indent + "    " + key.first + " = " + key.second + "\n";
        for (const Space& child : children)
            out += child.text(indent + "    ");
        return out + indent + "}\n";
    }
};

/** A control of a type with an id, a position and a size in pixels. */
inline Space control(const std::string& type, const std::string& id, const std::string& position,
                     const std::string& size)
{
    Space space(type, id);
    if (!position.empty())
        space.set("position", position);
    if (!size.empty())
        space.set("size", size);
    return space;
}

} // namespace formfiles
