/*
 * Turns cache policies into words and back through one table, which both functions search from the
 * top.
 */
#include "nuv/cachecontrol.h"

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

constexpr struct {
    CacheControl control;
    QLatin1StringView word;
} words[] = {
    { CacheControl::CacheOnly, "CacheOnly"_L1 },
    { CacheControl::Cache, "Cache"_L1 },
    { CacheControl::Verify, "Verify"_L1 },
    { CacheControl::Reload, "Reload"_L1 },
};

} // namespace

CacheControl parseCacheControl(const QString& word)
{
    for (const auto& entry : words) {
        // Whole words are compared, so "cache" passes over CacheOnly and finds Cache.
        if (word.compare(entry.word, Qt::CaseInsensitive) == 0)
            return entry.control;
    }
    // An empty word ends here too, as does " reload" with its leading blank.
    return CacheControl::Verify;
}

QString getCacheControlString(CacheControl control)
{
    for (const auto& entry : words) {
        if (entry.control == control)
            return entry.word;
    }
    return {};
}

} // namespace Nuv
