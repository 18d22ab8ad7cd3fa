// The short-lived process that keeps the default disk cache within its age and size limits.
#pragma once

#include <QString>

// One pass over the cache: deletes what is damaged or too old, then the oldest of what exceeds the size limit.
int http_cache_cleaner_main(int argc, char** argv);

namespace Http {

// The name under which a program binds the cleaner as its background service.
inline constexpr QLatin1StringView cacheCleanerService { "http_cache_cleaner.desktop" };

// Starts the cleaner, unless some process has done so in the last half hour.
void cleanCache();

} // namespace Http
