// Opening browser windows for scripts, under the user's policy.
#pragma once

#include <QString>

class MirelPart;

namespace Oxa {

// Has the host make or find the window of that name, and loads the URL there. Null when there is to be no window.
// This can run an event loop.
MirelPart* openWindow(MirelPart* opener, const QString& url, const QString& name, const QString& features);

} // namespace Oxa
