// Property and variable names. Each text is interned, so that names compare and hash as pointers.
#pragma once

#include "oxa/ustring.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace Oxa {

// Making one from text costs a hash lookup: keep the names of hot paths in statics.
class Identifier {
public:
    static constexpr uint32_t maxArrayIndex = 0xfffffffe;

    Identifier() = default; // The null name, which differs from the empty one.
    Identifier(const UString& text);
    Identifier(const char* latin1);
    explicit Identifier(std::u16string_view text);
    Identifier(const Identifier& other)
        : m_atom(other.m_atom)
    {
        if (m_atom)
            ++m_atom->refCount;
    }
    Identifier(Identifier&& other) noexcept
        : m_atom(std::exchange(other.m_atom, nullptr))
    {
    }
    Identifier& operator=(Identifier other) noexcept
    {
        std::swap(m_atom, other.m_atom);
        return *this;
    }
    ~Identifier()
    {
        if (m_atom && --m_atom->refCount == 0)
            destroy(m_atom);
    }

    static Identifier from(uint32_t index) { return UString::from(index); }

    bool isNull() const { return !m_atom; }
    const UString& ustring() const { return m_atom ? m_atom->text : UString::null; }
    size_t hash() const { return (uintptr_t(m_atom) * 0x9e3779b97f4a7c15) >> 32; }

    // Only the canonical decimal text of 0 to maxArrayIndex is an index.
    std::optional<uint32_t> arrayIndex() const
    {
        return m_atom && m_atom->index <= maxArrayIndex ? std::optional(m_atom->index) : std::nullopt;
    }

    friend bool operator==(const Identifier& a, const Identifier& b) { return a.m_atom == b.m_atom; }
    friend bool operator==(const Identifier& a, const char* b) { return a.ustring() == b; }

private:
    struct Atom {
        UString text;
        uint32_t refCount;
        uint32_t index;
    };
    struct Table;

    static void destroy(Atom* atom);

    Atom* m_atom = nullptr;
};

// The names that the engine itself asks for.
namespace Names {
inline const Identifier arguments = "arguments";
inline const Identifier callee = "callee";
inline const Identifier constructor = "constructor";
inline const Identifier eval = "eval";
inline const Identifier length = "length";
inline const Identifier line = "line";
inline const Identifier message = "message";
inline const Identifier name = "name";
inline const Identifier prototype = "prototype";
inline const Identifier toString = "toString";
inline const Identifier valueOf = "valueOf";
} // namespace Names

} // namespace Oxa

template<>
struct std::hash<Oxa::Identifier> {
    size_t operator()(const Oxa::Identifier& name) const noexcept { return name.hash(); }
};
