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
// so much copying (memory) and so many namespace visits (time), and in proportion to what it
// holds: under the absolute caps alone a few hundred bytes copied 65,536 entries, and every
// reader of the tree paid for them again. (A chain of sixty links, each inheriting all the
// links before it, copies some thirty times its own entries.)
const size_t INHERITED_ENTRIES_PER_ENTRY = 64;
const size_t MIN_INHERITED_ENTRIES = size_t(1) << 12;
const size_t MAX_INHERITED_ENTRIES = size_t(1) << 16;
const size_t INHERITANCE_VISITS_PER_ENTRY = 1024;
const size_t MIN_INHERITANCE_VISITS = size_t(1) << 18;
const size_t MAX_INHERITANCE_VISITS = size_t(1) << 24;

/** `perEntry` for each of `entries`, but at least `least` and at most `most`. */
size_t budgetFor(size_t entries, size_t perEntry, size_t least, size_t most)
{
    return std::clamp(std::min(entries, most / perEntry) * perEntry, least, most);
}

const char* const INHERITANCE = "tessera::Properties::applyInheritance";

// What one merge of a namespace costs before it looks at any entry (it builds two indexes), in
// namespace visits.
const size_t MERGE_VISITS = 16;

/** Takes `amount` from `*budget`; false, taking nothing, when there is not that much left. */
bool take(size_t* budget, size_t amount)
{
    if (amount > *budget)
        return false;
    *budget -= amount;
    return true;
}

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
    /** A resolver whose budgets are in proportion to the `entries` of the tree it resolves. */
    explicit InheritanceResolver(size_t entries)
        : _copies(budgetFor(entries, INHERITED_ENTRIES_PER_ENTRY, MIN_INHERITED_ENTRIES, MAX_INHERITED_ENTRIES)),
          _visits(budgetFor(entries, INHERITANCE_VISITS_PER_ENTRY, MIN_INHERITANCE_VISITS, MAX_INHERITANCE_VISITS))
    {
    }

    /** The namespace and its properties, and all below it. */
    static size_t countEntries(const Properties& space)
    {
        size_t count = 1 + space._properties.size();
        for (const auto& child : space._namespaces)
            count += countEntries(*child);
        return count;
    }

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
        begin(derived);
        if (!derived._parentId.empty())
        {
            if (Properties* parent = find(base, derived._parentId.c_str()))
            {
                resolveBelow(base, parent->_id.c_str());
                inherit(derived, *parent);
            }
        }
        resolveBelow(derived, nullptr);
        end();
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
        const size_t overridden = countEntries(derived);
        if (!spend(&_copies, countEntries(parent) + overridden))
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
        // The merge adds the overrides' entries, paid for above, once each where names and ids
        // are unique; what repeated names and ids make it add beyond that comes out of the budget.
        size_t copies = overridden + _copies;
        const bool merged = derived.mergeWithin(overrides.get(), &_visits, &copies);
        _copies = std::min(_copies, copies);
        if (!merged)
            exhaust();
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

    /**
     * Marks `space` as under way, and every namespace above it as holding it. Asking every
     * unfinished namespace for its ancestors instead, on every resolution, cost a deep file
     * the product of its depth and its unfinished count each time.
     */
    void begin(const Properties& space)
    {
        _underWay.push_back(&space);
        for (const Properties* up = space._parent; up; up = up->_parent)
            ++_unfinishedBelow[up];
    }

    /** Undoes the last `begin`: a namespace never moves while its resolution is under way. */
    void end()
    {
        for (const Properties* up = _underWay.back()->_parent; up; up = up->_parent)
        {
            const auto held = _unfinishedBelow.find(up);
            if (--held->second == 0)
                _unfinishedBelow.erase(held);
        }
        _underWay.pop_back();
    }

    bool isUnderWay(const Properties& space) const
    {
        return std::find(_underWay.begin(), _underWay.end(), &space) != _underWay.end();
    }

    /** Whether a namespace whose resolution is under way lies below `space`. */
    bool holdsUnfinished(const Properties& space) const { return _unfinishedBelow.count(&space) != 0; }

    /** Takes `amount` from a budget; once any budget is spent, inheritance stops for good. */
    bool spend(size_t* budget, size_t amount)
    {
        if (!_exhausted && take(budget, amount))
            return true;
        exhaust();
        return false;
    }

    /** Stops inheritance for good, with one warning the first time. */
    void exhaust()
    {
        if (!_exhausted)
            Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                           "Inheritance copies or visits too many namespaces; further inheritance is ignored.");
        _exhausted = true;
    }

    static void warnCycle(const Properties& space)
    {
        Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                       "Namespace '%s' (id '%s') inherits from '%s' in a cycle; that inheritance is ignored.",
                       space._namespace.c_str(), space._id.c_str(), space._parentId.c_str());
    }

    std::vector<const Properties*> _underWay;
    /** For each namespace above one under way, how many under way it holds. */
    std::unordered_map<const Properties*, size_t> _unfinishedBelow;
    std::unordered_map<const Properties*, std::vector<const Properties*>> _finished;
    size_t _copies;
    size_t _visits;
    bool _exhausted = false;
};

void Properties::applyInheritance(const char* id)
{
    InheritanceResolver(InheritanceResolver::countEntries(*this)).resolveBelow(*this, id);
}

void Properties::mergeFrom(const Properties* overrides)
{
    if (!overrides)
        return;
    const size_t entries = InheritanceResolver::countEntries(*this) + InheritanceResolver::countEntries(*overrides);
    size_t visits = budgetFor(entries, INHERITANCE_VISITS_PER_ENTRY, MIN_INHERITANCE_VISITS, MAX_INHERITANCE_VISITS);
    size_t copies = budgetFor(entries, INHERITED_ENTRIES_PER_ENTRY, MIN_INHERITED_ENTRIES, MAX_INHERITED_ENTRIES);
    if (!mergeWithin(overrides, &visits, &copies))
        Logger::report(Logger::LEVEL_WARN, "tessera::Properties::mergeFrom",
                       "The merge copies or visits too many namespaces; the rest of it is left out.");
}

bool Properties::mergeWithin(const Properties* overrides, size_t* visits, size_t* copies)
{
    if (!take(visits, MERGE_VISITS + _properties.size() + _namespaces.size() + overrides->_properties.size() +
                          overrides->_namespaces.size()))
        return false;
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
        if (!take(copies, 1))
            return false;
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
        {
            if (!_namespaces[i]->mergeWithin(overrideChild.get(), visits, copies))
                return false;
        }
        if (matches.empty())
        {
            if (!take(copies, InheritanceResolver::countEntries(*overrideChild)))
                return false;
            _namespaces.emplace_back(overrideChild->copyUnder(this));
            matches.push_back(_namespaces.size() - 1);
        }
    }
    return true;
}

} // namespace tessera
