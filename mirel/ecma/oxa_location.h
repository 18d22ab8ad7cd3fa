// The location object, and navigation on behalf of a script.
#pragma once

#include "mirel/css/csshelper.h"
#include "mirel/ecma/oxa_window_companions.h"
#include "vylcore/vurl.h"

namespace Oxa {

class ScriptPage;

bool isScriptURL(const QString& url);
// A URL that a script gives is taken as a link's address is.
using mirel::trimmedURL;
// These trim the URL (trimmedURL) and make it absolute, against a part and against the running script's page. A
// "javascript:" URL stays as it is written, for as a VURL its code would be escaped.
QString resolveAgainst(const MirelPart& part, const QString& url);
QString resolveForScript(const QString& url);
// Asks the user before a remote page's script opens a local file. False once the page has been cleared.
bool mayFollow(const ScriptPage& page, const VURL& url);
// Sends the part, which may be null, to the URL once the script has finished. A "javascript:" URL is ignored unless
// the script has the part's origin, and any URL once the script's page has been cleared. One that fetches anew asks
// past the cache. This can run an event loop.
void navigate(MirelPart* part, const QString& url, bool fetchAnew = false);
// The same for a URL that a script gives as the new address of the part; one that names the place where the part's page
// is at already only takes it there again.
void moveTo(MirelPart* part, const QString& url);

// Any script that holds it may give it a whole new URL; all else is for the origin of what the part shows now.
class Location final : public PartObject {
public:
    using PartObject::PartObject;
    static const Interface members;
    const Interface& interface() const override { return members; }

    // Of the document that is shown, never of one that has only been asked for.
    VURL url() const;

    OxaO toPrimitive(Type = UndefinedType) const override { return String(toString()); }
    UString toString() const override;

private:
    OxaO tryGet(const Identifier& name) const override;
};

} // namespace Oxa
