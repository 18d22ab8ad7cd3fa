// Loads that scripts start, and loads that start or stop while a script's dialog is open.

#include "mirel/loader/cache.h"
#include "mirel/mirel_pagecache.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderobject.h"
#include "tests/mirel/ecma/browser.h"
#include "tests/support/host.h"
#include "tests/support/images.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Both servers answer a path that a test has not served with that path as the body. An address and
// the text under it then agree when the right answer has landed in the right part, as in "/next
// /next", and the tests compare just that.
struct Navigation : Browser {
    Navigation()
    {
        for (HttpServer* server : { &home, &abroad })
            server->onOther([](const HttpExchange& exchange) { exchange.reply("<body>" + exchange.request.path); });
    }

    // Hands the URL straight to the part, so that a test can act while the answer is held or a
    // dialog is open. The tests wait for the outcome with completes() or comesToShow().
    void start(const char* path) { part->openURL(home.url(QString::fromLatin1(path))); }
    void open(const char* path) { page.open(home.url(QString::fromLatin1(path)).url()); }
    // A part that is gone counts as complete. Otherwise a test that destroys the part would wait
    // here for a state that nothing can report any more.
    bool completes() const
    {
        return waitUntil([&] { return !part || part->isComplete(); });
    }
    // Relies on boxes being empty beforehand: a box left from an earlier step would end the wait
    // at once. duringNextDialog() empties it.
    bool hearsDialog() const
    {
        return waitUntil([&] { return !boxes.isEmpty(); });
    }

    // The path of the URL, and the text, which is the path that the server was asked for.
    static QString shownIn(const MirelPart* part)
    {
        // Query and fragment are left out. A frame written by a script source has an empty path,
        // so its result begins with the space, as in " written".
        QString text = part->url().path() + u' ';
        // Walks the nodes of this one document in order, so what an inner frame shows is not
        // included, while the text of title and script elements is. Without a document the result
        // is the path and the space.
        for (const DOM::NodeImpl* node = part->xmlDocImpl(); node; node = node->traverseNextNode()) {
            if (node->isTextNode())
                text += node->nodeValue().string();
        }
        return text;
    }
    // Completion and text have to hold at the same moment, since a part may be complete with the
    // page that it is about to leave. The pointer is not guarded, so the part must outlive the
    // wait.
    static bool comesToShow(const MirelPart* part, const char* text)
    {
        return waitUntil([&] { return part->isComplete() && shownIn(part) == QLatin1StringView(text); });
    }

    // Runs the action inside the dialog's callback, while the script or the unloading that opened
    // the dialog still waits for its answer. The callback stays in place until answer is set
    // again, so whatever the action refers to must live that long.
    void duringNextDialog(const std::function<void()>& action)
    {
        boxes.clear();
        answer = [this, action](const VMessageBox::Box&) {
            // The box is already recorded when the callback runs, so a size of 1 marks the first
            // dialog since the clear. Later ones just get a Yes; without the check, a dialog that
            // the action itself caused would start the action again.
            if (boxes.size() == 1) {
                action();
                // Lets what the action started go as far as it can before the dialog closes and
                // the interrupted code resumes.
                settle();
            }
            return VMessageBox::Yes;
        };
    }

    // Becomes null when the part is deleted, which some of the tests bring about and then check.
    // It is set from page, which belongs to the base and so exists by then.
    QPointer<MirelPart> part = page.part();
};

// The numeric values end up in the names of the parameterized tests, so a new order here renames
// them.
enum class Interruption { StartOther, LoadOther, GoBack, Stop, Destroy };

// A null script and an empty one differ. Null makes the test go on to "/next", which unloads the
// scene; empty makes it do nothing more, because loading the html opens the dialog by itself.
struct Scene {
    const char* name;
    const char* html;
    const char* script; // Run once the page is there. Without one, the user goes on to another page.
};

// GoogleTest finds this through the namespace of Scene, and prints the name for a parameter where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Scene& scene, std::ostream* stream)
{
    *stream << scene.name;
}

// Each opens a dialog at an awkward moment.
const Scene scenes[] = {
    { "Unload", "<body onunload=alert(1)>", nullptr },
    { "FrameUnload", "<iframe src=unload></iframe>", nullptr },
    { "Load", "<body onload=alert(1)>", "" },
    { "Parsing", "<body>a<script>alert(1); document.write('b')</script>c", "" },
    { "FrameParsing", "<iframe src=alert></iframe>", "" },
    { "FrameSource", "<frameset rows=*><frame src=\"javascript:alert(1),'a'\"></frameset>", "" },
    { "FrameRemoved", "<body><iframe src=unload></iframe>", "document.body.removeChild(document.body.firstChild)" },
    { "FramePartReplaced", "<body><iframe src=unload></iframe>", "frames[0].location = 'image'" },
};

// Crosses a scene, which gets a dialog opened, with an interruption, which runs while that dialog
// is open.
struct InterruptedDialog : Navigation, testing::WithParamInterface<std::tuple<Scene, Interruption>> {
    // Called from within the dialog through duringNextDialog(), so the code that opened the dialog
    // is still on the stack and resumes with whatever this has left behind.
    void interrupt(Interruption interruption)
    {
        switch (interruption) {
        // The test holds "/late", so this load is still waiting for its answer when the dialog
        // closes.
        case Interruption::StartOther:
            return start("/late");
        // Unlike StartOther, waits until the other page is complete under the open dialog, so the
        // interrupted code resumes with a different, finished page in the part.
        case Interruption::LoadOther:
            start("/other");
            EXPECT_TRUE(comesToShow(part, "/other /other"));
            return;
        // Restores the state that was saved at "/earlier", before the scene was loaded.
        case Interruption::GoBack: {
            VDataStream stream(std::as_const(earlier));
            return part->restoreState(stream);
        }
        case Interruption::Stop:
            part->closeURL();
            return;
        // The part is in use below the dialog and cannot go at once. The test therefore waits for
        // the guarded pointer to become null after the dialog has closed.
        case Interruption::Destroy:
            return part->destroyWhenIdle();
        }
    }

    // Filled by the test while "/earlier" is shown, which has to happen before GoBack reads it.
    QByteArray earlier;
};

// Which page wins is left open; what counts is that the part does not end with the URL of one page
// over the text of another. With Unload and StartOther, "/next" makes the scene unload, its dialog
// opens, and "/late" is asked for inside it. Afterwards path and text must name the same page, and
// no frame may be left.
TEST_P(InterruptedDialog, EndsWithOnePageUnderItsOwnUrl)
{
    const Scene scene = std::get<Scene>(GetParam());
    const Interruption interruption = std::get<Interruption>(GetParam());
    home.serve("/scene", scene.html);
    // This page and the next two are what the frames of the scenes point at. The image gives a
    // frame content of another kind than the page that it held.
    home.serve("/unload", "<body onunload=alert(1)>");
    home.serve("/alert", "<script>alert(1); document.write('a')</script>b");
    home.serve("/image", plainImage(5, 5, Qt::red), "image/png");
    home.hold("/late");
    open("/earlier");
    {
        VDataStream stream(&earlier);
        part->saveState(stream);
    }

    // Has to be in place before the scene starts, because several scenes open their dialog while
    // they are still loading.
    duringNextDialog([&] { interrupt(interruption); });
    start("/scene");
    // Scenes that alert while loading end this wait by their dialog. Those that alert on unloading
    // end it by completing, and the next step then makes them unload.
    ASSERT_TRUE(waitUntil([&] { return !boxes.isEmpty() || part->isComplete(); }));
    if (!scene.script)
        start("/next");
    else if (*scene.script)
        page.eval(scene.script);
    ASSERT_TRUE(hearsDialog());
    // Covers "/late" both ways: a request still to come is served from now on, and one that was
    // held gets its answer in the loop. Without this, StartOther could not complete.
    home.serve("/late", "<body>/late");
    for (const HttpExchange& exchange : home.held())
        exchange.reply("<body>/late");
    ASSERT_TRUE(completes());
    settle();

    // The interruption itself may not make the page ask a second time, for instance by unloading
    // again a page that is already unloading.
    EXPECT_EQ(boxes.size(), 1);
    // completes() may have returned for a part that was complete but still alive, so the deletion
    // needs a wait of its own. After it there is no part left to examine.
    if (interruption == Interruption::Destroy) {
        EXPECT_TRUE(waitUntil([&] { return !part; }));
        return;
    }
    // A stop may leave the scene itself in place, and its text is not its path. After the other
    // interruptions the possible pages, "/late", "/other", "/earlier" and "/next", echo their path
    // and have no frames.
    if (interruption != Interruption::Stop) {
        EXPECT_EQ(shownIn(part), part->url().path() + u' ' + part->url().path());
        EXPECT_TRUE(part->frames().isEmpty());
    }
    // Whatever happened, the part must still be able to load a page in the ordinary way.
    open("/last");
    EXPECT_EQ(shownIn(part), "/last /last");
}

// Eight scenes with five interruptions give 40 tests. The name is the scene's name followed by the
// number of the interruption: "Unload0" is Unload with StartOther, "Unload4" is Unload with
// Destroy.
INSTANTIATE_TEST_SUITE_P(, InterruptedDialog,
    testing::Combine(testing::ValuesIn(scenes),
        testing::Values(Interruption::StartOther, Interruption::LoadOther, Interruption::GoBack, Interruption::Stop,
            Interruption::Destroy)),
    [](const auto& info) { return std::get<Scene>(info.param).name + std::to_string(int(std::get<1>(info.param))); });

TEST_F(Navigation, AHostMayGoDuringTheUnloadDialogOfThePartThatItClosed)
{
    auto window = std::make_unique<QWidget>();
    // As children of the window, both the part and its view are deleted with it, so resetting the
    // window inside the dialog deletes the part in the middle of its own destroyWhenIdle().
    part->setParent(window.get());
    part->view()->setParent(window.get());
    show(u"<body onunload=alert(1)>"_s);
    duringNextDialog([&] { window.reset(); });
    part->destroyWhenIdle();
    // There is no wait before this: by the time the call returns, the dialog has come and the
    // window has taken the part with it.
    EXPECT_FALSE(part || window);
}

// The dialog belongs to the frame's own parsing, and the page removes the frame while it is open.
// The script then resumes in a frame that is no longer in the page, and its move to "b" must have
// no effect.
TEST_F(Navigation, AFrameThatIsRemovedDuringItsDialogLetsThePageComplete)
{
    home.serve("/p", "<body><iframe src=alert></iframe>");
    home.serve("/alert", "<script>alert(1); document.write('a'); location = 'b'</script>");
    duringNextDialog([&] { page.eval("document.body.removeChild(document.body.firstChild)"); });
    open("/p");
    settle();
    // "/b" is missing from the log although the script went on to set its location after the
    // dialog.
    EXPECT_EQ(home.log(), (QByteArrayList { "GET /p", "GET /alert" }));
}

// Frame f is still fetching "/held" when its element is taken out, given a script source and put
// back under the same name. The old fetch must be dropped, or its answer could replace what the
// script wrote.
TEST_F(Navigation, AFrameWithAScriptSourceGivesUpTheFetchOfItsNamesake)
{
    home.serve("/p", "<frameset rows=*><frame name=f src=held></frameset>");
    home.hold("/held");
    start("/p");
    ASSERT_TRUE(waitUntil([&] { return !home.held().isEmpty(); }));
    // removeChild() returns the element that it removed, so the very same frame element goes back
    // in with its new source.
    page.eval("var set = document.body, frame = set.removeChild(set.firstChild);"
              "frame.setAttribute('src', 'javascript:\"a%20?b#c\"'); set.appendChild(frame)");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && !home.held().first().isOpen(); }));
    // The script's string arrives whole: "%20" is not decoded, and "?" and "#" do not cut off a
    // query or a fragment. The path before the space is empty.
    EXPECT_EQ(shownIn(part->findFrame(u"f"_s)), " a%20?b#c");
}

TEST_F(Navigation, TheHistoryKeepsWhereAFrameWithAScriptSourceWent)
{
    home.serve("/p", "<frameset rows=*><frame name=f src=\"javascript:'a'\"></frameset>");
    open("/p");
    // Takes the frame to the other host, as a link in it would. The restored frame must show this
    // page and not the 'a' that its source would write again.
    part->findFrame(u"f"_s)->urlSelected(abroad.url(u"/x"_s).url());
    ASSERT_TRUE(comesToShow(part->findFrame(u"f"_s), "/x /x"));
    const Host host(part);
    const QByteArray state = host.saveState();
    open("/other");
    host.restoreState(state);
    ASSERT_TRUE(completes());
    EXPECT_EQ(shownIn(part->findFrame(u"f"_s)), "/x /x");
}

// A frame that the page's load handler makes is the page's own: it comes back with what the user went to in it, also
// when the history has restored it before the page has come.
TEST_F(Navigation, TheHistoryKeepsWhereAFrameThatTheLoadHandlerMadeWent)
{
    // Long enough that the frame has come back from the page cache before the page has.
    home.serve("/p",
        "<body onload=\"var f = document.createElement('iframe'); f.name = 'late'; f.src = 'a'; "
        "document.body.appendChild(f)\">"
            + QByteArray(40000, 'y'));
    open("/p");
    ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findFrame(u"late"_s); }));
    // Moves the frame away from the 'a' that the handler gave it. After the restore the handler
    // runs again and asks for 'a' once more, yet "/x" has to win.
    part->findFrame(u"late"_s)->urlSelected(home.url(u"/x"_s).url());
    ASSERT_TRUE(comesToShow(part->findFrame(u"late"_s), "/x /x"));
    const Host host(part);
    const QByteArray state = host.saveState();
    open("/other");
    host.restoreState(state);
    ASSERT_TRUE(completes());
    settle();
    // Exactly one frame: the one that the handler makes has to take over the restored one, not
    // stand beside it.
    ASSERT_EQ(part->frameNames(), QStringList { u"late"_s });
    const MirelPart* late = part->findFrame(u"late"_s);
    ASSERT_TRUE(late);
    EXPECT_EQ(shownIn(late), "/x /x");
}

// So does a frame that a timer makes once the page has loaded. Until then the frame that the history restored for it
// is none of the page's.
TEST_F(Navigation, TheHistoryKeepsWhereAFrameThatATimerMadeLaterWent)
{
    // Six rounds: the page comes back from the page cache or from the network, and the timer fires
    // at once, soon, or well after the page has loaded.
    for (const bool fromPageCache : { true, false }) {
        for (const int delay : { 0, 10, 500 }) {
            SCOPED_TRACE(testing::Message() << (fromPageCache ? "page cache " : "network ") << delay);
            // A path for each round, such as "/t110" for the page cache with a delay of 10, so no
            // round meets what an earlier one left in a cache.
            const QByteArray path = "/t" + QByteArray::number(fromPageCache) + QByteArray::number(delay);
            // The load handler notes in "seen" what the page can see of its frames before the
            // timer has made one. The restored frame must not show up there, neither in the count
            // nor by name.
            home.serve(path,
                "<script>function make() { var f = document.createElement('iframe'); f.name = 'late'; f.src = 'a'; "
                "document.body.appendChild(f) }</script><body onload=\"seen = frames.length + ' ' + typeof "
                "frames.late; "
                "setTimeout('make()', "
                    + QByteArray::number(delay) + ")\">",
                "text/html", fromPageCache ? QByteArrayList {} : QByteArrayList { "Cache-Control: no-store" });
            open(path.constData());
            ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->findFrame(u"late"_s); }));
            part->findFrame(u"late"_s)->urlSelected(home.url(u"/x"_s).url());
            ASSERT_TRUE(comesToShow(part->findFrame(u"late"_s), "/x /x"));
            const Host host(part);
            const QByteArray state = host.saveState();
            open("/other");
            // Opens one page more than the page cache has room for, with a different path for
            // each, so that the page under test is pushed out and must be fetched again.
            for (size_t index = 0; !fromPageCache && index <= MirelPageCache::maxEntries; ++index)
                open(QByteArray("/push").append(QByteArray::number(index)).constData());
            host.restoreState(state);
            // The variable has no value until the load handler has run again, so its type tells
            // when the restored page has got that far.
            ASSERT_TRUE(becomesTrue(part, u"typeof seen == 'string'"_s));
            EXPECT_EQ(part->executeScript(u"seen"_s).toString(), "0 undefined");
            // The timer may take half a second more, so the frame is waited for here. Comparing
            // the whole list also rules out a second frame.
            ASSERT_TRUE(waitUntil([&] { return part->frameNames() == QStringList { u"late"_s }; }));
            const MirelPart* late = part->findFrame(u"late"_s);
            ASSERT_TRUE(late);
            EXPECT_TRUE(comesToShow(late, "/x /x")) << shownIn(late).toStdString();
            // Now that the timer has run, the same question gives "1 object" where it gave "0
            // undefined" before: the frame has become the page's.
            EXPECT_EQ(part->executeScript(u"frames.length + ' ' + typeof frames.late"_s).toString(), "1 object");
        }
    }
}

// What the frames showed before a link took them elsewhere: what their script source writes, or nothing.
TEST_F(Navigation, TheHistoryWritesAFrameWithAScriptSourceAgain)
{
    // One frame has a script source and the other no source, so neither has an address that could
    // be fetched to bring it back.
    home.serve("/p", "<frameset rows=*,*><frame name=f src=\"javascript:'written'\"><frame name=e></frameset>");
    open("/p");
    Host host(part);
    const QByteArray state = host.saveState();
    for (const QString& name : { u"f"_s, u"e"_s })
        part->findFrame(name)->urlSelected(home.url(u"/x"_s).url());
    ASSERT_TRUE(comesToShow(part->findFrame(u"f"_s), "/x /x"));
    ASSERT_TRUE(comesToShow(part->findFrame(u"e"_s), "/x /x"));
    // Discards the events of the loads so far, so that the check at the end sees just those of the
    // restore.
    host.takeEvents();

    host.restoreState(state);
    ASSERT_TRUE(completes());
    EXPECT_EQ(shownIn(part->findFrame(u"f"_s)), " written");
    EXPECT_EQ(shownIn(part->findFrame(u"e"_s)), " ");
    EXPECT_FALSE(host.takeEvents().contains(u"notify"_s));
}

// The image in the frame is never answered, so the page can complete only if the frame gives up
// that fetch when the link is followed.
TEST_F(Navigation, AFrameThatStopsForARefusedLinkLetsThePageComplete)
{
    home.serve("/p", "<iframe name=f src=f></iframe>");
    home.serve("/f", "<img src=held>");
    home.hold("/held");
    start("/p");
    ASSERT_TRUE(waitUntil([&] { return !home.held().isEmpty(); }));
    // The action is empty: the call is there to clear boxes and to have the dialogs answered, so
    // that the count below starts from zero.
    duringNextDialog([] {});
    part->findFrame(u"f"_s)->urlSelected(u"FILE:/etc/passwd"_s);
    EXPECT_TRUE(completes());
    EXPECT_EQ(boxes.size(), 2);
}

// The request goes out through the frame's extension, yet the script must run against the frame's
// variables. That "ran" is unknown in the page shows that it did not run there.
TEST_F(Navigation, AScriptUrlThatAFrameAsksForRunsInThatFrame)
{
    show(u"<iframe name=f src=ABROAD/f></iframe>"_s);
    MirelPart* frame = part->findFrame(u"f"_s);
    emit frame->browserExtension()->openURLRequest(VURL("javascript:ran=true"), {});
    EXPECT_TRUE(becomesTrue(frame, u"ran"_s));
    EXPECT_EQ(page.eval("typeof ran"), "undefined");
}

TEST_F(Navigation, TheHistoryTellsTwoWrittenPagesApart)
{
    const Host host(part);
    // The written text is "first", without a slash. The "/first" expected at the end is the
    // server's answer, so the restore fetched the address of the first page and did not keep the
    // text of the second.
    page.load(u"first"_s, home.url(u"/first"_s).url());
    const QByteArray state = host.saveState();
    show(u"second"_s);
    host.restoreState(state);
    EXPECT_TRUE(comesToShow(part, "/first /first"));
}

// As Back does while the page that is left asks something as it goes: the view stops, then restores the entry.
TEST_F(Navigation, ThePageThatIsLeftComesBackWhenTheHistoryReturnsToItDuringItsUnloadDialog)
{
    home.serve("/left", "<body onunload=alert(1)>/left<a name=x></a>");
    home.serve("/framed", "<body>framed<iframe name=f src=left></iframe>");
    // The whole page or just its frame is leaving when the dialog opens. In either case the entire
    // entry comes back, with its fragment and its frame if it had them.
    const struct {
        const char* entry;
        const char* leaving; // The frame that goes on to another page, or the whole page.
        const char* shown;
        bool framed;
    } cases[] = {
        { "/left", nullptr, "/left /left", false },
        { "/left#x", nullptr, "/left /left", false },
        { "/framed", "f", "/framed framed", true },
        { "/framed", nullptr, "/framed framed", true },
    };
    for (const auto& [entry, leaving, shown, framed] : cases) {
        answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
        open(entry);
        QByteArray state;
        {
            VDataStream stream(&state);
            part->saveState(stream);
        }
        // Refers to the state of this round, so the callback must be replaced before the round
        // ends.
        duringNextDialog([&] {
            part->closeURL();
            VDataStream stream(std::as_const(state));
            part->restoreState(stream);
        });
        MirelPart* left = leaving ? part->findFrame(QString::fromLatin1(leaving)) : part.data();
        ASSERT_TRUE(left) << entry;
        left->openURL(home.url(u"/next"_s));
        ASSERT_TRUE(hearsDialog()) << entry;
        EXPECT_TRUE(comesToShow(part, shown)) << entry;
        // "/left#x" must come back with its "x", which comesToShow() does not see because it
        // compares the path alone.
        EXPECT_EQ(part->url().ref(), home.url(QString::fromLatin1(entry)).ref()) << entry;
        const MirelPart* frame = part->findFrame(u"f"_s);
        EXPECT_EQ(bool(frame), framed) << entry;
        if (frame) {
            EXPECT_TRUE(comesToShow(frame, "/left /left")) << entry;
        }
        // Neither the stop nor the restore, both made inside the dialog, may unload the page a
        // second time and ask again.
        EXPECT_EQ(boxes.size(), 1) << entry;
        answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
        open("/last"); // Past the page's own unload dialog.
        EXPECT_EQ(shownIn(part), "/last /last") << entry;
    }
}

// The script's move must load in the object's own part: the server is asked for "/next" while the
// page around it keeps its path.
TEST_F(Navigation, ALinkInAnObjectLoadsThere)
{
    home.serve("/object", "<script>location = 'next'</script>");
    show(u"<body><object type=text/html data=object></object>"_s);
    EXPECT_TRUE(waitUntil([&] { return home.log().contains("GET /next"); }));
    EXPECT_EQ(part->url().path(), "/");
}

TEST_F(Navigation, APageCompletesWhateverAScriptDoesToItsParser)
{
    home.hold("/held");
    // Two situations for each snippet: first it runs as an inline script in the middle of parsing,
    // then from outside while the parser waits for a script that is held.
    for (const QByteArray code : { "document.close()", "document.open()", "document.open(); document.close()" }) {
        SCOPED_TRACE(code.constData());
        home.serve("/inline", "a<script>" + code + "</script>b");
        open("/inline");

        home.serve("/waiting", "a<script src=held></script>b");
        // Requests from earlier rounds stay in the list, so a new one shows as growth of it and is
        // the last entry.
        const qsizetype count = home.held().size();
        start("/waiting");
        ASSERT_TRUE(waitUntil([&] { return home.held().size() > count; }));
        settle();
        page.eval(code.constData());
        home.held().last().reply({}, "text/javascript", { "Cache-Control: no-store" });
        ASSERT_TRUE(completes());
        // The script would otherwise be found in the cache in the next round, no request would
        // reach the server, and the wait for a held one would fail.
        mirel::Cache::removeCacheEntry(mirel::Cache::find(home.url(u"/held"_s).url()));
    }
}

// A stop ends the page where it is, with all the text that had come; it never loaded, so its load handler does not
// run.
TEST_F(Navigation, AStoppedPageRunsNoLoadHandler)
{
    home.hold("/slow");
    start("/slow");
    ASSERT_TRUE(waitUntil([&] { return !home.held().isEmpty(); }));
    // The answer is written by hand and left open, so the page has begun but its end has not come
    // when it is stopped.
    home.held().last().write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                             "<body onload=\"document.body.appendChild(document.createTextNode('loaded'))\"><p>one");
    ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl() && part->xmlDocImpl()->tokenizer(); }));
    part->closeURL();
    // The text is there as soon as closeURL() returns. The second check, after settling, catches a
    // load handler that runs late, which would make it "/slow oneloaded".
    EXPECT_EQ(shownIn(part), "/slow one");
    settle();
    EXPECT_EQ(shownIn(part), "/slow one");
}

// The text that waited for the head to end shows once the page is stopped, but its scripts come too late to run.
TEST_F(Navigation, AStoppedPageShowsTheTextOfItsHeadWithoutRunningItsScripts)
{
    home.hold("/slow");
    start("/slow");
    ASSERT_TRUE(waitUntil([&] { return !home.held().isEmpty(); }));
    home.held().last().write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                             "<title>t</title><script>alert(1); document.write('two')</script>one");
    ASSERT_TRUE(waitUntil([&] { return part->xmlDocImpl() && part->xmlDocImpl()->tokenizer(); }));
    part->closeURL();
    settle();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(part->xmlDocImpl()->tokenizer());
    // Made up of the title "t", the source of the script as plain text, and "one". Had the script
    // run, the "two" that it writes would stand there as well.
    EXPECT_EQ(shownIn(part), "/slow talert(1); document.write('two')one");
}

// Stopped while a script of its parsing waits on a dialog, the page ends there, and the parsing unwinds by itself.
TEST_F(Navigation, APageStoppedFromTheDialogOfAScriptInItEndsThere)
{
    home.hold("/slow");
    duringNextDialog([&] { part->closeURL(); });
    start("/slow");
    ASSERT_TRUE(waitUntil([&] { return !home.held().isEmpty(); }));
    home.held().last().write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                             "<body onload=\"document.body.appendChild(document.createTextNode('loaded'))\">"
                             "<p>one<script>alert(1); document.write('two')</script>three");
    ASSERT_TRUE(hearsDialog());
    ASSERT_TRUE(completes());
    settle();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(part->xmlDocImpl()->tokenizer());
    // "two" appears only as part of the script's source. Neither what the script writes after the
    // dialog nor the "three" that follows it is added to a page that was stopped.
    EXPECT_EQ(shownIn(part), "/slow onealert(1); document.write('two')");
}

// Both parts wait for the same script through a single request. Closing the first must not cancel
// the fetch for the second, and the answer must run in the second alone.
TEST_F(Navigation, ASecondPartRunsTheScriptThatAClosedOneWaitedFor)
{
    home.serve("/p", "<script src=held></script>");
    home.hold("/held");
    ScriptedPage second;
    start("/p");
    ASSERT_TRUE(waitUntil([&] { return !home.held().isEmpty(); }));
    // Begins at the server's address so that "held" means the same URL in both parts.
    second.part()->begin(home.url());
    second.part()->write(u"<script src=held></script>"_s);
    second.part()->end();
    part->closeURL();
    home.held().first().reply("var ran = true");
    EXPECT_TRUE(becomesTrue(second.part(), u"ran"_s));
    EXPECT_EQ(page.eval("typeof ran"), "undefined");
    EXPECT_EQ(home.requestsFor("/held").size(), 1);
}

TEST_F(Navigation, AnErrorPageIsNotRunAsAScript)
{
    // The body would be a valid script if it ran, so "ran" tells whether the status was respected.
    // "after" shows that a failed script does not hold up the next one.
    home.serveRaw("/missing.js", httpResponse("404 Not Found", {}, "var ran = true"));
    show(u"<script src=missing.js></script><script>var after = true</script>"_s);
    EXPECT_EQ(page.eval("typeof ran + ' ' + after"), "undefined true");
}

TEST_F(Navigation, AFormSubmittedDuringParsingGoesToItsTargetOnceThePageHasCompleted)
{
    home.serve("/set", "<frameset cols=*,*><frame name=a src=form><frame name=b src=b></frameset>");
    home.serve("/form",
        "<form method=post action=go target=b></form><script>document.forms[0].submit()</script><img src=held>");
    home.hold("/held");
    // In the first round the page is left while its image is held, so its submission must be
    // dropped. In the second it stays, and the submission goes out once the image has been
    // answered.
    for (const qsizetype round : { 1, 2 }) {
        start("/set");
        ASSERT_TRUE(waitUntil([&] { return home.held().size() == round; }));
        settle();
        EXPECT_TRUE(home.requestsFor("/go").isEmpty());
        if (round == 1)
            open("/elsewhere");
    }
    home.held().last().reply({});
    ASSERT_TRUE(waitUntil([&] { return part->findFrame(u"b"_s); }));
    EXPECT_TRUE(comesToShow(part->findFrame(u"b"_s), "/go /go"));
    // Counting over both rounds shows that the abandoned submission was not sent after all. The
    // next line also rules out a request for "/go" by another method.
    EXPECT_EQ(home.log().count("POST /go"), 1);
    EXPECT_EQ(home.requestsFor("/go").size(), 1);
}

// A click runs the handler first and then follows the link. Following "#" or "#n" is a mere jump,
// which must not cancel the load that the handler asked for, while following "other" is a load of
// its own and replaces it.
TEST_F(Navigation, AJumpWithinThePageLeavesTheLoadThatTheLinksHandlerAskedFor)
{
    const struct {
        const char* href;
        const char* aim; // the link's target
        const char* handler;
        // An empty string means that the server must not be asked for anything; null means that
        // the log is not checked.
        const char* sent; // what the click has the server asked for, if that matters
        bool byForm; // the form's target shows the answer, else the link's own frame
        const char* shown; // the path and place that it ends at
    } cases[] = {
        { "#", "", "document.forms[0].submit()", "POST /go", true, "/go" },
        { "#", "", "document.forms[0].submit(); return true", "POST /go", true, "/go" },
        { "#n", "", "document.forms[0].submit()", "POST /go", true, "/go" },
        { "#", "", "document.forms[1].submit()", "GET /get?b=2", true, "/get?b=2" },
        { "#n", "", "location.href = 'moved'", "GET /moved", false, "/moved" },
        { "#", "", "document.forms[0].submit(); return false", "POST /go", true, "/go" },
        { "#", "", "document.getElementById('s').click()", "POST /go", true, "/go" },
        { "#", "_self", "document.forms[0].submit()", "POST /go", true, "/go" },
        { "#n", "_SELF", "location.href = 'moved'", "GET /moved", false, "/moved" },
        { "other", "", "document.forms[0].submit()", "GET /other", false, "/other" },
        { "#n", "", "location.hash = 'x'", "", false, "/page#n" },
        { "#n", "", "", "", false, "/page#n" },
        { "#", "", "", nullptr, false, "/page" },
    };
    // The test reads these by their words: "frame" opens the frameset, "another" aims the forms at
    // frame b, and a leading "link" picks the anchor over the image map.
    const char* const ways[] = { "link", "area", "link in frame", "area in frame aimed at another" };
    home.serve("/set", "<frameset cols=*,*><frame name=a src=page><frame name=b src=b></frameset>");
    for (const char* path : { "/go", "/get", "/moved", "/other", "/b" })
        home.serve(path, QByteArray("<body>") + path, "text/html", { "Cache-Control: no-store" });
    for (const auto& [href, aim, handler, sent, byForm, shown] : cases) {
        for (const char* way : ways) {
            SCOPED_TRACE(std::string(way) + ": " + href + " " + handler);
            const bool inFrame = QByteArray(way).contains("frame");
            const QByteArray target = QByteArray(way).contains("another") ? "target=b" : "";
            const QByteArray link = QByteArray("href='") + href + "' target='" + aim + "' onclick=\"" + handler + '"';
            // The default area covers the whole image, so a click on the image follows the link.
            // The tall block leaves room to scroll down to the place "n".
            home.serve("/page",
                "<body style='margin:0'><a id=link " + link + ">link</a><br><img id=area usemap=#m width=50 height=50>"
                    + "<map name=m><area shape=default " + link + "></map><form method=post action=go " + target
                    + "><input name=a value=1><input type=submit id=s></form><form action=get " + target
                    + "><input name=b value=2></form><div style='height:3000px'></div><a name=n>n</a>",
                "text/html", { "Cache-Control: no-store" });
            open(inFrame ? "/set" : "/page");
            MirelPart* frame = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                frame = inFrame ? part->findFrame(u"a"_s) : part.data();
                return frame && frame->isComplete() && frame->url().path() == u"/page";
            }));
            // Taken after the page has loaded, so what follows in the log comes from the click.
            const qsizetype before = home.log().size();

            DOM::DocumentImpl* document = frame->xmlDocImpl();
            // Positions are valid only after a layout, and the click is aimed by them.
            document->updateLayout();
            const char* id = QByteArray(way).startsWith("link") ? "link" : "area";
            const mirel::RenderObject* renderer = document->getElementById(id)->renderer();
            int x = 0;
            int y = 0;
            ASSERT_TRUE(renderer->absolutePosition(x, y));
            QTest::mouseClick(frame->view()->viewport(), Qt::LeftButton, {}, { x + 5, y + 5 });

            // Only a form with a target sends its answer to the other frame; in the other cases it
            // appears where the link was.
            MirelPart* answered = byForm && !target.isEmpty() ? part->findFrame(u"b"_s) : frame;
            const QString url = home.url(QString::fromLatin1(shown)).url();
            EXPECT_TRUE(waitUntil([&] { return answered->isComplete() && answered->url().url() == url; }))
                << answered->url().url().toStdString();
            // Gives a second, unwanted request time to arrive before the log is compared.
            settle();
            if (sent) {
                EXPECT_EQ(home.log().mid(before).join(' '), QByteArray(sent));
            }
        }
    }
}

TEST_F(Navigation, ALinkToAnEmptyPlaceGoesToTheTopOfThePageWithoutFetchingIt)
{
    // An address that is the page's own plus an empty fragment is a jump, however it is spelled.
    // The same address without "#" is a fetch.
    const struct {
        const char* href;
        bool fetched;
    } cases[] = {
        { "#", false },
        { "page#", false },
        { "/page#", false },
        { "page", true },
        { "#n", false },
    };
    for (const auto& [href, fetched] : cases) {
        SCOPED_TRACE(href);
        // The click's handler changes the form field. The change survives a jump, but a fetched
        // page comes with "sent" again, so the value tells the two apart without the log.
        home.serve("/page",
            QByteArray("<body style='margin:0'><a id=link href='") + href
                + "' onclick=\"document.forms[0].a.value = 'typed'\">link</a>"
                + "<form><input name=a value=sent></form><div style='height:3000px'></div><a name=n>n</a>",
            "text/html", { "Cache-Control: no-store" });
        open("/page");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->url().path() == u"/page"; }));
        const qsizetype before = home.log().size();

        DOM::DocumentImpl* document = part->xmlDocImpl();
        document->updateLayout();
        int x = 0;
        int y = 0;
        ASSERT_TRUE(document->getElementById("link")->renderer()->absolutePosition(x, y));
        QTest::mouseClick(part->view()->viewport(), Qt::LeftButton, {}, { x + 5, y + 5 });
        if (fetched) {
            ASSERT_TRUE(waitUntil([&] { return home.log().size() > before && part->isComplete(); }));
        }
        settle();
        // A jump is over with the click; a fetch would still be on its way.
        EXPECT_TRUE(part->isComplete());
        EXPECT_EQ(home.log().mid(before), fetched ? QByteArrayList { "GET /page" } : QByteArrayList {});
        EXPECT_EQ(page.eval("document.forms[0].a.value"), fetched ? "sent" : "typed");
        EXPECT_EQ(part->url().path(), u"/page");
    }
}

// From a place in the page, a script's move to the page's own address fetches it again, as the address typed in
// does; its move to "#" only goes to the top.
TEST_F(Navigation, AScriptThatMovesThePageFromAPlaceToItsAddressFetchesItAgain)
{
    const struct {
        const char* script;
        bool fetched;
    } cases[] = {
        { "location.href = location.pathname", true },
        { "location.replace('page')", true },
        { "setTimeout(\"location = 'page'\", 0)", true },
        { "location.hash = ''", false },
        { "location.hash = '#'", false },
        { "location.href = '#'", false },
    };
    home.serve("/page",
        "<body style='margin:0'><form><input name=a value=sent></form><div style='height:3000px'></div><a name=n>n</a>",
        "text/html", { "Cache-Control: no-store" });
    for (const auto& [script, fetched] : cases) {
        SCOPED_TRACE(script);
        open("/page");
        ASSERT_TRUE(waitUntil([&] { return part->isComplete() && part->url().path() == u"/page"; }));
        start("/page#n");
        // Makes sure that the page has really scrolled to the place; otherwise finding it at the
        // top later would prove nothing.
        ASSERT_GT(part->view()->contentsY(), 0);
        page.eval("document.forms[0].a.value = 'typed'");
        // The jump to "#n" is over by now, so the log from here on holds just what the script
        // causes.
        const qsizetype before = home.log().size();
        page.eval(script);
        if (fetched) {
            ASSERT_TRUE(waitUntil([&] { return home.log().size() > before && part->isComplete(); }));
        }
        settle();
        EXPECT_EQ(home.log().mid(before), fetched ? QByteArrayList { "GET /page" } : QByteArrayList {});
        EXPECT_EQ(page.eval("document.forms[0].a.value"), fetched ? "sent" : "typed");
        // Fetched or not, the page ends without a fragment and at the top.
        EXPECT_EQ(part->url().htmlRef(), u"");
        EXPECT_EQ(part->view()->contentsY(), 0);
    }
}

TEST_F(Navigation, APostThatIsAnsweredWithSeeOtherEndsAtThatPage)
{
    home.redirect("/go", "/done", "303 See Other");
    // Not stored, so that the second round has to ask the server for "/done" again and the log is
    // the same for the page and for the frame.
    home.serve("/done", "<body>/done", "text/html", { "Cache-Control: no-store" });
    home.serve("/form", "<form method=post action=go><input name=a value=1></form>");
    home.serve("/set", "<iframe name=f src=form></iframe>");
    for (const bool inFrame : { false, true }) {
        open(inFrame ? "/set" : "/form");
        MirelPart* target = inFrame ? part->findFrame(u"f"_s) : part.data();
        const qsizetype before = home.log().size();
        ScriptedPage::evalIn(target, u"document.forms[0].submit()"_s);
        EXPECT_TRUE(comesToShow(target, "/done /done"));
        // The answer to the POST is followed with a GET, and the form is not posted to the second
        // address.
        EXPECT_EQ(home.log().mid(before), (QByteArrayList { "POST /go", "GET /done" }));
    }
}

TEST_F(Navigation, AScriptNavigatesOnceItsPageHasCompletedButNotWhileThatUnloads)
{
    // The inline script asks for "next" while the page is parsed, and the unload handler then
    // tries to divert that move to "trap". The dialog keeps the unloading open long enough for a
    // wrong load to start.
    home.serve("/p", "<body onunload=\"location = 'trap'; alert(1)\"><script>location = 'next'</script>");
    duringNextDialog([] {});
    start("/p");
    EXPECT_TRUE(comesToShow(part, "/next /next"));
    settle();
    EXPECT_EQ(home.log(), (QByteArrayList { "GET /p", "GET /next" }));
}

// An inline frame of "about:blank" comes back as an empty page that the page's scripts fill again, whose links are the
// page's.
TEST_F(Navigation, TheHistoryGivesAnAboutBlankFrameAnEmptyPageToFill)
{
    // Frame f is filled while the page is parsed and g by the load handler, so the empty pages
    // have to be there at both moments when the page comes back.
    home.serve("/p",
        "<body onload=\"frames.g.document.body.innerHTML = 'G'\"><iframe name=f src=about:blank></iframe>"
        "<iframe name=g src=about:blank></iframe><script>frames.f.document.body.innerHTML = '<a "
        "href=x>F</a>'</script>");
    open("/p");
    ASSERT_TRUE(completes());
    // Joins what both frames show, " F" and " G". A frame that is missing or has no document gives
    // "- " instead, so that a failure tells which one it was.
    const auto filled = [&] {
        QString texts;
        for (const char* name : { "f", "g" }) {
            const MirelPart* frame = part->findFrame(QString::fromLatin1(name));
            texts += frame && frame->xmlDocImpl() ? shownIn(frame) : u"- "_s;
        }
        return texts;
    };
    ASSERT_EQ(filled(), u" F G"_s);
    // A blank page has no address to resolve links against, so "x" in it must resolve against the
    // page around it.
    EXPECT_EQ(part->findFrame(u"f"_s)->completeURL(u"x"_s), home.url(u"/x"_s));
    const Host host(part);
    const QByteArray state = host.saveState();
    open("/other");
    ASSERT_TRUE(completes());
    host.restoreState(state);
    ASSERT_TRUE(completes());
    EXPECT_EQ(filled(), u" F G"_s);
    const MirelPart* frame = part->findFrame(u"f"_s);
    EXPECT_EQ(frame->completeURL(u"x"_s), home.url(u"/x"_s));
}

// What the page's scripts may reach in a frame is the same when the page comes back from the history as when it was
// first shown: an empty page that the user took the frame to is the page's own, another host's page is not.
TEST_F(Navigation, AFrameComesBackWithTheRightsThatItHadBefore)
{
    const QString away = abroad.url(u"/a"_s).url();
    const struct {
        QString html;
        QString to;
        const char* shown;
        const char* reach;
    } cases[] = {
        { u"<iframe name=f src=about:blank></iframe>"_s, abroad.url(u"/b"_s).url(), "/b /b", "undefined" },
        { u"<frameset rows=*><frame name=f src=about:blank></frameset>"_s, abroad.url(u"/b"_s).url(), "/b /b",
            "undefined" },
        { u"<iframe name=f src=\"%1\"></iframe>"_s.arg(away), u"about:blank"_s, " ", "object" },
        { u"<frameset rows=*><frame name=f src=\"%1\"></frameset>"_s.arg(away), u"about:blank"_s, " ", "object" },
    };
    // Four scenes, each brought back from the page cache and from the network. The rights have to
    // follow what the frame shows, not the source written in the page: a blank frame taken to the
    // other host is closed to the scripts, and one taken from there to a blank page is open.
    for (const bool fromPageCache : { true, false })
        for (const auto& scene : cases) {
            SCOPED_TRACE(
                testing::Message() << (fromPageCache ? "page cache " : "network ") << scene.html.toStdString());
            home.serve("/p", scene.html.toUtf8(), "text/html",
                fromPageCache ? QByteArrayList {} : QByteArrayList { "Cache-Control: no-store" });
            open("/p");
            ASSERT_TRUE(completes());
            part->findFrame(u"f"_s)->urlSelected(scene.to);
            ASSERT_TRUE(comesToShow(part->findFrame(u"f"_s), scene.shown));
            const QString reach = u"typeof frames.f.document"_s;
            EXPECT_EQ(part->executeScript(reach).toString(), scene.reach);
            const Host host(part);
            const QByteArray state = host.saveState();
            open("/other");
            // As in the timer test, more pages than the page cache can hold, so that the network
            // rounds really fetch the page again.
            for (size_t index = 0; !fromPageCache && index <= MirelPageCache::maxEntries; ++index)
                open(QByteArray("/push").append(QByteArray::number(index)).constData());
            ASSERT_TRUE(completes());
            host.restoreState(state);
            ASSERT_TRUE(completes());
            // The frame must show its page before its rights are compared, or the answer could
            // come from the page that its source names.
            ASSERT_TRUE(comesToShow(part->findFrame(u"f"_s), scene.shown));
            EXPECT_EQ(part->executeScript(reach).toString(), scene.reach);
        }
}

} // namespace
