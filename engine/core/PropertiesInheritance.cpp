// Inheritance between the namespaces of Properties ("name id : parent").

#include "core/Properties.h"
#include "core/PropertiesText.h"
#include "foundation/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessera
{

using propertiesText::MAX_NESTING;

namespace
{

// Inheritance copies namespaces and resolves each parent again wherever it is named; nested
// "b : a" pairs can double a tree, and the work, at every level. So one file may cause only
// so much copying (memory) and so many namespace visits (time).
const size_t MAX_INHERITED_ENTRIES = size_t(1) << 16;
const size_t MAX_INHERITANCE_VISITS = size_t(1) << 24;

const char* const INHERITANCE = "tessera::Properties::applyInheritance";

/** A namespace's name and id, as a merge matches namespaces by them. */
using NamespaceKey = std::pair<std::string_view, std::string_view>;

struct NamespaceKeyHash
{
    size_t operator()(const NamespaceKey& key) const
    {
        const std::hash<std::string_view> hash;
        return hash(key.first) * 31 + hash(key.second);
    }
};

} // namespace

/**
 * Resolves "name id : parent" inheritance. It remembers the namespaces whose resolution is
 * under way, so that a cycle ends with a warning, and it never deletes a namespace that an
 * unfinished resolution still holds. It also remembers which namespaces it has finished, and
 * from which base: a parent named by many namespaces, or by every link of a chain, is resolved
 * once instead of again for each of them, which spent the copying budget on the same copies
 * over and over.
 */
class Properties::InheritanceResolver
{
public:
    void resolveBelow(Properties& base, const char* id)
    {
        if (id)
        {
            if (Properties* derived = find(base, id))
                resolve(base, *derived);
            return;
        }
        for (size_t i = 0; i < base._namespaces.size(); ++i)
            resolve(base, *base._namespaces[i]);
    }

private:
    void resolve(Properties& base, Properties& derived)
    {
        if (isFinished(base, derived))
        {
            // Resolving it again would have met the unfinished namespace it holds.
            if (holdsUnfinished(derived))
                warnCycle(derived);
            return;
        }
        if (isUnderWay(derived))
        {
            warnCycle(derived);
            return;
        }
        if (_underWay.size() >= static_cast<size_t>(MAX_NESTING))
        {
            Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                           "Inheritance chain too long at namespace '%s'; its parent '%s' is ignored.",
                           derived._namespace.c_str(), derived._parentId.c_str());
            return;
        }
        if (!spend(&_visits, 1))
            return;
        _underWay.push_back(&derived);
        if (!derived._parentId.empty())
        {
            if (Properties* parent = find(base, derived._parentId.c_str()))
            {
                resolveBelow(base, parent->_id.c_str());
                inherit(derived, *parent);
            }
        }
        resolveBelow(derived, nullptr);
        _underWay.pop_back();
        _finished[&derived].push_back(&base);
    }

    Properties* find(const Properties& base, const char* id)
    {
        size_t visits = 0;
        Properties* found = base.search(id, false, true, &visits);
        return spend(&_visits, visits) ? found : nullptr;
    }

    void inherit(Properties& derived, const Properties& parent)
    {
        if (&derived == &parent || holdsUnfinished(derived))
        {
            warnCycle(derived);
            return;
        }
        if (!spend(&_copies, countEntries(parent) + countEntries(derived)))
            return;

        std::unique_ptr<Properties> overrides(new Properties(derived));
        // The parent may lie inside the derived namespace: copy it before that subtree goes.
        std::vector<Property> properties = parent._properties;
        if (parent._text != derived._text)
        {
            for (Property& property : properties)
                property = {derived.adopt(property.name, parent), derived.adopt(property.value, parent)};
        }
        std::vector<std::unique_ptr<Properties>> children;
        for (const auto& child : parent._namespaces)
            children.emplace_back(child->copyUnder(&derived));

        // The old children go: a namespace made later at one of their addresses is not finished.
        for (const auto& child : derived._namespaces)
            forget(*child);
        derived._properties = std::move(properties);
        derived._namespaces = std::move(children);
        derived.rewind();
        derived.mergeFrom(overrides.get());
    }

    bool isFinished(const Properties& base, const Properties& space) const
    {
        const auto found = _finished.find(&space);
        if (found == _finished.end())
            return false;
        for (const Properties* finishedBase : found->second)
            if (finishedBase == &base)
                return true;
        return false;
    }

    /** Drops `space` and all below it from the finished ones (a base always holds what it resolved). */
    void forget(const Properties& space)
    {
        _finished.erase(&space);
        for (const auto& child : space._namespaces)
            forget(*child);
    }

    bool isUnderWay(const Properties& space) const
    {
        for (const Properties* pending : _underWay)
            if (pending == &space)
                return true;
        return false;
    }

    /** Whether a namespace whose resolution is under way lies below `space`. */
    bool holdsUnfinished(const Properties& space) const
    {
        for (const Properties* pending : _underWay)
            for (const Properties* up = pending->_parent; up; up = up->_parent)
                if (up == &space)
                    return true;
        return false;
    }

    /** Takes `amount` from a budget; once any budget is spent, inheritance stops for good. */
    bool spend(size_t* budget, size_t amount)
    {
        if (!_exhausted && amount <= *budget)
        {
            *budget -= amount;
            return true;
        }
        if (!_exhausted)
            Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                           "Inheritance copies or visits too many namespaces; further inheritance is ignored.");
        _exhausted = true;
        return false;
    }

    static size_t countEntries(const Properties& space)
    {
        size_t count = 1 + space._properties.size();
        for (const auto& child : space._namespaces)
            count += countEntries(*child);
        return count;
    }

    static void warnCycle(const Properties& space)
    {
        Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                       "Namespace '%s' (id '%s') inherits from '%s' in a cycle; that inheritance is ignored.",
                       space._namespace.c_str(), space._id.c_str(), space._parentId.c_str());
    }

    std::vector<const Properties*> _underWay;
    std::unordered_map<const Properties*, std::vector<const Properties*>> _finished;
    size_t _copies = MAX_INHERITED_ENTRIES;
    size_t _visits = MAX_INHERITANCE_VISITS;
    bool _exhausted = false;
};

void Properties::applyInheritance(const char* id)
{
    InheritanceResolver().resolveBelow(*this, id);
}

void Properties::mergeFrom(const Properties* overrides)
{
    if (!overrides)
        return;
    // Matched through indexes: a merge of two namespaces of many thousand entries each, as
    // inheritance makes them, must not compare every entry of one with every entry of the other.
    std::unordered_map<std::string_view, size_t> propertyIndex;
    for (size_t i = 0; i < _properties.size(); ++i)
        propertyIndex.emplace(_properties[i].name.c_str(), i);
    for (const Property& property : overrides->_properties)
    {
        const auto found = propertyIndex.find(property.name.c_str());
        if (found != propertyIndex.end())
        {
            _properties[found->second].value = adopt(property.value, *overrides);
            continue;
        }
        _properties.push_back({adopt(property.name, *overrides), adopt(property.value, *overrides)});
        propertyIndex.emplace(_properties.back().name.c_str(), _properties.size() - 1);
    }

    // Every namespace of the same name and id takes the override, and one that none matches
    // joins this namespace, where a later override of the same name and id finds it.
    std::unordered_map<NamespaceKey, std::vector<size_t>, NamespaceKeyHash> namespaceIndex;
    const auto keyOf = [](const Properties& space)
    { return NamespaceKey(space._namespace.c_str(), space._id.c_str()); };
    for (size_t i = 0; i < _namespaces.size(); ++i)
        namespaceIndex[keyOf(*_namespaces[i])].push_back(i);
    for (const auto& overrideChild : overrides->_namespaces)
    {
        std::vector<size_t>& matches = namespaceIndex[keyOf(*overrideChild)];
        for (size_t i : matches)
            _namespaces[i]->mergeFrom(overrideChild.get());
        if (matches.empty())
        {
            _namespaces.emplace_back(overrideChild->copyUnder(this));
            matches.push_back(_namespaces.size() - 1);
        }
    }
}

} // namespace tessera
