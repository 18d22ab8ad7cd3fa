// The window's methods. A script can keep one and call it when the part is gone or shows another site, and converting
// an argument can run script: so each converts first, and looks at the part afterwards.

#include "mirel/ecma/oxa_window.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window_companions.h"
#include "mirel/ecma/oxa_window_open.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"

#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace Oxa {

namespace {

constexpr int minWindowExtent = 100;

// Held while a script waits for the user, who is to see what it has done so far. The box holds back the input of
// the page alone, so that the user can stop the page or close its view or window, and that ends the script at once.
// A page that is being closed shows the first box of the scripts that began since, as its unload handler: the later
// ones are answered at once, as if cancelled, and the script goes on to its end within its time. So it can neither
// hold the close back with box after box, nor lose what it does after the one box.
class DialogScope {
public:
    explicit DialogScope(const Window& window)
        : DialogScope(*window.part())
    {
    }
    explicit DialogScope(MirelPart& part)
        : m_part(&part)
        , m_answersAtOnce(answersAtOnceInClose())
        , m_busy(&part)
        , m_view(part.view())
        , m_partsParents(withParents(&part))
        , m_scriptsParents(withParents(ScriptPage::active() ? ScriptPage::active()->part() : nullptr))
    {
        s_scopes.push_back(this);
        if (m_answersAtOnce)
            return; // Its time runs on, and nobody is to see the page.
        m_wait.emplace();
        if (const DOM::Ref document = part.xmlDocImpl())
            document->updateRendering();
    }
    ~DialogScope() { std::erase(s_scopes, this); }
    Q_DISABLE_COPY_MOVE(DialogScope)

    static void endOver(const MirelPart* part)
    {
        for (DialogScope* scope : std::vector(s_scopes)) {
            if (std::ranges::any_of(scope->m_partsParents, [part](const auto& outer) { return outer == part; }))
                scope->m_waiting.reset();
        }
    }

    static void endOfScriptsOf(const MirelPart* part)
    {
        for (DialogScope* scope : std::vector(s_scopes)) {
            if (std::ranges::any_of(scope->m_scriptsParents, [part](const auto& outer) { return outer == part; }))
                scope->m_waiting.reset();
        }
    }

    VMessageBox::ButtonCode ask(VMessageBox::Box box)
    {
        box.modalTo = m_view;
        box.closesWith = m_waiting.get();
        const bool asks = m_waiting && !m_answersAtOnce && m_part;
        const VMessageBox::ButtonCode answer = asks ? m_part->browserExtension()->showPageBox(box) : VMessageBox::No;
        if (m_waiting)
            return answer;
        ScriptRun::stopCurrent();
        return VMessageBox::No;
    }

    // The same for a box that the part shows itself.
    bool askThroughPart(const std::function<bool()>& question)
    {
        const bool agreed = m_waiting && !m_answersAtOnce && question();
        if (m_waiting)
            return agreed;
        ScriptRun::stopCurrent();
        return false;
    }

private:
    static std::vector<QPointer<const MirelPart>> withParents(const MirelPart* part)
    {
        std::vector<QPointer<const MirelPart>> parts;
        for (; part; part = part->parentPart() ? part->parentPart() : part->formerParentPart())
            parts.emplace_back(part);
        return parts;
    }

    static inline std::vector<DialogScope*> s_scopes;

    const MirelPart* m_part;
    bool m_answersAtOnce;
    MirelPart::BusyScope m_busy;
    std::optional<UserWait> m_wait;
    QPointer<MirelView> m_view;
    // The part that the box is over, and then that of the page whose script waits, which may have asked through
    // another window, as a frame through its parent's: each with the parts it lay within when the box opened, or
    // before it was taken out. A frame that is taken out has left its parent, and its box closes with the parent's
    // page or view all the same, rather than stay over the next one.
    std::vector<QPointer<const MirelPart>> m_partsParents;
    std::vector<QPointer<const MirelPart>> m_scriptsParents;
    std::unique_ptr<QObject> m_waiting = std::make_unique<QObject>();
};

} // namespace

bool answersAtOnceInClose()
{
    const ScriptRun* run = ScriptRun::current();
    if (!run || !run->isInClose())
        return false;
    const ScriptPage* page = ScriptPage::active();
    MirelPart* closing = page ? page->part() : nullptr;
    return !closing || !ScriptProxy::of(closing).takesBoxOfClose();
}

namespace {

VMessageBox::Box scriptBox(QWidget* parent, const QString& text, const QString& caption)
{
    VMessageBox::Box box;
    box.parent = parent;
    box.text = text;
    box.caption = caption;
    return box;
}

// The fallback stands in for undefined.
QString textOr(const OxaO& value, const QString& fallback)
{
    return value.isA(UndefinedType) || hadException() ? fallback : fromScript<QString>(value);
}

void alert(const Window& window, const QString& text)
{
    if (!window.part())
        return;
    DialogScope dialog(window);
    VMessageBox::Box box = scriptBox(window.part()->view(), text, u"JavaScript"_s);
    box.okOnly = true;
    dialog.ask(box);
}

OxaO confirm(const Window& window, const QString& text)
{
    if (!window.part())
        return Undefined();
    DialogScope dialog(window);
    VMessageBox::Box box = scriptBox(window.part()->view(), text, u"JavaScript"_s);
    box.yesLabel = i18n("OK");
    box.noLabel = i18n("Cancel");
    const bool confirmed = dialog.ask(box) == VMessageBox::Yes;
    return hadException() ? Undefined() : OxaO(Boolean(confirmed));
}

OxaO prompt(const Window& window, const List& args)
{
    const auto label = fromScript<QString>(args[0]);
    const QString initial = args.size() > 1 && !hadException() ? fromScript<QString>(args[1]) : QString();
    if (hadException() || !window.part())
        return Undefined();
    DialogScope dialog(window);
    QString input = initial;
    VMessageBox::Box box = scriptBox(nullptr, label, u"Wanderlin: Prompt"_s);
    box.input = &input;
    const bool entered = dialog.ask(box) == VMessageBox::Yes;
    return hadException() ? Undefined() : toScript(entered ? input : u""_s);
}

OxaO openAnother(const Window& window, const List& args)
{
    const QString url = textOr(args[0], {});
    const QString name = textOr(args[1], u"_blank"_s);
    const QString features = textOr(args[2], {});
    MirelPart* opened = hadException() || !window.part() ? nullptr : openWindow(window.part(), url, name, features);
    return opened ? OxaO(Window::retrieve(opened)) : OxaO(Undefined());
}

bool mayClose(const Window& window)
{
    MirelPart* part = window.part();
    if (ScriptProxy::of(part).isOpenedByScript() || historyLength(part) <= 1)
        return true;
    DialogScope dialog(window);
    return dialog.ask(scriptBox(part->widget(), i18n("Close window ?"), i18n("Confirmation required")))
        == VMessageBox::Yes;
}

// A frame is a place in the page around it, and only that page removes it.
void closeWindow(const Window& window)
{
    const MirelPart* part = window.part();
    if (part && !parentWindowPart(*part) && mayClose(window))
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
void scrollTo(MirelView& view, qint64 x, qint64 y)
{
    const MirelPart::BusyScope busy(view.part());
    const QPointer guarded(&view);
    view.layoutForMeasure();
    if (guarded)
        view.setContentsPos(int(x), int(y));
}

void scrollBy(MirelView& view, qint64 dx, qint64 dy)
{
    const MirelPart::BusyScope busy(view.part());
    const QPointer guarded(&view);
    view.layoutForMeasure();
    if (guarded)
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

void endDialogsOver(const MirelPart* part)
{
    DialogScope::endOver(part);
}

void endDialogsOfScriptsOf(const MirelPart* part)
{
    DialogScope::endOfScriptsOf(part);
}

bool askForScript(MirelPart& part, ScriptQuestion kind, const std::function<bool()>& question)
{
    ScriptRun* run = ScriptRun::current();
    if (run && run->hasRefused(kind))
        return false;
    DialogScope dialog(part);
    const bool agreed = dialog.askThroughPart(question);
    if (!agreed && run)
        run->refuse(kind);
    return agreed;
}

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
