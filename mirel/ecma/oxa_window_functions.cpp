// The window's methods. A script can keep one and call it when the part is gone or shows another site, and converting
// an argument can run script: so each converts first, and looks at the part afterwards.

#include "mirel/ecma/oxa_window.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window_companions.h"
#include "mirel/ecma/oxa_window_open.h"
#include "mirel/mirel_view.h"

#include <QScreen>

using namespace Qt::StringLiterals;

namespace Oxa {

namespace {

constexpr int minWindowExtent = 100;

// Held while a script waits for the user, who is to see what it has done so far.
class DialogScope {
public:
    explicit DialogScope(MirelPart* part)
        : m_busy(part)
    {
        if (const DOM::Ref document = part->xmlDocImpl())
            document->updateRendering();
    }

private:
    MirelPart::BusyScope m_busy;
    RunLimitPause m_pause;
};

// The fallback stands in for undefined.
QString textOr(const OxaO& value, const QString& fallback)
{
    return value.isA(UndefinedType) || hadException() ? fallback : fromScript<QString>(value);
}

void alert(const Window& window, const QString& text)
{
    if (!window.part())
        return;
    const DialogScope dialog(window.part());
    VMessageBox::error(window.part()->view(), text, u"JavaScript"_s);
}

OxaO confirm(const Window& window, const QString& text)
{
    if (!window.part())
        return Undefined();
    const DialogScope dialog(window.part());
    return Boolean(VMessageBox::warningYesNo(window.part()->view(), text, u"JavaScript"_s, i18n("OK"), i18n("Cancel"))
        == VMessageBox::Yes);
}

OxaO prompt(const Window& window, const List& args)
{
    const auto label = fromScript<QString>(args[0]);
    const QString initial = args.size() > 1 && !hadException() ? fromScript<QString>(args[1]) : QString();
    if (hadException() || !window.part())
        return Undefined();
    const DialogScope dialog(window.part());
    return toScript(VMessageBox::getText(nullptr, label, u"Wanderlin: Prompt"_s, initial).value_or(u""_s));
}

OxaO openAnother(const Window& window, const List& args)
{
    const QString url = textOr(args[0], {});
    const QString name = textOr(args[1], u"_blank"_s);
    const QString features = textOr(args[2], {});
    MirelPart* opened = hadException() || !window.part() ? nullptr : openWindow(window.part(), url, name, features);
    return opened ? OxaO(Window::retrieve(opened)) : OxaO(Undefined());
}

bool mayClose(MirelPart* part)
{
    if (ScriptProxy::of(part).isOpenedByScript() || historyLength(part) <= 1)
        return true;
    const DialogScope dialog(part);
    return VMessageBox::questionYesNo(part->widget(), i18n("Close window ?"), i18n("Confirmation required"))
        == VMessageBox::Yes;
}

void closeWindow(const Window& window)
{
    if (window.part() && mayClose(window.part()))
        window.scheduleClose();
}

void doNothing(const Window&) {}

template<void (*action)(MirelView&, qint64, qint64)>
void withTwoIntegers(const Window& window, const List& args)
{
    if (args.size() != 2)
        return;
    const int32_t first = args[0].toInt32();
    const int32_t second = hadException() ? 0 : args[1].toInt32();
    if (MirelView* view = window.part() && !hadException() ? window.part()->view() : nullptr)
        action(*view, first, second);
}

// The range of scrolling depends on a layout that may still be pending.
void updateLayout(const MirelView& view)
{
    if (const DOM::Ref document = view.part()->xmlDocImpl())
        document->updateLayout();
}

void scrollTo(MirelView& view, qint64 x, qint64 y)
{
    const MirelPart::BusyScope busy(view.part());
    updateLayout(view);
    view.setContentsPos(int(x), int(y));
}

void scrollBy(MirelView& view, qint64 dx, qint64 dy)
{
    const MirelPart::BusyScope busy(view.part());
    updateLayout(view);
    view.scrollBy(int(dx), int(dy));
}

bool endsOnScreen(const QWidget& window, qint64 right, qint64 bottom)
{
    const QSize screen = window.screen()->geometry().size();
    return right <= screen.width() && bottom <= screen.height();
}

void moveTo(MirelView& view, qint64 x, qint64 y)
{
    QWidget& window = *view.window();
    if (x >= 0 && y >= 0 && endsOnScreen(window, x + window.width(), y + window.height()))
        window.move(int(x), int(y));
}

void moveBy(MirelView& view, qint64 dx, qint64 dy)
{
    moveTo(view, view.window()->x() + dx, view.window()->y() + dy);
}

void resizeTo(MirelView& view, qint64 width, qint64 height)
{
    QWidget& window = *view.window();
    if (width >= minWindowExtent && height >= minWindowExtent
        && endsOnScreen(window, window.x() + width, window.y() + height))
        window.resize(int(width), int(height));
}

void resizeBy(MirelView& view, qint64 dx, qint64 dy)
{
    resizeTo(view, view.window()->width() + dx, view.window()->height() + dy);
}

// The window of the page that the part shows now, if the script may use its timers. One whose own page has been
// cleared may not: it would outlive that page.
Window* timerOwner(const Window& window)
{
    const bool allowed = !hadException() && window.isSafeScript() && ScriptPage::active()->isShown();
    return allowed ? Window::retrieveWindow(window.part()) : nullptr;
}

template<bool singleShot>
OxaO setTimer(const Window& window, const List& args)
{
    if (args.size() != 2 || !args[0].isA(StringType))
        return Undefined();
    const int32_t delay = args[1].toInt32();
    Window* owner = timerOwner(window);
    const int id = owner ? owner->installTimeout(args[0].toString(), delay, singleShot) : 0;
    return id ? toScript(id) : OxaO(Undefined());
}

void clearTimer(const Window& window, const OxaO& value)
{
    const int32_t id = value.toInt32();
    if (Window* owner = timerOwner(window))
        owner->clearTimeout(id);
}

// A method that reads as undefined for other origins.
template<auto function>
Member guardedMethod(const char* name)
{
    return { name, [](Imp& self) {
                const auto& window = static_cast<const Window&>(self);
                return window.isSafeScript() ? window.getMember(method<function>("")) : OxaO(Undefined());
            } };
}

} // namespace

const Interface windowFunctions("Window", nullptr,
    {
        method<alert>("alert"),
        method<confirm>("confirm"),
        method<prompt>("prompt"),
        method<openAnother>("open"),
        method<closeWindow>("close"),
        method<doNothing>("focus"),
        method<doNothing>("blur"),
        method<withTwoIntegers<scrollTo>>("scroll"),
        method<withTwoIntegers<scrollTo>>("scrollTo"),
        method<withTwoIntegers<scrollBy>>("scrollBy"),
        method<withTwoIntegers<moveTo>>("moveTo"),
        method<withTwoIntegers<moveBy>>("moveBy"),
        method<withTwoIntegers<resizeTo>>("resizeTo"),
        method<withTwoIntegers<resizeBy>>("resizeBy"),
        guardedMethod<setTimer<true>>("setTimeout"),
        guardedMethod<setTimer<false>>("setInterval"),
        guardedMethod<clearTimer>("clearTimeout"),
        guardedMethod<clearTimer>("clearInterval"),
    });

} // namespace Oxa
