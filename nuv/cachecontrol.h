// How far a request may rely on the disk cache. It travels as a word under the metadata key "cache".
#pragma once

#include <QString>

namespace Nuv {

enum class CacheControl { CacheOnly, Cache, Verify, Reload };

// Ignores case. An unknown word means Verify.
CacheControl parseCacheControl(const QString& word);
// Null for a value outside the enumeration.
QString getCacheControlString(CacheControl control);

} // namespace Nuv
