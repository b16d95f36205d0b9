#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tessival
{
/*  A map that holds at most a fixed number of entries and forgets the one used longest ago to
    make room. It hands back what it forgets, so that the owner can free what a value stands for
    (a GPU texture, say).
*/
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruMap
{
public:
    explicit LruMap (std::size_t maximumSize) : limit (maximumSize > 0 ? maximumSize : 1) {}

    // The value under key, which becomes the most recently used; nullptr when absent.
    Value* find (const Key& key)
    {
        const auto found = index.find (key);
        if (found == index.end())
            return nullptr;
        order.splice (order.begin(), order, found->second);
        return &found->second->second;
    }

    // Stores value under key as the most recently used. Returns the value this displaced: the
    // previous one under the same key, or the least recently used one when the map was full.
    std::optional<Value> insert (const Key& key, Value value)
    {
        std::optional<Value> displaced;
        if (const auto found = index.find (key); found != index.end())
            displaced = take (found);
        else if (order.size() >= limit)
            displaced = take (index.find (order.back().first));

        order.emplace_front (key, std::move (value));
        index.emplace (key, order.begin());
        return displaced;
    }

    template <typename Fn>
    void forEachValue (Fn&& fn) const
    {
        for (const auto& entry : order)
            fn (entry.second);
    }

    void clear() noexcept
    {
        index.clear();
        order.clear();
    }

    std::size_t size() const noexcept { return order.size(); }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    using Index = std::unordered_map<Key, typename Entries::iterator, Hash>;

    Value take (typename Index::iterator position)
    {
        auto value = std::move (position->second->second);
        order.erase (position->second);
        index.erase (position);
        return value;
    }

    std::size_t limit;
    Entries order; // most recently used first
    Index index;
};
} // namespace tessival
