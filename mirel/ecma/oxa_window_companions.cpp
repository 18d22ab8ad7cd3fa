/*
 * Lets scripts read a window's session history, frames and display, and finds the parts that stand
 * for neighbouring windows. The member tables tie script names to the small functions above them,
 * which start from the part that the script object holds. History functions go on from it to its
 * host, and display functions to the screen that its view is on. A frame showing a picture has an
 * image part between the page and the HTML part, so the walks up and down the frame tree step over
 * it. The window's own methods share these helpers, as when closing looks for a parent window and
 * at the history length.
 */
#include "mirel/ecma/oxa_window_companions.h"

#include "dropin/segmal/browserinterface.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_image.h"
#include "mirel/mirel_view.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Oxa {

namespace {

// A frame that shows a picture gives the host to the image part, not to the part inside it.
Segmal::BrowserInterface* hostOf(const MirelPart* part)
{
    if (!part)
        return nullptr;
    auto* image = qobject_cast<MirelImage*>(part->parent());
    const Segmal::BrowserExtension* extension
        = image && image->htmlPart() == part ? Segmal::BrowserExtension::childObject(image) : part->browserExtension();
    return extension ? extension->browserInterface() : nullptr;
}

uint32_t entryCount(const History& history)
{
    return historyLength(history.part());
}

// A page that is being left has no say in where the user goes from it, as it has none over its location then. That
// holds for a frame's page that reaches the history of the window above it.
void goHistory(const History& history, int steps)
{
    const Window* active = Window::retrieveActive();
    // Both entries can be null: the history object can outlive its part, and no script may be
    // running.
    for (const MirelPart* part : { history.part(), active ? active->part() : nullptr }) {
        if (part && part->isUnloading())
            return;
    }
    if (Segmal::BrowserInterface* host = hostOf(history.part()))
        host->callMethod("goHistory(int)", steps);
}

template<int steps>
void goFixed(const History& history)
{
    goHistory(history, steps);
}

void go(const History& history, double steps)
{
    // NaN counts as 0 steps, and the host is still called with that.
    goHistory(history, std::isnan(steps) ? 0 : Number(steps).intValue());
}

int frameCount(const FrameArray& frames)
{
    return int(frames.part()->frames().size());
}

MirelPart* frameAt(const MirelPart& part, double position)
{
    const QList<Segmal::ReadOnlyPart*> frames = part.frames();
    const double index = std::trunc(position);
    // The range is checked as a double, before the cast, so a huge number cannot overflow and NaN
    // fails both tests. With two frames, 1.9 becomes 1 and gives the second, while 2 gives null.
    return index >= 0 && index < double(frames.size()) ? windowPartOf(frames[qsizetype(index)]) : nullptr;
}

const QScreen& displayOf(const Screen& screen)
{
    const MirelView* view = screen.part() ? screen.part()->view() : nullptr;
    // Without a part or a view the primary screen answers, so a kept Screen object still gives
    // numbers after its page's part is gone.
    return *(view ? view->screen() : QGuiApplication::primaryScreen());
}

template<int (QRect::*measure)() const>
int whole(const Screen& screen)
{
    return (displayOf(screen).geometry().*measure)();
}

template<int (QRect::*measure)() const>
int available(const Screen& screen)
{
    return (displayOf(screen).availableGeometry().*measure)();
}

int depth(const Screen& screen)
{
    return displayOf(screen).depth();
}

} // namespace

MirelPart* windowPartOf(Segmal::ReadOnlyPart* child)
{
    if (const auto* image = qobject_cast<MirelImage*>(child))
        return image->htmlPart();
    return qobject_cast<MirelPart*>(child);
}

MirelPart* frameWindowPart(const MirelPart& part, const QString& name)
{
    const qsizetype index = part.frameNames().indexOf(name);
    // The names and the frames are matched by index. value() gives null past the end of the list,
    // and windowPartOf() passes null through.
    return index < 0 ? nullptr : windowPartOf(part.frames().value(index));
}

MirelPart* parentWindowPart(const MirelPart& part)
{
    const auto* image = qobject_cast<MirelImage*>(part.parent());
    return image && image->htmlPart() == &part ? qobject_cast<MirelPart*>(image->parent()) : part.parentPart();
}

Segmal::ReadOnlyPart& framePartOf(MirelPart& part)
{
    auto* image = qobject_cast<MirelImage*>(part.parent());
    return image && image->htmlPart() == &part ? *image : static_cast<Segmal::ReadOnlyPart&>(part);
}

MirelPart* parentOrSelf(MirelPart* part)
{
    // The part must not be null. A window without a parent is its own parent here, whereas
    // parentWindowPart() gives null.
    MirelPart* parent = parentWindowPart(*part);
    return parent ? parent : part;
}

MirelPart* topPart(MirelPart* part)
{
    while (MirelPart* parent = parentWindowPart(*part))
        part = parent;
    return part;
}

uint32_t historyLength(const MirelPart* part)
{
    const Segmal::BrowserInterface* host = hostOf(part);
    const QVariant length = host ? host->property("historyLength") : QVariant();
    // Only an unsigned int is accepted; a missing property or another type counts as 0. Closing a
    // window asks the user only for lengths above 1, so 0 lets it close without a question.
    return length.typeId() == QMetaType::UInt ? length.toUInt() : 0;
}

const Interface History::members("History", nullptr,
    {
        property<entryCount>("length"),
        method<goFixed<-1>>("back"),
        method<goFixed<1>>("forward"),
        method<go>("go"),
    });

const Interface FrameArray::members("FrameArray", nullptr, { property<frameCount>("length") });

OxaO FrameArray::tryGet(const Identifier& name) const
{
    // This must come before the member lookup, since frameCount() uses the part without checking
    // it.
    if (!part())
        return Undefined();
    // Members come first, then frame names, then positions: a frame named "length" cannot hide the
    // count, but one named "1" hides the second frame.
    if (const Member* member = members.find(name))
        return getMember(*member);
    MirelPart* frame = frameWindowPart(*part(), name.ustring().qstring());
    if (!frame)
        frame = frameAt(*part(), name.ustring().toDouble());
    return frame ? OxaO(Window::retrieve(frame)) : Imp::get(name);
}

const Interface Screen::members("Screen", nullptr,
    {
        property<whole<&QRect::height>>("height"),
        property<whole<&QRect::width>>("width"),
        property<depth>("colorDepth"),
        property<depth>("pixelDepth"),
        property<available<&QRect::left>>("availLeft"),
        property<available<&QRect::top>>("availTop"),
        property<available<&QRect::height>>("availHeight"),
        property<available<&QRect::width>>("availWidth"),
    });

} // namespace Oxa
