/*
 * Checks what MirelSettings makes of two configuration files, the engine's mirelrc and the
 * application's wand-embedrc. A test writes both through configure(), which also has the shared
 * configuration read them again; the values then reach a newly made MirelSettings, or an existing
 * one through init(). The files outlast a test, so the first one, which writes none, relies on
 * finding no settings there.
 */
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/mirel_settings.h"
#include "tests/support/environment.h"
#include "vylcore/vstandarddirs.h"
#include "vylcore/vurl.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Both files are written each time, so an empty argument also clears what an earlier call left.
// Reparsing has to come last, or the old values would still be served.
void configure(const QByteArray& engineFile, const QByteArray& applicationFile)
{
    writeFile(locateLocal("config", u"mirelrc"_s), engineFile);
    writeFile(locateLocal("config", u"wand-embedrc"_s), applicationFile);
    VGlobal::config()->reparseConfiguration();
}

TEST(Settings, Defaults)
{
    const MirelSettings settings;
    EXPECT_EQ(settings.fontSizes(), (QList { 7, 8, 9, 10, 11, 13, 14, 16, 17, 20, 22, 24, 27, 31, 34 }));
    EXPECT_EQ(settings.encoding(), "iso-8859-1");
    EXPECT_FALSE(settings.isJavaScriptEnabled() || settings.isJavaEnabled());
    EXPECT_EQ(settings.settingsToCSS(),
        "a:link {\ncolor: #0000ff;\ntext-decoration: underline;\ncursor: pointer;\n}\n"
        "input[type=image] { cursor: pointer;\n}\n"
        "a:visited {\ncolor: #ff00ff;\ntext-decoration: underline;\ncursor: pointer;\n}\n");
}

TEST(Settings, TheApplicationsFileOverridesOnlyTheKeysThatItHas)
{
    configure("[HTML Settings]\nMediumFontSize=12\nSerifFont=Engine\nMaxFormCompletionItems=3\nHoverLinks=true\n"
              "UserStyleSheetEnabled=true\nUserStyleSheet=/u.css\niso8859-2=a,b,c,d,e,f\n",
        "[HTML Settings]\nFixedFont=Some Alias\nMinimumFontSize=11\nUserStyleSheetEnabled=false\n"
        "[General]\nforeground=#010203\n");
    MirelSettings settings;
    // The engine's medium size, 12, is the fourth; the three before it stand at the application's
    // minimum, 11.
    EXPECT_EQ(settings.fontSizes().first(6), (QList { 11, 11, 11, 12, 13, 15 }));
    EXPECT_EQ(settings.serifFontName(), "Engine");
    EXPECT_TRUE(settings.availableFamilies().contains(settings.fixedFontName() + u','));
    EXPECT_EQ(settings.fixedFontName(), "Some Alias");
    EXPECT_EQ(settings.maxFormCompletionItems(), 3);
    // The engine's file still names /u.css, but the application's false switches it off.
    EXPECT_EQ(settings.userStyleSheet(), "");
    EXPECT_EQ(settings.textColor().name(), "#010203");
    // By default it occurs twice, for a:link and a:visited; HoverLinks=true leaves one.
    EXPECT_EQ(settings.settingsToCSS().count(u"underline"), 1);
    // The fonts listed for a charset go by position: the second, b, replaces the fixed font set
    // above.
    settings.setCharset(VCharSet::Iso8859_2);
    EXPECT_EQ(settings.fixedFontName(), "b");
}

// A file edited by hand may have blanks around the location, which no address begins or ends with.
TEST(Settings, TheUserStyleSheetIsNamedWithoutTheBlanksAroundIt)
{
    for (const char* written : { "/u.css", " /u.css", "\t/u.css ", "  file:/u.css" }) {
        configure(QByteArray("[HTML Settings]\nUserStyleSheetEnabled=true\nUserStyleSheet=") + written + '\n', "");
        const MirelSettings settings;
        // Compared as a path, so that a plain path and a file: address count as the same.
        EXPECT_EQ(VURL(settings.userStyleSheet()).path(), "/u.css") << written;
    }
}

TEST(Settings, DomainAdviceIgnoresCaseAndIsForgottenWhenRemoved)
{
    // A list written by hand may have blanks around its commas and colons.
    configure("",
        "[Java/JavaScript Settings]\nECMADomainSettings=.Q.r::ACCEPT,evil.q.r::reject,s.t::accept , "
        "u.v::accept,\t.w.x :: accept\n");
    MirelSettings settings;
    // A leading dot covers hosts at any depth below the domain but not q.r itself, while s.t
    // without one covers just that host. The exact entry for evil.q.r wins over .q.r, and an empty
    // host gets the general setting, off here.
    const std::pair<const char*, bool> cases[] = { { "p.q.r", true }, { "o.P.q.r", true }, { "q.r", false },
        { "EVIL.q.r", false }, { "s.t", true }, { "x.s.t", false }, { "", false }, { "u.v", true }, { "a.w.x", true } };
    for (const auto& [host, enabled] : cases)
        EXPECT_EQ(settings.isJavaScriptEnabled(QString::fromLatin1(host)), enabled) << host;

    configure("", "");
    // The same object reads again, so advice from the first reading has to be dropped, not merged.
    settings.init();
    EXPECT_FALSE(settings.isJavaScriptEnabled(u"p.q.r"_s));
}

TEST(Settings, TheCombinedAdviceListIsConverted)
{
    // The first word after the host is for Java, the second for JavaScript; the reject wins over
    // the general true.
    configure("", "[Java/JavaScript Settings]\nEnableJavaScript=true\nJavaScriptDomainAdvice=p.q.r:accept:reject\n");
    const MirelSettings settings;
    EXPECT_TRUE(settings.isJavaEnabled(u"p.q.r"_s));
    EXPECT_FALSE(settings.isJavaScriptEnabled(u"p.q.r"_s));
    const auto entries = VGlobal::config()->entryMap(u"Java/JavaScript Settings"_s);
    // Making the settings wrote the advice back under two keys. In the JavaScript one the Java
    // field stays empty, hence the double colon.
    EXPECT_EQ(entries[u"JavaDomainSettings"_s] + entries[u"ECMADomainSettings"_s], "p.q.r:Accept:p.q.r::Reject");
}

} // namespace
