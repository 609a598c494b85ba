// Inheritance between the namespaces of Properties ("name id : parent").

#include "core/Properties.h"
#include "core/PropertiesText.h"
#include "foundation/Logger.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessera
{

using propertiesText::MAX_NESTING;

namespace
{

const char* const INHERITANCE = "tessera::Properties::applyInheritance";

// Inheriting without multiplying gives each inheriting namespace at most what the whole file
// holds: a chain of links, many namespaces sharing one parent, levels nested in levels each
// with a base of its own. Only copies of namespaces that hold copies, nested again and again,
// go beyond that, and they go beyond it exponentially (twenty levels of three copies each are
// three and a half billion namespaces from a kilobyte). So the work of one resolution (entries
// copied, merged, moved and searched) is held to eight times (inheriting namespaces + 1) times
// the file's entries, which no file that does not multiply comes near, with a floor for small
// files and a ceiling that keeps one tree's memory in bounds.
const size_t WORK_PER_INHERITANCE_AND_ENTRY = 8;
const size_t LEAST_WORK = size_t(1) << 12;
const size_t MOST_WORK = size_t(1) << 23;

// What one merge of a namespace costs before it looks at any entry (it builds two indexes).
const size_t MERGE_WORK = 16;

// Up to this many entries on both sides together, a merge matches them by scanning, not indexing.
const size_t SCANNED_MERGE = 32;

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

/** Tells one resolution's marks on namespaces from those an earlier one left. */
size_t nextPass()
{
    static std::atomic<size_t> passes{0};
    return ++passes;
}

} // namespace

/**
 * Resolves "name id : parent" inheritance once per namespace and base, in time linear in what
 * the tree holds and what it inherits. The namespaces carry the marks (under way, holding one
 * under way, resolved in this pass from this base), so that a cycle ends with a warning, a
 * namespace that an unfinished resolution still holds is never rebuilt, and a parent named by
 * many namespaces is resolved once. A derived namespace's own entries are moved into place
 * rather than copied: a level nested in levels, each inheriting, would otherwise copy all the
 * levels below it once for each level above.
 */
class Properties::InheritanceResolver
{
public:
    /** A resolver for a tree that holds `entries`, `inheriting` of them naming parents, all marked plain or not. */
    InheritanceResolver(size_t entries, size_t inheriting) : _pass(nextPass()), _entries(entries)
    {
        const size_t most = MOST_WORK / WORK_PER_INHERITANCE_AND_ENTRY;
        _work = entries > most / (inheriting + 1)
                    ? MOST_WORK
                    : std::max(LEAST_WORK, entries * (inheriting + 1) * WORK_PER_INHERITANCE_AND_ENTRY);
    }

    /** Counts `tree` and marks which of its namespaces are plain. */
    static InheritanceResolver forTree(Properties& tree)
    {
        size_t inheriting = 0;
        const size_t entries = countTree(tree, &inheriting);
        return InheritanceResolver(entries, inheriting);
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
            if (Properties* derived = lookUp(base, id))
                resolve(base, *derived);
            return;
        }
        for (size_t i = 0; i < base._namespaces.size(); ++i)
            resolve(base, *base._namespaces[i]);
    }

private:
    /** The first namespace of each id below one base, as the tree stood when each was found. */
    struct Index
    {
        struct Entry
        {
            Properties* space;
            size_t asOf;
        };
        /** When the index was made: an id it lacks was not there then. */
        size_t made = 0;
        std::unordered_map<std::string, Entry> first;
    };

    /**
     * The entries of `space` and below, and how many namespaces there name a parent, leaving out
     * the copies an earlier inheritance made: what inheriting again may take is measured by what
     * the tree held before it inherited, or each pass over a tree would let it multiply further.
     */
    static size_t countTree(Properties& space, size_t* inheriting)
    {
        const bool counted = !space._inherited;
        size_t count = counted ? 1 + space._properties.size() : 0;
        bool plain = space._parentId.empty();
        for (const auto& child : space._namespaces)
        {
            size_t below = 0;
            const size_t entries = countTree(*child, &below);
            if (counted)
            {
                count += entries;
                *inheriting += below + !child->_parentId.empty();
            }
            plain = plain && child->_resolution.plain;
        }
        space._resolution.plain = plain;
        return count;
    }

    void resolve(Properties& base, Properties& derived)
    {
        Resolution& mark = derived._resolution;
        // Most namespaces of most files: nothing to do, nor can they be part of a cycle.
        if (mark.plain)
            return;
        if (mark.pass == _pass && mark.base == &base)
        {
            // Resolving it again would have met the unfinished namespace it holds.
            if (mark.unfinishedBelow != 0)
                warnCycle(derived);
            return;
        }
        if (mark.underWay)
        {
            warnCycle(derived);
            return;
        }
        if (_depth >= static_cast<size_t>(MAX_NESTING))
        {
            Logger::report(Logger::LEVEL_WARN, INHERITANCE,
                           "Inheritance chain too long at namespace '%s'; its parent '%s' is ignored.",
                           derived._namespace.c_str(), derived._parentId.c_str());
            return;
        }
        begin(derived);
        if (!derived._parentId.empty())
        {
            if (Properties* parent = lookUp(base, derived._parentId.c_str()))
            {
                resolve(base, *parent);
                inherit(derived, *parent);
            }
        }
        resolveBelow(derived, nullptr);
        end(derived);
        mark.pass = _pass;
        mark.base = &base;
    }

    /**
     * The first namespace of `id` below `base`, depth first. Searched directly while searches
     * stay cheap; once they have looked at as many namespaces as the tree held, each base gets an
     * index, so that thousands of namespaces naming parents far down a large file cost one walk.
     */
    Properties* lookUp(const Properties& base, const char* id)
    {
        if (_exhausted)
            return nullptr;
        if (_searched <= _entries)
        {
            size_t visits = 0;
            Properties* found = base.search(id, false, true, &visits);
            _searched += visits;
            return spend(visits) ? found : nullptr;
        }
        auto made = _indexes.try_emplace(&base);
        Index& index = made.first->second;
        if (made.second)
        {
            if (!spend(countEntries(base)))
                return nullptr;
            index.made = _changes;
            indexBelow(base, &index);
        }
        const auto known = index.first.find(id);
        const auto changed = _changedAt.find(id);
        const size_t asOf = known != index.first.end() ? known->second.asOf : index.made;
        if (changed == _changedAt.end() || changed->second <= asOf)
            return known != index.first.end() ? known->second.space : nullptr;
        size_t visits = 0;
        Properties* found = base.search(id, false, true, &visits);
        if (!spend(visits))
            return nullptr;
        index.first[id] = {found, _changes};
        return found;
    }

    static void indexBelow(const Properties& space, Index* index)
    {
        for (const auto& child : space._namespaces)
        {
            if (!child->_id.empty())
                index->first.emplace(child->_id.c_str(), Index::Entry{child.get(), index->made});
            indexBelow(*child, index);
        }
    }

    /**
     * Notes that the first namespace of each id in `space` and below may have changed, in every
     * index. With `going`, they may be deleted: an index of one of them would outlive it.
     */
    void invalidate(const Properties& space, bool going)
    {
        if (!space._id.empty())
            _changedAt[space._id.c_str()] = _changes;
        if (going)
            _indexes.erase(&space);
        for (const auto& child : space._namespaces)
            invalidate(*child, going);
    }

    void inherit(Properties& derived, const Properties& parent)
    {
        if (&derived == &parent || derived._resolution.unfinishedBelow != 0)
        {
            warnCycle(derived);
            return;
        }
        if (_exhausted || !spend(countEntries(parent)))
            return;

        // The parent may lie inside the derived namespace: copy it before that subtree moves.
        PropertyList properties = parent._properties;
        if (parent._text.get() != derived._text.get())
        {
            for (Property& property : properties)
                property = {derived.adopt(property.name, parent), derived.adopt(property.value, parent)};
        }
        NamespaceList children;
        children.reserve(parent._namespaces.size());
        for (const auto& child : parent._namespaces)
        {
            children.emplace_back(child->copyUnder(&derived));
            children.back()->_inherited = true;
        }

        // The derived namespace's own entries become the overrides, merged over the copies.
        Properties overrides(derived._namespace, derived._id, derived._parentId, nullptr, derived._text.get());
        overrides._properties = std::move(derived._properties);
        overrides._namespaces = std::move(derived._namespaces);
        for (const auto& child : overrides._namespaces)
            child->_parent = &overrides;
        derived._properties = std::move(properties);
        derived._namespaces = std::move(children);
        derived.rewind();
        if (!_indexes.empty())
        {
            ++_changes;
            for (const auto& child : derived._namespaces)
                invalidate(*child, false);
            // What the merge does not move into place is deleted with the overrides.
            for (const auto& child : overrides._namespaces)
                invalidate(*child, true);
        }
        if (!derived.mergeWithin(overrides, &overrides, &_work))
            exhaust();
    }

    /**
     * Marks `space` as under way, and every namespace above it as holding it: a namespace that
     * holds one under way is never rebuilt.
     */
    void begin(Properties& space)
    {
        ++_depth;
        space._resolution.underWay = true;
        for (Properties* up = space._parent; up; up = up->_parent)
            ++up->_resolution.unfinishedBelow;
    }

    /** Undoes `begin`: a namespace never moves while its resolution is under way. */
    void end(Properties& space)
    {
        for (Properties* up = space._parent; up; up = up->_parent)
            --up->_resolution.unfinishedBelow;
        space._resolution.underWay = false;
        --_depth;
    }

    /** Takes `amount` of work; once the work is spent, inheritance stops for good. */
    bool spend(size_t amount)
    {
        if (!_exhausted && take(&_work, amount))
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

    const size_t _pass;
    size_t _entries = 0;
    size_t _work = 0;
    size_t _searched = 0;
    size_t _depth = 0;
    bool _exhausted = false;
    std::unordered_map<const Properties*, Index> _indexes;
    /** Changes to the tree since the first index, and for each id the last change that touched it. */
    size_t _changes = 0;
    std::unordered_map<std::string, size_t> _changedAt;
};

void Properties::applyInheritance(const char* id)
{
    InheritanceResolver::forTree(*this).resolveBelow(*this, id);
}

void Properties::resolveRead(size_t entries, size_t inheriting)
{
    if (inheriting != 0)
        InheritanceResolver(entries, inheriting).resolveBelow(*this, nullptr);
}

void Properties::mergeFrom(const Properties* overrides)
{
    if (!overrides)
        return;
    // Namespaces of one name and id may repeat, and each merges into each: a small pair of
    // trees can ask for more merges than they have bytes squared, at every level. Where names
    // and ids do not repeat, each namespace merges once, for less than MERGE_WORK and its entries.
    const size_t entries = InheritanceResolver::countEntries(*this) + InheritanceResolver::countEntries(*overrides);
    size_t work = std::clamp(std::min(entries, MOST_WORK / (2 * MERGE_WORK)) * 2 * MERGE_WORK, LEAST_WORK, MOST_WORK);
    if (!mergeWithin(*overrides, nullptr, &work))
        Logger::report(Logger::LEVEL_WARN, "tessera::Properties::mergeFrom",
                       "The merge copies or visits too many namespaces; the rest of it is left out.");
}

void Properties::takeChild(std::unique_ptr<Properties> child)
{
    child->_parent = this;
    // As a copy would be: no variables, cursors at the start, not yet resolved here.
    child->forgetState();
    _namespaces.push_back(std::move(child));
}

void Properties::forgetState()
{
    _variables.reset();
    rewind();
    _resolution = Resolution();
    for (const auto& child : _namespaces)
        child->forgetState();
}

bool Properties::mergeWithin(const Properties& overrides, Properties* owned, size_t* work)
{
    if (!take(work, MERGE_WORK + _properties.size() + _namespaces.size() + overrides._properties.size() +
                        overrides._namespaces.size()))
        return false;
    // Most merges are of a few entries, which a scan matches sooner than an index is built; a
    // merge of two namespaces of many thousand entries each, as inheritance makes them, must not
    // compare every entry of one with every entry of the other.
    const bool scan = _properties.size() + overrides._properties.size() <= SCANNED_MERGE &&
                      _namespaces.size() + overrides._namespaces.size() <= SCANNED_MERGE;
    std::unordered_map<std::string_view, size_t> propertyIndex;
    if (!scan)
        for (size_t i = 0; i < _properties.size(); ++i)
            propertyIndex.emplace(_properties[i].name.c_str(), i);
    for (const Property& property : overrides._properties)
    {
        size_t found = _properties.size();
        if (scan)
        {
            for (size_t i = 0; i < _properties.size() && found == _properties.size(); ++i)
                if (_properties[i].name == property.name)
                    found = i;
        }
        else if (const auto known = propertyIndex.find(property.name.c_str()); known != propertyIndex.end())
            found = known->second;
        if (found != _properties.size())
        {
            _properties[found].value = adopt(property.value, overrides);
            continue;
        }
        if (!take(work, 1))
            return false;
        _properties.push_back({adopt(property.name, overrides), adopt(property.value, overrides)});
        if (!scan)
            propertyIndex.emplace(_properties.back().name.c_str(), _properties.size() - 1);
    }

    // Every namespace of the same name and id takes the override, and one that none matches
    // joins this namespace, where a later override of the same name and id finds it. An override
    // this merge owns is moved rather than copied, into the last namespace it merges into.
    std::unordered_map<NamespaceKey, std::vector<size_t>, NamespaceKeyHash> namespaceIndex;
    const auto keyOf = [](const Properties& space)
    { return NamespaceKey(space._namespace.c_str(), space._id.c_str()); };
    if (!scan)
        for (size_t i = 0; i < _namespaces.size(); ++i)
            namespaceIndex[keyOf(*_namespaces[i])].push_back(i);
    for (size_t o = 0; o < overrides._namespaces.size(); ++o)
    {
        const Properties& overrideChild = *overrides._namespaces[o];
        const NamespaceKey key = keyOf(overrideChild);
        const auto merge = [&](size_t target, bool last)
        {
            Properties* consumable = owned && last ? owned->_namespaces[o].get() : nullptr;
            return _namespaces[target]->mergeWithin(overrideChild, consumable, work);
        };
        bool matched = false;
        if (scan)
        {
            size_t last = _namespaces.size();
            for (size_t i = 0; i < _namespaces.size(); ++i)
                if (keyOf(*_namespaces[i]) == key)
                    last = i;
            for (size_t i = 0; last != _namespaces.size() && i <= last; ++i)
            {
                if (keyOf(*_namespaces[i]) == key && !merge(i, i == last))
                    return false;
            }
            matched = last != _namespaces.size();
        }
        else
        {
            const std::vector<size_t>& matches = namespaceIndex[key];
            for (size_t m = 0; m < matches.size(); ++m)
                if (!merge(matches[m], m + 1 == matches.size()))
                    return false;
            matched = !matches.empty();
        }
        if (matched)
            continue;
        // The key's views point into the child, which stays where it is when it moves.
        if (!take(work, InheritanceResolver::countEntries(overrideChild)))
            return false;
        if (owned)
            takeChild(std::move(owned->_namespaces[o]));
        else
            _namespaces.emplace_back(overrideChild.copyUnder(this));
        if (!scan)
            namespaceIndex[key].push_back(_namespaces.size() - 1);
    }
    return true;
}

} // namespace tessera
