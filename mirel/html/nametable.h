// A hash table from the names of a fixed list to their positions, built by the compiler. Lookups never allocate.
#pragma once

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

namespace mirel {

constexpr bool hasUpperCase(std::string_view name)
{
    return std::ranges::any_of(name, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The names are upper-case ASCII. Position 0 stands for "not found", so the first name is never looked up.
template<size_t count>
class NameTable {
public:
    constexpr explicit NameTable(const std::array<std::string_view, count>& names)
        : m_names(names)
    {
        static_assert(count <= UINT8_MAX);
        for (size_t position = 1; position < count; ++position) {
            size_t slot = firstSlot(names[position]);
            while (m_slots[slot])
                slot = (slot + 1) % slotCount;
            m_slots[slot] = uint8_t(position);
        }
    }

    QLatin1StringView name(size_t position) const
    {
        const std::string_view text = m_names[position < count ? position : 0];
        return QLatin1StringView(text.data(), qsizetype(text.size()));
    }

    // Ignores the case of ASCII letters.
    template<typename Char>
    size_t find(std::basic_string_view<Char> name) const
    {
        for (size_t slot = firstSlot(name); m_slots[slot]; slot = (slot + 1) % slotCount) {
            if (matches(name, m_names[m_slots[slot]]))
                return m_slots[slot];
        }
        return 0;
    }

private:
    static constexpr size_t slotCount = std::bit_ceil(count * 3);

    static constexpr char32_t upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

    template<typename Char>
    static constexpr size_t firstSlot(std::basic_string_view<Char> name)
    {
        size_t hash = 0;
        for (const Char c : name)
            hash = hash * 31 + upper(char32_t(c));
        return hash % slotCount;
    }

    template<typename Char>
    static bool matches(std::basic_string_view<Char> name, std::string_view key)
    {
        if (name.size() != key.size())
            return false;
        for (size_t i = 0; i < key.size(); ++i) {
            if (upper(char32_t(name[i])) != char32_t(key[i]))
                return false;
        }
        return true;
    }

    std::array<std::string_view, count> m_names;
    std::array<uint8_t, slotCount> m_slots {};
};

} // namespace mirel
