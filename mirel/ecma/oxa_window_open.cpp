#include "mirel/ecma/oxa_window_open.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vconfig.h"
#include "dropin/vlocale.h"
#include "mirel/ecma/oxa_location.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using Segmal::WindowArgs;

namespace Oxa {

namespace {

enum OpenPolicy : unsigned { Allow, Ask }; // Any other value denies.

constexpr int frameAllowance = 4;

// The most windows that a run of a script and the runs that it starts may open: as many as a person could use.
constexpr int maxWindowsOfRun = 20;

struct NumberFeature {
    QStringView key;
    int WindowArgs::*field;
    int addend;
};

constexpr NumberFeature numberFeatures[] = {
    { u"left", &WindowArgs::x, 0 },
    { u"screenx", &WindowArgs::x, 0 },
    { u"top", &WindowArgs::y, 0 },
    { u"screeny", &WindowArgs::y, 0 },
    { u"height", &WindowArgs::height, frameAllowance },
    { u"width", &WindowArgs::width, frameAllowance },
};

struct SwitchFeature {
    QStringView key;
    bool WindowArgs::*field;
};

constexpr SwitchFeature switchFeatures[] = {
    { u"menubar", &WindowArgs::menuBarVisible },
    { u"toolbar", &WindowArgs::toolBarsVisible },
    { u"location", &WindowArgs::toolBarsVisible },
    { u"status", &WindowArgs::statusBarVisible },
    { u"statusbar", &WindowArgs::statusBarVisible },
    { u"resizable", &WindowArgs::resizable },
    { u"fullscreen", &WindowArgs::fullscreen },
};

WindowArgs parseFeatures(const QString& features)
{
    WindowArgs args;
    for (const QString& piece : features.toLower().split(u',', Qt::SkipEmptyParts)) {
        const QString key = piece.section(u'=', 0, 0).trimmed();
        const QString value = piece.contains(u'=') ? piece.section(u'=', 1).trimmed() : u"1"_s;
        for (const NumberFeature& feature : numberFeatures) {
            const int largest = std::numeric_limits<int>::max() - feature.addend;
            if (key == feature.key)
                args.*feature.field = std::min(value.toInt(), largest) + feature.addend;
        }
        for (const SwitchFeature& feature : switchFeatures) {
            if (key == feature.key)
                args.*feature.field = value == u"1" || value == u"yes";
        }
    }
    return args;
}

ScriptProxy& windowOf(MirelPart& part)
{
    return ScriptProxy::of(topPart(&part));
}

MirelPart* descendantNamed(const MirelPart& part, const QString& name);

// The frame of the opener's own window takes the page, and no window is made.
bool namesAFrameOfItsWindow(MirelPart& opener, const QString& name)
{
    return !name.isEmpty() && name.compare(u"_blank", Qt::CaseInsensitive) != 0
        && descendantNamed(*topPart(&opener), name);
}

bool policyAllows(MirelPart& opener, const QString& name)
{
    ScriptRun* run = ScriptRun::current();
    const bool familyIsFull = windowOf(opener).openWindowsOfFamily() >= ScriptProxy::maxOpenWindowsOfFamily
        && !namesAFrameOfItsWindow(opener, name);
    if (familyIsFull || (run && run->windowsOpened() >= maxWindowsOfRun)) {
        // The user sees the window that was opened last.
        MirelPart* shown = run && run->lastWindowOpened() ? run->lastWindowOpened() : &opener;
        const int limit = familyIsFull ? ScriptProxy::maxOpenWindowsOfFamily : maxWindowsOfRun;
        const QString text = i18n("A script was refused the windows that it opened beyond %1.").arg(limit);
        if (!run || run->takesWindowRefusal())
            showStatusLine(*shown, text, shown != &opener && run->lastWindowLoads());
        return false;
    }
    VConfig config(u"wanderlinrc"_s, true);
    config.setGroup(u"Java/JavaScript Settings"_s);
    const unsigned policy = config.readUnsignedNumEntry(u"WindowOpenPolicy"_s, Allow);
    if (policy != Ask)
        return policy == Allow;
    const QString question
        = i18n("This site is trying to open up a new browser window using Javascript.\n\nDo you want to allow this?");
    VMessageBox::Box box;
    box.parent = opener.view();
    box.text = question;
    box.caption = i18n("Confirmation: Javascript Popup");
    return askForScript(
        opener, ScriptQuestion::Popup, [&] { return opener.browserExtension()->showPageBox(box) == VMessageBox::Yes; });
}

// Null unless the name is one of those that stand for a relative.
MirelPart* relativeNamed(MirelPart* part, const QString& name)
{
    const QString key = name.toLower();
    if (key == u"_self")
        return part;
    if (key == u"_parent")
        return parentOrSelf(part);
    return key == u"_top" ? topPart(part) : nullptr;
}

MirelPart* descendantNamed(const MirelPart& part, const QString& name)
{
    if (MirelPart* frame = frameWindowPart(part, name))
        return frame;
    for (Segmal::ReadOnlyPart* child : part.frames()) {
        const MirelPart* frame = windowPartOf(child);
        if (MirelPart* found = frame ? descendantNamed(*frame, name) : nullptr)
            return found;
    }
    return nullptr;
}

// The host may answer with a window that it has already, because that or one of its frames has the name.
MirelPart* askHost(MirelPart& opener, const QString& name, const QString& features)
{
    Segmal::URLArgs args;
    args.frameName = name;
    args.serviceType = u"text/html"_s;
    Segmal::ReadOnlyPart* part = nullptr;
    emit opener.browserExtension()->createNewWindow(VURL(), args, parseFeatures(features), part);
    return windowPartOf(part);
}

bool isNewWindow(MirelPart* part)
{
    return part->url().isEmpty() && part->frames().isEmpty() && !ScriptProxy::of(part).isOpenedByScript();
}

// A page that is being left sends no window that is there already elsewhere, as it cannot set a location then.
bool mayLoadInto(const MirelPart& part, const ScriptPage& page)
{
    return !part.isUnloading() && !(page.part() && page.part()->isUnloading());
}

// An empty frame name is the part itself.
void load(MirelPart* part, const QString& url, const QString& frameName)
{
    if (isScriptURL(url))
        return navigate(part, url);
    Segmal::URLArgs args;
    args.frameName = frameName;
    if (!url.isEmpty())
        emit part->browserExtension()->openURLRequest(VURL(url), args);
}

} // namespace

MirelPart* openWindow(MirelPart* opener, const QString& urlText, const QString& name, const QString& features)
{
    const QPointer from(opener);
    const MirelPart::BusyScope busy(opener);
    const ScriptPage& page = *ScriptPage::active();
    const QString text = trimmedURL(urlText);
    const QString url = text.isEmpty() ? text : resolveAgainst(*opener, text);
    if (!(relativeNamed(opener, name) || policyAllows(*opener, name)) || !mayFollow(page, VURL(url)) || !from)
        return nullptr;

    if (MirelPart* relative = relativeNamed(opener, name)) {
        if (mayLoadInto(*relative, page))
            load(relative, url, {});
        return relative;
    }
    MirelPart* part = askHost(*opener, name, features);
    if (!part || !from || !page.isShown())
        return nullptr;
    if (MirelPart* frame = descendantNamed(*part, name)) {
        if (mayLoadInto(*frame, page))
            load(frame, url, {});
        return frame;
    }

    const QString frameName = name.compare(u"_blank", Qt::CaseInsensitive) == 0 ? QString() : name;
    const bool isNew = isNewWindow(part);
    if (isNew) {
        if (ScriptRun* run = ScriptRun::current())
            run->addWindowOpened(part, !url.isEmpty());
        // The rights are those of the script, which may have called another origin's open().
        part->setCreator(*page.part());
        ScriptProxy::of(part).setOpener(opener);
        windowOf(*opener).addToFamily(ScriptProxy::of(part));
    }
    if (isNew || mayLoadInto(*part, page))
        load(part, url, frameName);
    return part;
}

} // namespace Oxa
