// The ON... attributes of links and form controls, under real input events.
#include "dropin/gui/vmessagebox.h"
#include "tests/mirel/forms/formpage.h"
#include "tests/support/scriptedpage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::string_literals;

namespace {

class ScriptedFormPage : public FormPage {
public:
    explicit ScriptedFormPage(const QString& html, bool scripts = true)
        : FormPage(QString())
    {
        Oxa::registerLibrary();
        Oxa::Collector::setCollectsAtEveryStatement(true);
        part()->setJScriptEnabled(scripts);
        load(u"<script>var log = ''</script><body>"_s + html, u"http://host/page"_s);
    }
    ~ScriptedFormPage() { Oxa::Collector::setCollectsAtEveryStatement(false); }

    std::string eval(const char* code) const { return Test::ScriptedPage::evalIn(part(), code).toStdString(); }

    void clickOn(const char* id)
    {
        document()->updateLayout();
        if (dynamic_cast<mirel::RenderWidget*>(element(id)->renderer()))
            clickWidget(id);
        else
            click(box(id).topLeft() + QPoint(5, 5));
    }

    // The paths and queries requested since the last call.
    std::string takeRequests()
    {
        Test::runEventLoopTurn();
        QStringList urls;
        for (const Test::Host::Request& request : std::exchange(host.requests, {}))
            urls << request.url.url().remove("http://host/");
        return urls.join(u' ').toStdString();
    }
};

} // namespace

TEST(Handlers, DecideWhatAClickDoes)
{
    const struct {
        const char *markup, *requests, *log;
    } cases[] = {
        { R"~(<a id=x href=next onclick="log += this.id + href">link</a>)~", "next", "xnext" },
        { R"~(<a id=x href=next onclick="log += 1; return false">link</a>)~", "", "1" },
        { R"~(<a id=x href=next onclick="log += 1; return 0">link</a>)~", "next", "1" },
        { R"~(<a id=x href=next onclick="log += 1; throw 'oops'">link</a>)~", "next", "1" },
        { R"~(<a href=next onclick="log += 'a'; return false"><b id=x onclick="log += 'b'">link</b></a>)~", "", "ba" },
        { R"~(<a id=x href="javascript:void(log += 1)">link</a>)~", "", "1" },
        { R"~(<a id=x href=next onclick="parentNode.removeChild(this); log += 1; return false">link</a>)~", "", "1" },
        { R"~(<form action=go onsubmit="log += q.value; q.value = 2"><input name=q value=1><input id=x type=submit>)~",
            "go?q=2", "1" },
        { R"~(<form action=go onsubmit="log += 1; return false"><input id=x type=submit>)~", "", "1" },
        { R"~(<form action=go onsubmit="log += 1; this.submit(); return false"><input name=q><input id=x type=submit>)~",
            "go?q=", "1" },
        { R"~(<form action=go onsubmit="this.submit(); return true"><input name=q><input id=x type=submit>)~",
            "go?q=", "" },
        { R"~(<form onsubmit="log += 2"><input id=x type=submit onclick="log += 1; return false">)~", "", "1" },
        { R"~(<form onsubmit="log += 2"><button id=x onclick="log += 1; return false">text</button>)~", "", "1" },
        { R"~(<form><input name=q><input id=x type=button value=b onclick="form.action = 'b'; this.submit()">)~",
            "b?q=", "" },
        { R"~(<form action=go><input name=q><input id=x type=submit onclick="form.submit(); return false">)~",
            "go?q=", "" },
        { R"~(<form action=go><input id=x type=submit onclick="document.body.innerHTML = ''; log += 1">)~", "", "1" },
        { R"~(<form action=go onsubmit="parentNode.removeChild(this); log += 1; return false"><input id=x type=submit>)~",
            "", "1" },
        { R"~(<form action=go><input id=x type=submit name=s onclick="style.display = 'none'">)~", "go?s=Submit", "" },
        { R"~(<form action=go><input id=x type=submit onclick="style.display = 'none'; return false">)~", "", "" },
        { R"~(<form action=go><input name=q><button id=x onclick="form.style.display = 'none'">text</button>)~",
            "go?q=", "" },
        { R"~(<input id=x type=button value=b disabled onclick="log += 1">)~", "", "" },
        { R"~(<form action=go><input id=x type=checkbox name=c onmouseup="log += checked" onclick="form.submit()">)~",
            "go?c=on", "false" },
        { R"~(<form action=go><input name=r type=radio value=1 checked><input id=x name=r type=radio value=2 onclick="form.submit()">)~",
            "go?r=2", "" },
        { R"~(<form action=go><input id=x type=checkbox onclick="document.body.innerHTML = ''; log += checked">)~", "",
            "true" },
    };
    for (const auto& [markup, requests, log] : cases) {
        ScriptedFormPage page(markup);
        page.clickOn("x");
        EXPECT_EQ(page.takeRequests(), requests) << markup;
        EXPECT_EQ(page.eval("log"), log) << markup;
    }
}

// Return or Enter on a focused link runs its handler as a click does, and follows the link only when the handler lets
// it, as when it asks the user first.
TEST(Handlers, DecideWhatReturnOnALinkDoes)
{
    const struct {
        const char *markup, *requests, *log;
        VMessageBox::ButtonCode answer = VMessageBox::No;
    } cases[] = {
        { R"~(<a id=x href=next onclick="log += this.id + href">link</a>)~", "next", "xnext" },
        { R"~(<a id=x href=next onclick="log += 1; return false">link</a>)~", "", "1" },
        { R"~(<a id=x href=next onclick="log += 1; throw 'oops'">link</a>)~", "next", "1" },
        { R"~(<div onclick="log += 'd'"><a id=x href=next onclick="log += 'a'">link</a></div>)~", "next", "ad" },
        { R"~(<a id=x href="javascript:void(log += 1)">link</a>)~", "", "1" },
        { R"~(<a id=x href=next onclick="parentNode.removeChild(this); log += 1; return false">link</a>)~", "", "1" },
        { R"~(<a id=x href=next onclick="return confirm('Leave?')">link</a>)~", "next", "", VMessageBox::Yes },
        { R"~(<a id=x href=next onclick="return confirm('Leave?')">link</a>)~", "", "", VMessageBox::No },
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = { { Qt::Key_Return, {} }, { Qt::Key_Enter, Qt::KeypadModifier } };
    for (const auto& [markup, requests, log, answer] : cases) {
        for (const auto& [key, modifiers] : keys) {
            ScriptedFormPage page(markup);
            page.host.answer = answer;
            page.document()->setFocusNode(page.element("x"));
            QTest::keyClick(page.view(), key, modifiers);
            EXPECT_EQ(page.takeRequests(), requests) << markup << ' ' << key;
            EXPECT_EQ(page.eval("log"), log) << markup << ' ' << key;
        }
    }
}

// Only a return statement of the handler's own code that gives false cancels. Its last expression being false, as in
// `this.form.t.disabled = !this.checked`, does not: pages write such handlers and mean no more than that.
TEST(Handlers, CancelOnlyWhenTheyReturnFalse)
{
    // %1 stands for the handler's code; `setup` runs before the click on "x"; what the click did is the page's
    // requests, the state of "x" and the value of "q".
    const struct {
        const char *markup, *setup;
    } elements[] = {
        { R"~(<a id=x href=next onclick="%1">link</a>)~", "" },
        { R"~(<map name=m><area href=next shape=rect coords="0,0,40,40" onclick="%1"></map><img id=x usemap="#m" width=40 height=40>)~",
            "" },
        { R"~(<form action=go><input id=x type=checkbox name=c onclick="%1"></form>)~", "" },
        { R"~(<form><input id=y type=radio name=r checked><input id=x type=radio name=r onclick="%1"></form>)~", "" },
        { R"~(<form action=go><input id=x type=submit name=s onclick="%1"></form>)~", "" },
        { R"~(<form action=go><input id=x type=image name=i style='width:30px;height:20px' onclick="%1"></form>)~",
            "" },
        { R"~(<form><input id=q value=old><input id=x type=reset onclick="%1"></form>)~",
            "document.getElementById('q').value = 'new'" },
        { R"~(<form action=go onsubmit="%1"><input id=x type=submit name=s></form>)~", "" },
        { R"~(<form onreset="%1"><input id=q value=old><input id=x type=reset></form>)~",
            "document.getElementById('q').value = 'new'" },
        { R"~(<a id=x href=next>link</a>)~", R"~(document.getElementById('x').setAttribute('onclick', "%1"))~" },
        { R"~(<a id=x href=next>link</a>)~", R"~(document.body.setAttribute('onclick', "%1"))~" },
    };
    const struct {
        const char* code;
        bool cancels;
    } handlers[] = {
        { "return false", true },
        { "log += 1; return !this.tagName", true },
        { "if (log == '') return false; else return true", true },
        { "if (log != '') return true; else { log += 1; return false }", true },
        { "try { return false } finally { log += 1 }", true },
        { "try { throw 1 } catch (e) { return false }", true },
        { "for (var i = 0; ; i++) if (i == 2) return false", true },
        { "return (function () { return false })()", true },
        { "false", false },
        { "log = false", false },
        { "log += 1; !this.tagName", false },
        { "var r = false; r", false },
        { "(function () { return false })()", false },
        { "function f() { return false } f()", false },
        { "try { log += 1 } finally { false }", false },
        { "eval('return false')", false },
        { "return;", false },
        { "return 0", false },
        { "return 'false'", false },
        { "return true", false },
    };
    for (const auto& [markup, setup] : elements) {
        const auto clickWith = [&, markup = markup, setup = setup](const QString& code) {
            const auto withCode
                = [&](const char* text) { return QString::fromUtf8(text).replace(u"%1"_s, code).toUtf8(); };
            ScriptedFormPage page(QString::fromUtf8(withCode(markup)));
            page.eval(withCode(setup).constData());
            page.clickOn("x");
            return page.takeRequests() + ' '
                + page.eval("var q = document.getElementById('q'); x.checked + ' ' + (q ? q.value : '')");
        };
        const std::string followed = clickWith({});
        const std::string cancelled = clickWith(u"return false"_s);
        ASSERT_NE(followed, cancelled) << markup << ' ' << setup;
        for (const auto& [code, cancels] : handlers)
            EXPECT_EQ(clickWith(QString::fromUtf8(code)), cancels ? cancelled : followed)
                << markup << ' ' << setup << ' ' << code;
    }

    // What a control clicked from inside a handler returned is that control's own: it neither cancels the outer
    // event nor makes the outer code's last value count as returned.
    for (const bool outerReturnsFalse : { false, true }) {
        ScriptedFormPage page(uR"~(<a id=x href=next onclick="document.getElementById('c').click()%1">link</a>
            <form><input id=c type=checkbox onclick="log += 1; return false"></form>)~"_s.arg(
            outerReturnsFalse ? u"; return false"_s : u"; false"_s));
        page.clickOn("x");
        EXPECT_EQ(page.takeRequests() + ' ' + page.eval("log + ' ' + c.checked"),
            (outerReturnsFalse ? ""s : "next"s) + " 1 false")
            << outerReturnsFalse;
    }
}

// A push button pressed from the keyboard gets the click that the mouse would give it, and is let off only as a mouse
// click would be: its handler, a confirmation it asks or its form's handler may stop it.
TEST(Handlers, DecideWhatAKeyPressOfAPushButtonDoes)
{
    const struct {
        const char *onclick, *onsubmit;
        VMessageBox::ButtonCode answer;
        bool stopsClick, stopsSubmit;
    } cases[] = {
        { "", "", VMessageBox::No, false, false },
        { "log += 'c'; return true", "", VMessageBox::No, false, false },
        { "log += 'c'; return false", "", VMessageBox::No, true, false },
        { "return confirm('Delete?')", "", VMessageBox::Yes, false, false },
        { "return confirm('Delete?')", "", VMessageBox::No, true, false },
        { "", "log += 's'; return false", VMessageBox::No, false, true },
        { "log += 'c'; return true", "log += 's'; return false", VMessageBox::No, false, true },
        { "style.display = 'none'", "", VMessageBox::No, false, false },
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = { { Qt::Key_Space, {} }, { Qt::Key_Return, {} }, { Qt::Key_Enter, Qt::KeypadModifier } };
    for (const auto& [onclick, onsubmit, answer, stopsClick, stopsSubmit] : cases) {
        for (const char* type : { "submit", "reset", "button" }) {
            for (const bool scripts : { true, false }) {
                const QString markup = uR"(<form action=go onsubmit="%1"><input id=t name=t value=x>
                    <input id=x type=%2 name=s value=Go onclick="%3"></form>)"_s.arg(onsubmit, type, onclick);
                const bool stopped = scripts && (stopsClick || (stopsSubmit && type == "submit"s));
                const std::string done = type == "submit"s ? "go?t=changed&s=Go" : type == "reset"s ? "reset" : "";
                const std::string expected = stopped ? "" : done;
                const std::string log = !scripts ? ""
                                                 : std::string(*onclick == 'l' ? "c" : "")
                        + (!stopsClick && type == "submit"s && *onsubmit ? "s" : "");
                const QString boxes = scripts && *onclick == 'r' ? "JavaScript:Delete?"_L1 : ""_L1;
                // The mouse, then each key.
                for (int press = -1; press < int(std::size(keys)); ++press) {
                    ScriptedFormPage page(markup, scripts);
                    page.host.answer = answer;
                    page.view()->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
                    page.input("t")->setValue("changed");
                    auto* button = page.widget<QPushButton>("x");
                    button->setFocus();
                    if (press < 0)
                        page.clickOn("x");
                    else
                        QTest::keyClick(button, keys[press].key, keys[press].modifiers);
                    std::string result = page.takeRequests();
                    if (result.empty() && page.input("t")->value() == "x")
                        result = "reset";
                    const QString where = markup + u' ' + QString::number(press) + u' ' + QString::number(scripts);
                    EXPECT_EQ(result, expected) << where.toStdString();
                    EXPECT_EQ(page.host.boxes.join(u'|'), boxes) << where.toStdString();
                    if (scripts) {
                        EXPECT_EQ(page.eval("log"), log) << where.toStdString();
                    }
                }
            }
        }
    }
}

// A key press that the handler stops leaves nothing behind for the next press, by the mouse or by the key.
TEST(Handlers, GiveEachPressOfAPushButtonOneClick)
{
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return }) {
        for (const bool mouseFirst : { false, true }) {
            ScriptedFormPage page(uR"(<form action=go><input id=x type=submit name=s value=Go
                onclick="log += 'c'; return log.length > 1"></form>)"_s);
            page.view()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
            auto* button = page.widget<QPushButton>("x");
            button->setFocus();
            const auto press = [&](bool mouse) {
                if (mouse)
                    page.clickOn("x");
                else
                    QTest::keyClick(button, key);
                return page.takeRequests();
            };
            EXPECT_EQ(press(mouseFirst), "") << key << mouseFirst;
            EXPECT_EQ(press(!mouseFirst), "go?s=Go") << key << mouseFirst;
            EXPECT_EQ(page.eval("log"), "cc") << key << mouseFirst;
        }
    }
}

// As pages expect of this.checked in ONCLICK; returning false puts the old state back.
TEST(Handlers, SeeTheNewStateOfABoxAndCanUndoIt)
{
    for (const char* type : { "checkbox", "radio" }) {
        ScriptedFormPage page(
            u"<form><input id=x name=x type=%1 onclick='log += checked; return allowed'>"_s.arg(type));
        page.eval("allowed = false");
        page.clickOn("x");
        EXPECT_EQ(page.eval("allowed = true; x.checked"), "false") << type;
        page.clickOn("x");
        EXPECT_EQ(page.eval("log + ' ' + x.checked"), "truetrue true") << type;
    }
}

// What is put back is the state that the "mouseup" handlers left, and only within the group as the click leaves it.
TEST(Handlers, UndoACancelledClickOfABoxInItsGroupAsItIsThen)
{
    const struct {
        const char *markup, *checked;
    } cases[] = {
        { R"~(<form><input id=x type=checkbox onmouseup="checked = true" onclick="log += checked; return false">)~",
            "false x" },
        { R"~(<form><input id=y type=radio name=r checked><input id=x type=radio name=r onmouseup="z.checked = true" onclick="return false"><input id=z type=radio name=r>)~",
            " z" },
        { R"~(<form><input id=y type=radio name=r checked><input id=x type=radio name=r onclick="y.name = 'q'; return false"><input id=z type=radio name=q checked>)~",
            " z" },
    };
    for (const auto& [markup, checked] : cases) {
        ScriptedFormPage page(markup);
        page.clickOn("x");
        EXPECT_EQ(page.eval("var s = log + ' '; for (var i = 0; i < 3; i++) {"
                            "  var e = document.getElementById('xyz'.charAt(i)); if (e && e.checked) s += e.id; } s"),
            checked)
            << markup;
    }
}

TEST(Handlers, RunOnlyWhileThePartShowsTheirDocument)
{
    auto page = std::make_unique<ScriptedFormPage>(uR"(<p id=x onmouseup="log += 1; return false">)"_s);
    const DOM::Ref<DOM::DocumentImpl> document = page->document();
    const DOM::Ref<DOM::ElementImpl> kept = page->element("x");
    const auto isCancelled = [&] { return !kept->dispatchHTMLEvent(DOM::EventId::MouseUp, true, true); };
    EXPECT_TRUE(isCancelled());

    page->load(u"<script>var log = ''</script>"_s, u"http://other/"_s);
    EXPECT_FALSE(isCancelled());
    EXPECT_EQ(page->eval("log"), "");
    page.reset();
    EXPECT_FALSE(isCancelled());
}

TEST(Handlers, ABoxThatIsHiddenByItsHandlerStillToggles)
{
    for (const char* type : { "checkbox", "radio" }) {
        ScriptedFormPage page(uR"(<input id=x type=%1 onclick="style.display = 'none'">)"_s.arg(type));
        page.clickOn("x");
        EXPECT_EQ(page.eval("document.all.x.checked"), "true") << type;
    }
}

// Space (or Select) on a focused check box or radio button gives the click that the mouse would, after the toggle, and
// it is undone as the mouse's would be; Return gives none. Each case shows the events seen (the click's listener
// "k", ONCLICK "o", DOMActivate "a", with the state each saw) and which of a, b, r1, r2 and x are checked, and each
// press must leave what the mouse leaves, also in what the form sends and the widgets show, and also from a checked
// box.
TEST(Handlers, DecideWhatAKeyPressOfABoxDoes)
{
    const char* selectAll = "var e = this.form.elements; for (var i = 0; i < e.length; i++) "
                            "if (e[i].type == 'checkbox') e[i].checked = this.checked";
    const struct {
        const char* onclick;
        VMessageBox::ButtonCode answer;
        const char *checkBox, *radio; // Events, then states.
    } cases[] = {
        { "", VMessageBox::No, "k1a .##.#", "k1a .#..#" },
        { "log += 'o' + (checked ? 1 : 0); return true", VMessageBox::No, "k1o1a .##.#", "k1o1a .#..#" },
        { "log += 'o' + (checked ? 1 : 0); return false", VMessageBox::No, "k1o1 .##..", "k1o1 .##.." },
        { "return confirm('Really?')", VMessageBox::Yes, "k1a .##.#", "k1a .#..#" },
        { "return confirm('Really?')", VMessageBox::No, "k1 .##..", "k1 .##.." },
        { selectAll, VMessageBox::No, "k1a ###.#", "k1a ##..#" },
        { "style.display = 'none'", VMessageBox::No, "k1a .##.#", "k1a .#..#" },
        { "document.all.r2.checked = true", VMessageBox::No, "k1a .#.##", "k1a .#.#." },
        { "document.all.r2.checked = true; return false", VMessageBox::No, "k1 .#.#.", "k1 .##.." },
    };
    const Qt::Key keys[] = { Qt::Key_Space, Qt::Key_Select, Qt::Key_Return };
    for (const auto& [onclick, answer, checkBox, radio] : cases) {
        for (const bool isCheckBox : { true, false }) {
            for (const auto& [scripts, on] :
                { std::pair(true, ""), { false, "" }, { true, "checked" }, { false, "checked" } }) {
                const QString markup = uR"(<form action=go><input id=a type=checkbox name=a value=1>
                    <input id=b type=checkbox name=b value=2 checked><input id=r1 type=radio name=r value=1 checked>
                    <input id=r2 type=radio name=r value=2><input id=x type=%1 name=%2 value=3 %4 onclick="%3">
                    <input id=s type=submit></form><script>
                    var x = document.getElementById('x'), state = function () { return x.checked ? 1 : 0 };
                    x.addEventListener('click', function () { log += 'k' + state() }, false);
                    x.addEventListener('DOMActivate', function () { log += 'a' }, false)</script>)"_s.arg(
                    isCheckBox ? "checkbox" : "radio", isCheckBox ? "x" : "r", onclick, on);
                const char* done = isCheckBox ? checkBox : radio;
                const std::string toggled = isCheckBox ? ".##.#" : ".#..#";
                const QString boxes = scripts && *onclick == 'r' ? "JavaScript:Really?"_L1 : ""_L1;
                std::string byMouse;
                // The mouse, then each key.
                for (int press = -1; press < int(std::size(keys)); ++press) {
                    ScriptedFormPage page(markup, scripts);
                    page.host.answer = answer;
                    page.view()->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
                    auto* box = page.widget<QAbstractButton>("x");
                    box->setFocus();
                    if (press < 0)
                        page.clickOn("x");
                    else
                        QTest::keyClick(box, keys[press]);
                    const bool clicks = press < 0 || keys[press] != Qt::Key_Return;
                    std::string result = scripts ? page.eval("log") + ' ' : " ";
                    for (const char* id : { "a", "b", "r1", "r2", "x" })
                        result += page.input(id)->checked() ? '#' : '.';
                    const std::string expected = !clicks ? " .##.." : scripts ? done : ' ' + toggled;
                    const QString where = markup + u' ' + QString::number(press) + u' ' + QString::number(scripts);
                    if (!*on) {
                        EXPECT_EQ(result, expected) << where.toStdString();
                    }
                    EXPECT_EQ(page.host.boxes.join(u'|'), clicks ? boxes : QString()) << where.toStdString();

                    page.document()->updateLayout();
                    for (const char* id : { "a", "b", "r1", "r2", "x" }) {
                        const auto* widget = page.element(id)->renderer() ? page.widget<QAbstractButton>(id) : nullptr;
                        result += !widget ? '-' : widget->isChecked() ? '#' : '.';
                    }
                    page.clickOn("s");
                    result += ' ' + page.takeRequests();
                    if (press < 0)
                        byMouse = result;
                    else if (clicks) {
                        EXPECT_EQ(result, byMouse) << where.toStdString();
                    }
                }
            }
        }
    }
}

// A key held down toggles the box once, on its release, and gives one click; a press that the handler stops leaves
// nothing behind for the next press, by the mouse or by the key.
TEST(Handlers, GiveEachKeyPressOfABoxOneClick)
{
    for (const char* type : { "checkbox", "radio" }) {
        for (const bool mouseFirst : { false, true }) {
            ScriptedFormPage page(
                uR"(<form><input id=x type=%1 name=x onclick="log += checked ? 1 : 0; return log.length > 1"></form>)"_s
                    .arg(type));
            page.view()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
            auto* box = page.widget<QAbstractButton>("x");
            const auto press = [&](bool mouse) {
                box->setFocus();
                if (mouse) {
                    page.clickOn("x");
                } else {
                    QTest::keyPress(box, Qt::Key_Space);
                    for (int repeat = 0; repeat < 3; ++repeat) {
                        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, {}, u" "_s, true);
                        QApplication::sendEvent(box, &up);
                        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, {}, u" "_s, true);
                        QApplication::sendEvent(box, &down);
                    }
                    QTest::keyRelease(box, Qt::Key_Space);
                }
                return page.eval("log + ' ' + x.checked")
                    + (page.widget<QAbstractButton>("x")->isChecked() ? " #" : " .");
            };
            QTest::keyRelease(box, Qt::Key_Space); // No press went before it.
            EXPECT_EQ(press(mouseFirst), "1 false .") << type << mouseFirst;
            EXPECT_EQ(press(!mouseFirst), "11 true #") << type << mouseFirst;
        }
    }
}

TEST(Handlers, CanRefuseAReset)
{
    ScriptedFormPage page(R"(<form onreset="return allowed"><input id=q value=old><input id=x type=reset></form>)");
    page.eval("allowed = false; document.all.q.value = 'new'");
    page.clickOn("x");
    EXPECT_EQ(page.eval("allowed = true; document.all.q.value"), "new");
    page.clickOn("x");
    EXPECT_EQ(page.widget<QLineEdit>("q")->text(), "old");
}

TEST(Handlers, ASelectMayChangeOrRemoveItself)
{
    const struct {
        const char *handler, *requests;
    } cases[] = {
        { "parentNode.removeChild(this)", "" },
        { "document.body.innerHTML = 'gone'", "" },
        { "options.length = 0; options[1] = document.createElement('option')", "" },
        { "size = 4", "" },
        { "form.submit()", "go?s=b" },
    };
    for (const auto& [handler, requests] : cases) {
        for (const char* size : { "1", "3" }) {
            ScriptedFormPage page(uR"(<form action=go><select id=x name=s size=%1 onchange="log += value; %2">
                <option selected>a<option>b</select></form>)"_s.arg(size, handler));
            QTest::keyClick(page.widget("x"), Qt::Key_Down);
            EXPECT_EQ(page.takeRequests(), requests) << handler << size;
            page.picture();
            EXPECT_EQ(page.eval("log"), "b") << handler << size;
        }
    }
}

TEST(Handlers, FollowTheFocusAndTyping)
{
    ScriptedFormPage page(uR"~(<input id=a onfocus="log += 'F'" onblur="log += value + 'B'">
        <textarea id=b onfocus="log += 'G'" onblur="log += 'C'; parentNode.removeChild(this)"></textarea>)~"_s);
    page.view()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
    page.eval("document.all.a.focus()");
    QTest::keyClicks(page.widget("a"), "hi");
    page.eval("document.all.b.focus(); document.all.a.blur()");
    EXPECT_EQ(page.eval("log"), "FhiBG");
    page.eval("document.all.b.blur()");
    ::Test::runEventLoopTurn();
    EXPECT_EQ(page.eval("log + document.all.b"), "FhiBGCnull");
}

// What the user types into the fields that a script made is the user's: taking them out again gives back what the
// script put in, and nothing of the typed text.
TEST(Handlers, WhatTheUserTypesIsNotGivenBackForTheScript)
{
    ScriptedFormPage page(
        u"<script>var b = document.body; b.appendChild(document.createTextNode('0123456789'))</script>"_s);
    const qsizetype before = page.document()->scriptText();
    page.eval("var t = b.appendChild(document.createElement('textarea')), i = b.appendChild(document.createElement"
              "('input')); t.id = 'a'; i.id = 'b'");
    page.document()->updateLayout();
    page.view()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
    for (const char* id : { "a", "b" }) {
        page.eval(("document.all." + std::string(id) + ".focus()").c_str());
        QTest::keyClicks(page.widget(id), "typed");
    }
    EXPECT_EQ(page.eval("t.value + i.value"), "typedtyped");
    page.eval("t.value += '!'; i.value += '!'; b.removeChild(t); b.removeChild(i)");
    EXPECT_EQ(page.document()->scriptText(), before);
}

// A script that puts the focus on a field or a link out of view brings it into view, as Tab would, so that what is
// typed is not typed blind. Calling focus() again on what has the focus leaves the view where the user put it.
TEST(Handlers, FocusBringsWhatItFocusesIntoView)
{
    ScriptedFormPage page(uR"(<a id=t href=t>top</a><div style='height:3000px'></div><input id=f>
        <div style='height:3000px'></div><a id=l href=l>link</a><div style='height:100px'></div>)"_s);
    MirelView* view = page.view();
    const auto shows = [&](const char* id) {
        return QRect(view->contentsX(), view->contentsY(), view->visibleWidth(), view->visibleHeight())
            .contains(page.element(id)->getRect());
    };
    for (const char* id : { "f", "l", "t", "f" }) {
        page.eval(QByteArray("document.all.") + id + ".focus()");
        EXPECT_TRUE(shows(id)) << id;
    }
    view->setContentsPos(0, 5000);
    page.eval("document.all.f.focus()");
    EXPECT_EQ(view->contentsY(), 5000);
    // What does not show is no reason to move the view away from what the user reads.
    page.eval("document.all.l.style.visibility = 'hidden'; document.all.l.focus()");
    EXPECT_EQ(view->contentsY(), 5000);
}

// The old way of keeping the user in a field until it is filled in: blur, perhaps an alert, then focus(). The next
// field has the focus for a moment; a second field that does the same does not pull it on.
TEST(Handlers, ABlurHandlerCanTakeTheFocusBack)
{
    enum Leave { Tab, BackTab, Click, Script };
    const struct {
        Leave leave;
        const char *trapping, *log;
    } cases[] = {
        { Tab, "a", "BaFqBqFa" },
        { Tab, "aq", "BaFqBqFa" },
        { BackTab, "a", "BaFpBpFa" },
        { BackTab, "ap", "BaFpBpFa" },
        { Click, "a", "BaFqBqFa" },
        { Click, "aq", "BaFqBqFa" },
        { Script, "a", "BaFa" },
        { Script, "aq", "BaFa" },
    };
    const char* const kinds[] = {
        "<input id=%1 %2>",
        "<textarea id=%1 %2></textarea>",
        "<select id=%1 %2><option>1<option>2</select>",
        "<input type=checkbox id=%1 %2>",
    };
    const QString handlers = uR"~(onfocus="log += 'F' + id" onblur="log += 'B' + id; if (alerts) alert(id);
        if (trapping.indexOf(id) >= 0) focus()")~"_s;
    for (const char* kind : kinds) {
        const auto field = [&](const char* id) { return QString::fromLatin1(kind).arg(QLatin1String(id), handlers); };
        for (const auto& [leave, trapping, log] : cases) {
            for (const bool alerts : { false, true }) {
                // The box that stands in for the alert's cannot take the keyboard in the middle of a mouse press.
                if (alerts && leave == Click)
                    continue;
                ScriptedFormPage page(field("p") + field("a") + field("q"));
                page.view()->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
                // The alert's box takes the keyboard to a window of its own for a while.
                const VMessageBox::Responder box([&](const VMessageBox::Box&) {
                    QLineEdit dialog;
                    dialog.show();
                    dialog.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                    dialog.close();
                    page.view()->activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(page.view()));
                    return VMessageBox::Ok;
                });
                page.eval("document.all.a.focus()");
                page.eval(u"log = ''; var alerts = %1, trapping = '%2'"_s.arg(alerts)
                              .arg(QLatin1String(trapping))
                              .toLatin1()
                              .constData());
                if (leave == Tab || leave == BackTab)
                    QTest::keyClick(page.widget("a"), leave == Tab ? Qt::Key_Tab : Qt::Key_Backtab,
                        leave == Tab ? Qt::NoModifier : Qt::ShiftModifier);
                else if (leave == Click)
                    page.clickOn("q");
                else
                    page.eval("document.all.q.focus()");
                for (int turn = 0; turn < 3; ++turn)
                    ::Test::runEventLoopTurn();
                const std::string where
                    = std::string(kind) + ' ' + std::to_string(leave) + trapping + (alerts ? " alert" : "");
                EXPECT_EQ(QApplication::focusWidget(), page.widget("a")) << where;
                EXPECT_EQ(page.eval("log"), log) << where;
                EXPECT_EQ(page.document()->focusNode(), page.element("a")) << where;
            }
        }
    }
}

// Where the keyboard leaves the page, or no blur is under way, focus() does not take the keyboard back: neither from a
// line edit beside the page in its window, as the location bar is, nor from another window, as a dialog is.
TEST(Handlers, ThePageDoesNotTakeTheKeyboardFromElsewhere)
{
    for (const bool besideThePage : { true, false }) {
        QWidget window;
        ScriptedFormPage page(uR"~(<input id=a onfocus="log += 'F'" onblur="log += 'B'; focus()"><input id=b>)~"_s);
        QLineEdit elsewhere;
        if (besideThePage) {
            page.view()->setParent(&window);
            elsewhere.setParent(&window);
            elsewhere.move(0, 600);
            window.show();
        }
        page.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
        page.eval("document.all.a.focus()");
        page.eval("log = ''");
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        elsewhere.setFocus();
        for (int turn = 0; turn < 3; ++turn)
            ::Test::runEventLoopTurn();
        EXPECT_EQ(QApplication::focusWidget(), &elsewhere) << besideThePage;
        EXPECT_EQ(page.eval("log"), "B") << besideThePage;

        page.eval("setTimeout('document.all.a.focus()', 0)");
        for (int turn = 0; turn < 3; ++turn)
            ::Test::runEventLoopTurn();
        EXPECT_EQ(QApplication::focusWidget(), &elsewhere) << besideThePage;
        EXPECT_EQ(page.eval("log"), "B") << besideThePage;
    }
}

// A click on the page's background takes the keyboard from a field and tells the page with "blur". A later focus(),
// as from a link's handler or a timer, gives the field the keys again and tells the page with "focus"; focus() on a
// field that has the keys changes nothing.
TEST(Handlers, FocusGivesAFieldTheKeysBackAfterAClickOnThePage)
{
    const char* const kinds[] = {
        "<input id=a %1>",
        "<textarea id=a %1></textarea>",
        "<select id=a %1><option>1<option>2</select>",
        "<input type=checkbox id=a %1>",
        "<input type=password id=a %1>",
        "<input type=file id=a %1>",
        "<input type=submit id=a %1>",
    };
    for (const char* kind : kinds) {
        ScriptedFormPage page(QString::fromLatin1(kind).arg(uR"~(onfocus="log += 'F'" onblur="log += 'B'")~"_s)
            + u"<p id=p style='height:200px'>text</p>"_s);
        // A file field has the keys in its line edit.
        const auto hasTheKeys = [&] { return page.widget("a")->isAncestorOf(QApplication::focusWidget()); };
        page.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
        page.eval("document.all.a.focus()");
        ASSERT_TRUE(hasTheKeys()) << kind;
        page.eval("log = ''");
        page.click(page.box("p").center());
        for (int turn = 0; turn < 3; ++turn)
            ::Test::runEventLoopTurn();
        ASSERT_FALSE(hasTheKeys()) << kind;
        EXPECT_EQ(page.eval("log"), "B") << kind;

        page.eval("setTimeout('document.all.a.focus()', 0)");
        for (int turn = 0; turn < 3; ++turn)
            ::Test::runEventLoopTurn();
        EXPECT_TRUE(hasTheKeys()) << kind;
        EXPECT_EQ(page.document()->focusNode(), page.element("a")) << kind;
        page.eval("document.all.a.focus()");
        EXPECT_EQ(page.eval("log"), "BF") << kind;
    }
}

// After a click on the page's background, a script that hides a field and then calls focus() on it gives it nothing:
// no second "blur", no "focus", and the keys stay with the page. One that shows it again gives it the keys.
TEST(Handlers, FocusAfterAClickOnThePageGivesNothingToAFieldThatItHid)
{
    const struct {
        const char *script, *log;
        bool keys;
    } cases[] = {
        { "a.style.display = 'none'; a.focus()", "B", false },
        { "a.style.visibility = 'hidden'; a.focus()", "B", false },
        { "a.style.display = 'none'; a.offsetWidth; a.style.display = 'inline'; a.focus()", "BF", true },
    };
    for (const auto& [script, log, keys] : cases) {
        ScriptedFormPage page(uR"~(<input id=a onfocus="log += 'F'" onblur="log += 'B'">
            <p id=p style='height:200px'>text</p><script>var a = document.all.a</script>)~"_s);
        page.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
        page.eval("a.focus(); log = ''");
        page.click(page.box("p").center());
        page.eval(script);
        for (int turn = 0; turn < 3; ++turn)
            ::Test::runEventLoopTurn();
        EXPECT_EQ(page.eval("log"), log) << script;
        const auto* shown = dynamic_cast<mirel::RenderWidget*>(page.element("a")->renderer());
        EXPECT_EQ(shown && shown->widget() == QApplication::focusWidget(), keys) << script;
    }
}

// The page hears "focus" each time the keyboard comes back to a field that it has heard "blur" from, also where the
// field stayed the document's focus meanwhile: after a click on the page, or a stay in another widget. A box that
// the field's own "focus" handler shows takes the keyboard and gives it back without asking for the handler again.
TEST(Handlers, AFieldHearsFocusEachTimeTheKeyboardComesBack)
{
    const char* const kinds[] = {
        "<input id=a %1>",
        "<textarea id=a %1></textarea>",
        "<input type=password id=a %1>",
        "<input type=file id=a %1>",
        "<input type=checkbox id=a %1>",
    };
    for (const char* kind : kinds) {
        ScriptedFormPage page(QString::fromLatin1(kind).arg(uR"~(onfocus="log += 'F'" onblur="log += 'B'")~"_s)
            + u"<p id=p style='height:200px'>text</p>"_s);
        page.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
        QLineEdit elsewhere(page.view());
        elsewhere.show();
        page.clickOn("a");
        page.click(page.box("p").center());
        page.clickOn("a");
        elsewhere.setFocus();
        page.widget("a")->setFocus();
        EXPECT_EQ(page.eval("log"), "FBFBF") << kind;
        EXPECT_EQ(page.document()->focusNode(), page.element("a")) << kind;

        page.click(page.box("p").center());
        int shown = 0;
        page.listen("a", DOM::EventId::Focus, [&](DOM::Event&) {
            if (++shown > 3)
                return;
            elsewhere.setFocus();
            page.widget("a")->setFocus();
        });
        // Once when the keyboard comes back to the field, once when the field gains the document's focus afresh.
        for (const bool afresh : { false, true }) {
            if (afresh)
                page.document()->setFocusNode(nullptr);
            page.eval("log = ''");
            shown = 0;
            page.clickOn("a");
            EXPECT_EQ(shown, 1) << kind << afresh;
            const std::string log = page.eval("log");
            EXPECT_EQ(std::ranges::count(log, 'F'), 1) << kind << afresh << log;
            EXPECT_TRUE(page.widget("a")->isAncestorOf(QApplication::focusWidget())) << kind << afresh;
        }
    }
}

// A handler that asks for the focus and then takes the field out of use leaves the keyboard where the user put it.
TEST(Handlers, AFieldOutOfUseDoesNotTakeTheFocusBack)
{
    const char* const undoings[] = { "disabled = true", "parentNode.removeChild(this)" };
    for (const char* undoing : undoings) {
        for (const bool click : { false, true }) {
            ScriptedFormPage page(uR"~(<input id=a onfocus="log += 'F' + id" onblur="log += 'B' + id; focus(); %1">
                <input id=q onfocus="log += 'F' + id" onblur="log += 'B' + id">)~"_s.arg(QLatin1String(undoing)));
            page.view()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
            page.eval("document.all.a.focus()");
            page.eval("log = ''");
            if (click)
                page.clickOn("q");
            else
                QTest::keyClick(page.widget("a"), Qt::Key_Tab);
            for (int turn = 0; turn < 3; ++turn)
                ::Test::runEventLoopTurn();
            EXPECT_EQ(QApplication::focusWidget(), page.widget("q")) << undoing << click;
            EXPECT_EQ(page.eval("log"), "BaFq") << undoing << click;
            EXPECT_EQ(page.document()->focusNode(), page.element("q")) << undoing << click;
        }
    }
}

TEST(Handlers, TheFocusGoesToControlsThatAreNotLaidOutYet)
{
    const struct {
        const char *script, *focused, *log;
    } cases[] = {
        { "show(); b.focus()", "b", "B" },
        { "a.focus(); a.style.display = 'none'; show(); b.focus()", "b", "AB" },
        { "show(); b.focus(); a.focus()", "a", "BA" },
        { "show(); b.focus(); b.blur()", nullptr, "B" },
        { "a.setAttribute('onfocus', 'this.blur()'); a.focus()", nullptr, "" },
        { "document.body.innerHTML = '<textarea id=c></textarea>'; document.all.c.focus()", "c", "" },
    };
    for (const auto& [script, focused, log] : cases) {
        ScriptedFormPage page(uR"~(<input id=a onfocus="log += 'A'"><input id=b style=display:none onfocus="log += 'B'">
            <script>a = document.all.a; b = document.all.b; function show() { b.style.display = 'inline' }</script>)~"_s);
        page.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
        page.view()->setFocus();
        page.eval(script);
        page.picture();
        EXPECT_EQ(page.view()->focusWidget(), focused ? page.widget(focused) : page.view()) << script;
        EXPECT_EQ(page.eval("log"), log) << script;
    }
}
