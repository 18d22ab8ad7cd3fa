// Synchronous access to a URL as a local file. Nothing is fetched, so only local URLs are served.
#pragma once

#include <QString>

#include <sys/stat.h>

class VURL;

namespace Nuv::NetAccess {

// Gives the path of a local URL, whether or not the file exists. Any other URL leaves the target alone.
bool download(const VURL& url, QString& target);
inline void removeTempFile(const QString& /* name */) {}
inline QString lastErrorString()
{
    return {};
}
bool stat(const VURL& url, struct stat& buffer);

} // namespace Nuv::NetAccess
