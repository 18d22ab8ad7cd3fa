/*
 * Compiles patterns and caches the results: compile() looks for a known expression before it
 * builds one, and match() runs the compiled form over a subject. The "g" flag is no part of the
 * key, as matching here does not depend on it.
 */
#include "oxa/builtins/regexp.h"

#include "oxa/object.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace Oxa {

namespace {
constexpr size_t maxCachedPatterns = 64;
} // namespace

std::shared_ptr<const RegExp> RegExp::compile(const UString& pattern, Flags flags)
{
    static std::map<std::tuple<std::u16string_view, bool, bool>, std::shared_ptr<const RegExp>> cache;
    const auto key = std::tuple(pattern.view(), flags.ignoreCase, flags.multiline); // The RegExp shares these units.
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;

    Runtime::requestCheckpoint();
    if (!Runtime::mayContinue())
        return nullptr;
    std::optional<Pattern> compiled = Pattern::compile(pattern.view(), flags);
    if (!compiled) {
        Error::create(SyntaxError, "Invalid regular expression");
        return nullptr;
    }
    // Expressions still in use outlive this, since their holders share ownership; only the next
    // request compiles anew.
    if (cache.size() == maxCachedPatterns)
        cache.clear();
    return cache[key] = std::make_shared<const RegExp>(pattern, std::move(*compiled));
}

// m_bytes reads m_compiled, not the parameter that was moved from, so m_compiled must stay
// declared first.
RegExp::RegExp(const UString& pattern, Pattern compiled)
    : m_pattern(pattern)
    , m_compiled(std::move(compiled))
    , m_bytes(m_compiled.code.capacity() * sizeof(Instruction))
{
    for (const UnitSet& set : m_compiled.sets)
        m_bytes.add(set.bytes());
}

std::optional<RegExp::Match> RegExp::match(const UString& subject, int offset) const
{
    return m_compiled.search(subject.view(), std::max(offset, 0));
}

} // namespace Oxa
