// What a page's scripts may do with its frames, and what becomes of the things that they keep.
#include "tests/mirel/ecma/browser.h"

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

class ScriptFrames : public Browser {
protected:
    void SetUp() override
    {
        for (HttpServer* server : { &home, &abroad }) {
            server->onOther([](const HttpExchange& exchange) {
                exchange.reply("<p id=p>text</p><script>var v = 1; w = 2</script>");
            });
        }
    }

    MirelPart* frame() const { return page.part()->findFrame(u"f"_s); }
    QString inFrame(const char* code) const { return ScriptedPage::evalIn(frame(), QString::fromLatin1(code)); }

    void navigateFrame(const VURL& url)
    {
        page.eval(u"f.location = '%1'"_s.arg(url.url()));
        ASSERT_TRUE(waitUntil([&] { return frame()->url() == url && frame()->isComplete(); }));
    }
};

} // namespace

TEST_F(ScriptFrames, AreFoundByNameAndIndex)
{
    show(u"<p id=f></p><iframe name=f src=a></iframe><iframe src=b></iframe>"_s);
    page.expect({
        { "[length, frames.length, f.v, f.w, f.name]", "2,2,1,2,f" },
        { "frames.f === f && frames[0] === f && frames[1.5] === frames[1] && f.parent === self && f.top === self",
            "true" },
        { "[frames[2], frames[-1], frames.other, frames[NaN], frames[1e99]].join('')", "" },
        { "open('', 'f') === f && f.opener === null", "true" },
    });
}

TEST_F(ScriptFrames, AnotherOriginShowsOnlyItsOutside)
{
    show(u"<iframe name=f src=ABROAD/a></iframe>"_s);
    inFrame("history.secret = frames.secret = screen.secret = Object.prototype.shared = 1");
    page.expect({
        { "with (f) [document, location, v, w, p, eval, Option, Image, setTimeout, clearInterval].join('')", "" },
        { "var names = ''; for (var key in f) names += key; names", "" },
        { "[f.history.secret, f.frames.secret, f.screen.shared, f.navigator.shared, f.alert.shared].join('')", "" },
        { "f.name = 'mine'; f.onload = function () {}; [f.name, f.length, f.closed, typeof f.alert]",
            "f,0,false,function" },
        { "var made = f.open(''); made.mine = 1; made.mine", "1" },
    });
    for (const char* attack : { "f.location = 'javascript:hit = 1'", "f.location = 'JavaScript:hit = 1'",
             "open('javascript:hit = 1', 'f')", "f.open('javascript:hit = 1', '_self')" }) {
        page.eval(attack);
        settle();
        EXPECT_EQ(inFrame("typeof hit"), u"undefined") << attack;
    }
    navigateFrame(home.url(u"/b"_s));
    page.eval("f.location = 'javascript:hit = 1'");
    EXPECT_TRUE(becomesTrue("f.v == 1 && f.hit == 1"));
}

TEST_F(ScriptFrames, KeptObjectsDoNotReachTheNextSite)
{
    show(u"<iframe name=f src=a></iframe>"_s);
    page.eval("var loc = f.location, replace = loc.replace, later = f.setTimeout");
    navigateFrame(home.url(u"/b"_s));
    page.expect({ { "later('hit = 1', 0); loc.pathname", "/b" } });
    EXPECT_TRUE(becomesTrue("f.hit == 1"));

    const VURL secret = abroad.url(u"/secret"_s);
    navigateFrame(secret);
    page.expect({ { "[typeof loc.href, '' + loc, typeof later('hit = 1', 0)]", "undefined,,undefined" } });
    page.eval("replace('javascript:hit = 1'); loc.href = 'javascript:hit = 1'; loc.port = location.port");
    settle();
    EXPECT_EQ(inFrame("typeof hit"), u"undefined");
    EXPECT_TRUE(frame()->isComplete() && page.part()->isComplete());
    EXPECT_EQ(frame()->url().url(), secret.url());
}

TEST_F(ScriptFrames, KeptNodesStylesAndViewsSurviveNavigation)
{
    show(u"<iframe name=f src=a></iframe>"_s);
    page.eval("var node = f.p, style = node.style, view = f.document.defaultView");
    navigateFrame(home.url(u"/b"_s));
    navigateFrame(abroad.url(u"/c"_s));
    page.expect({
        { "style.left = '1px'; node.firstChild.data = 'x'; style.left + node.firstChild.data", "1pxx" },
        { "[view.document === null, typeof node.scrollTop]", "true,undefined" },
    });
}

TEST_F(ScriptFrames, AScriptKeepsItsOwnDocumentAcrossAnothersHandler)
{
    home.serve("/input", "<input id=i onfocus='seen = document.getElementById(\"i\").id'>");
    show(u"<iframe name=f src=a></iframe><iframe name=g src=input></iframe>"_s);
    EXPECT_EQ(inFrame("var own = document; parent.g.i.focus(); [parent.g.seen, document === own]"), u"i,true");
}

TEST_F(ScriptFrames, AScriptFinishesAfterRemovingItsOwnFrame)
{
    show(u"<iframe id=box name=f src=a></iframe>"_s);
    const QPointer part = frame();
    answer = [](const VMessageBox::Box&) {
        settle();
        return VMessageBox::No;
    };
    EXPECT_EQ(inFrame("var outer = parent; outer.box.parentNode.removeChild(outer.box); alert(); "
                      "setTimeout('outer.hit = 1', 0); location = 'b'; scrollTo(1, 1); open(); alert(); v"),
        u"1");
    EXPECT_TRUE(waitUntil([&] { return !part; }));
    page.expect({ { "[typeof hit, typeof frames[0]]", "undefined,undefined" } });
}
