#pragma once
// The project's JSON type in full. Objects keep their keys in the order they were written or read
// (replies are read in the service's order, bodies are sent in the order they were built), and a
// large object also keeps a hash index, so that reading a reply with many keys stays linear.
// The index holds positions only: each key is stored once, in the object itself.

#include "core/json/json_fwd.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <string_view>
#include <algorithm>

namespace json_detail {

// What a key can be looked up by: a string, a string view, a C string.
template <class K>
concept KeyLike = std::is_constructible_v<std::string_view, const std::remove_cvref_t<K> &>;

// nlohmann's ordered_map (a vector of pairs in insertion order) whose look-ups go through a hash
// index once the object has more than a few keys. Every operation that basic_json performs on an
// object is redefined here, so the index always matches the vector.
//
// The vector's pairs have a const key, so their move constructor may throw and std::vector would
// grow by copying every value (a deep copy of each nested value, recursing as deep as the value
// goes). Growth is done here instead, moving each value.
template <class Key, class T, class IgnoredLess, class Allocator>
struct IndexedMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>
{
    using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
    using Container = typename Base::Container;
    using key_type = typename Base::key_type;
    using mapped_type = typename Base::mapped_type;
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;
    using size_type = typename Base::size_type;
    using value_type = typename Base::value_type;
    using key_compare = typename Base::key_compare;

    // Below this size a scan is as fast as hashing and costs no memory.
    static constexpr size_type kIndexFrom = 16;

    IndexedMap() = default;
    explicit IndexedMap(const Allocator &alloc) : Base(alloc) {}
    template <class It>
    IndexedMap(It first, It last, const Allocator &alloc = Allocator())
    {
        static_cast<void>(alloc);
        insert(first, last);
    }
    IndexedMap(std::initializer_list<value_type> init, const Allocator &alloc = Allocator())
        : IndexedMap(init.begin(), init.end(), alloc)
    {}

    template <KeyLike KeyType>
    std::pair<iterator, bool> emplace(KeyType &&key, T &&t)
    {
        const auto found = find(key);
        if (found != this->end())
            return {found, false};
        makeRoomForOne();
        Container::emplace_back(std::forward<KeyType>(key), std::forward<T>(t));
        noteAppended();
        return {std::prev(this->end()), true};
    }

    template <KeyLike KeyType>
    T &operator[](KeyType &&key)
    {
        return emplace(std::forward<KeyType>(key), T {}).first->second;
    }

    template <KeyLike KeyType>
    const T &operator[](KeyType &&key) const
    {
        return at(std::forward<KeyType>(key));
    }

    template <KeyLike KeyType>
    T &at(KeyType &&key)
    {
        const auto it = find(key);
        if (it == this->end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    template <KeyLike KeyType>
    const T &at(KeyType &&key) const
    {
        const auto it = find(key);
        if (it == this->end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    template <KeyLike KeyType>
    size_type count(KeyType &&key) const
    {
        return find(key) == this->end() ? 0 : 1;
    }

    template <KeyLike KeyType>
    iterator find(const KeyType &key)
    {
        return this->begin() + position(key);
    }

    template <KeyLike KeyType>
    const_iterator find(const KeyType &key) const
    {
        return this->begin() + position(key);
    }

    template <KeyLike KeyType>
    size_type erase(KeyType &&key)
    {
        const auto it = find(key);
        if (it == this->end())
            return 0;
        erase(it);
        return 1;
    }

    iterator erase(iterator pos)
    {
        return erase(pos, std::next(pos));
    }

    iterator erase(iterator first, iterator last)
    {
        const auto offset = std::distance(this->begin(), first);
        Base::erase(first, last);
        reindex();
        return this->begin() + offset;
    }

    void clear() noexcept
    {
        Container::clear();
        slots_.clear();
    }

    std::pair<iterator, bool> insert(value_type &&value)
    {
        return emplace(value.first, std::move(value.second));
    }

    std::pair<iterator, bool> insert(const value_type &value)
    {
        return emplace(value.first, T(value.second));
    }

    template <class InputIt>
    void insert(InputIt first, InputIt last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

private:
    using Slot = std::uint32_t; // 0: empty; otherwise the position + 1

    static std::size_t hashOf(std::string_view s) noexcept { return std::hash<std::string_view> {}(s); }

    // Grows the vector, when full, by moving the values into a new one (the keys are copied: they
    // are const in the pairs).
    void makeRoomForOne()
    {
        if (this->size() < this->capacity())
            return;
        Container grown;
        grown.reserve(std::max<size_type>(4, this->capacity() * 2));
        for (auto &pair : static_cast<Container &>(*this))
            grown.emplace_back(pair.first, std::move(pair.second));
        static_cast<Container &>(*this).swap(grown);
    }

    // The position of `key`, or size() when absent.
    template <KeyLike KeyType>
    size_type position(const KeyType &key) const
    {
        const std::string_view k(key);
        if (!slots_.empty()) {
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = hashOf(k) & mask;; i = (i + 1) & mask) {
                const Slot slot = slots_[i];
                if (slot == 0)
                    return this->size();
                if (std::string_view(this->data()[slot - 1].first) == k)
                    return slot - 1;
            }
        }
        for (size_type i = 0; i < this->size(); ++i) {
            if (std::string_view(this->data()[i].first) == k)
                return i;
        }
        return this->size();
    }

    void place(size_type pos)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hashOf(this->data()[pos].first) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = Slot(pos + 1);
    }

    void noteAppended()
    {
        if (!slots_.empty() && this->size() * 2 <= slots_.size())
            place(this->size() - 1);
        else if (this->size() >= kIndexFrom)
            reindex();
    }

    // The table is at most half full, so that probes stay short.
    void reindex()
    {
        slots_.clear();
        if (this->size() < kIndexFrom) {
            slots_.shrink_to_fit();
            return;
        }
        slots_.assign(std::bit_ceil(this->size() * 2), 0);
        for (size_type i = 0; i < this->size(); ++i)
            place(i);
    }

    std::vector<Slot> slots_;
};

} // namespace json_detail
