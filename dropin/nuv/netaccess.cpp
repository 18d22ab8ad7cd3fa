/*
 * Maps a local URL to its plain path and runs the system's stat on a path, reporting failure as
 * false.
 */
#include "dropin/nuv/netaccess.h"

#include "vylcore/vurl.h"

#include <QFile>

namespace Nuv::NetAccess {

bool download(const VURL& url, QString& target)
{
    if (!url.isLocalFile())
        return false;
    target = url.path();
    return true;
}

bool stat(const VURL& url, struct stat& buffer)
{
    return ::stat(QFile::encodeName(url.path()).constData(), &buffer) == 0;
}

} // namespace Nuv::NetAccess
