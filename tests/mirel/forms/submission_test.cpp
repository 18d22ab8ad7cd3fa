/*
 * Checks what a form sends and when: the encoded data that formData() builds, the requests that a
 * click, a key, a script or submit() causes, and the values that history or the completion file
 * gives back. The encoding tests mostly load a form of id f and compare formData() byte for byte,
 * without sending anything. The submission tests go on to the page's host, where requests and
 * message boxes gather. The completion tests let their page go out of scope before they read the
 * saved file. One test installs a filter on reads that stays in force for whatever the same thread
 * runs later.
 */
#include "tests/mirel/forms/formpage.h"

#include "mirel/formcompletions.h"
#include "vylcore/vstandarddirs.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <cstring>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using namespace DOM;
using namespace Test;
using namespace Qt::StringLiterals;

TEST(FormData, HoldsTheSuccessfulControls)
{
    // A name loses its outer spaces, so ' a ' goes as a. An option's text loses them too, but its
    // value attribute does not, so ' b ' goes as +b+. A drop-down list with nothing selected sends
    // its first option, a list of size 4 sends nothing. Of two checked radio buttons with one name
    // the later wins. A checked box without a value sends "on", a radio button an empty value. The
    // type mirel_isindex sends its bare value without name or equals sign, which an ordinary field
    // named isindex does not.
    const struct {
        const char *controls, *expected;
    } cases[] = {
        { "<input name=' a ' value='x y'><input type=hidden name=b value='1&amp;2/~*-._+'>",
            "a=x+y&b=1%262%2F%7E*-._%2B" },
        { "<input value=1><input name=a disabled><input type=checkbox name=c><input type=file name=f>"
          "<input type=submit name=s><input type=reset name=r><input type=image name=i><button name=b></button>",
            "" },
        { "<input type=CheckBox name=c checked><input type=radio name=r checked><input type=date name=d>",
            "c=on&r=&d=" },
        { "<input checked type=radio name=r value=1><input checked type=radio name=r value=2>", "r=2" },
        { "<input type=radio checked name=a value=1><input type=radio checked name=b value=2>", "a=1&b=2" },
        { "<select name=s><optgroup label=g><option> a </option></optgroup></select>", "s=a" },
        { "<select name=s size=4><option>a</select>", "" },
        { "<select name=s><option>a<option selected value=' b '><option selected>c</select>", "s=+b+" },
        { "<select name=s multiple style='display:none'><option selected>a<option selected>b</select>", "s=a&s=b" },
        { "<input name=a value='&#x20ac;'>", "a=%3F" },
        { "<isindex>", "" },
        { "<input type=mirel_isindex name=isindex value='foo bar'><input name=isindex value=x>", "foo+bar&isindex=x" },
    };
    // One page serves all the cases: load() replaces the document, so form() has to look up f
    // again after it.
    FormPage page("");
    for (const auto& [controls, expected] : cases) {
        page.load(QString("<form id=f>") + controls + "</form>");
        EXPECT_EQ(page.form()->formData(), expected) << controls;
    }
}

TEST(FormData, UsesTheFirstAcceptedCharset)
{
    // The letter é tells the encodings apart: C3 A9 in UTF-8, E9 in Latin-1. A form that asks for
    // UTF-16 is sent in UTF-8, since the bytes of UTF-16 would put a zero beside every ASCII
    // letter.
    const struct {
        const char *charsets, *expected;
    } cases[] = {
        { " utf-8,iso-8859-1", "a=%C3%A9" },
        { "made-up utf-8", "a=%E9" },
        { "UNKNOWN", "a=%E9" },
        { "utf-16", "a=%C3%A9" },
    };
    FormPage page("<form id=f><input name=a value='&eacute;'></form>");
    for (const auto& [charsets, expected] : cases) {
        // The attribute changes on the live form, so formData() must work out the charset anew at
        // each call instead of keeping the one found at parsing.
        page.form()->setAttribute(AttrId::AcceptCharset, charsets);
        EXPECT_EQ(page.form()->formData(), expected) << charsets;
    }
}

TEST(FormData, SendsOneQuestionMarkForACharacterBeyondTheCharset)
{
    // Both characters lie above U+FFFF and take two UTF-16 units, so a replacement made unit by
    // unit would send %3F%3F for one character. GB18030 has them in four bytes, of which the
    // second and fourth are ASCII digits and go unescaped: 94 39 FC 36 is written %949%FC6.
    const struct {
        const char *charset, *expected;
    } cases[] = {
        { "iso-8859-1", "a=x%3Fy%3F" },
        { "windows-1252", "a=x%3Fy%3F" },
        { "utf-8", "a=x%F0%9F%98%80y%F0%A0%80%80" },
        { "gb18030", "a=x%949%FC6y%952%826" },
    };
    FormPage page("");
    for (const auto& [charset, expected] : cases) {
        page.load(
            QString("<form id=f accept-charset=") + charset + "><input name=a value='x&#x1F600;y&#x20000;'></form>");
        EXPECT_EQ(page.form()->formData(), expected) << charset;
    }
}

// Input methods give the standard's forms, which the Japanese tables lack, and the page's own text gives the vendors'.
TEST(FormData, SendsTheJisCharactersInEitherForm)
{
    // Field s holds the standard's characters and field v the vendors' in the same order, and both
    // must give the same bytes. U+301C and U+FF5E, for example, both go as 81 60 in Shift_JIS.
    const struct {
        const char *charset, *expected;
    } cases[] = {
        { "shift_jis", "%81%60%81%7C%81a%81%5C%81%91%81%92%81%CA" },
        { "euc-jp", "%A1%C1%A1%DD%A1%C2%A1%BD%A1%F1%A1%F2%A2%CC" },
        { "iso-2022-jp", "%1B%24B%21A%21%5D%21B%21%3D%21q%21r%22L%1B%28B" },
        { "iso-2022-jp-1", "%1B%24B%21A%21%5D%21B%21%3D%21q%21r%22L%1B%28B" },
    };
    FormPage page("");
    for (const auto& [charset, expected] : cases) {
        page.load(QString("<form id=f accept-charset=") + charset
            + "><input name=s value='&#x301c;&#x2212;&#x2016;&#x2014;&#xa2;&#xa3;&#xac;'>"
              "<input name=v value='&#xff5e;&#xff0d;&#x2225;&#x2015;&#xffe0;&#xffe1;&#xffe2;'></form>");
        EXPECT_EQ(page.form()->formData(), QByteArray("s=") + expected + "&v=" + expected) << charset;
    }
    // The yen sign is in the standard, the broken bar only in the vendors' tables.
    page.load("<form id=f accept-charset=shift_jis><input name=a value='&#xa5;&#xa6;'></form>");
    EXPECT_EQ(page.form()->formData(), "a=%81%8F%3F");
    page.load("<form id=f accept-charset=euc-jp><input name=a value='&#xa5;&#xa6;'></form>");
    EXPECT_EQ(page.form()->formData(), "a=%A1%EF%3F");
    // The two forms are interchangeable in the Japanese sets only. Latin-1 has the pound sign
    // U+00A3 as A3, but its fullwidth form U+FFE1 is not folded to it and goes as a question mark,
    // as U+2015 does.
    page.load("<form id=f accept-charset=iso-8859-1><input name=a value='&#xa3;&#xffe1;&#x2015;'></form>");
    EXPECT_EQ(page.form()->formData(), "a=%A3%3F%3F");
}

// Each name and value begins in ASCII, which a shift out of the Chinese set must not open, and ends in it.
TEST(FormData, EncodesEachTextOfAnHzFormOnItsOwn)
{
    FormPage page("<form id=f accept-charset=hz-gb-2312><input name=a value=x><input name=b value='&#x4e2d;y'>"
                  "<input name=c value='~'><input name='&#x4e2d;' value='y&#x4e2d;&#x4e2d;'>"
                  "<input name=e value='&#x4e2d;~'><textarea name=t>&#x4e2d;&#10;b</textarea></form>");
    // In HZ "~{" opens the Chinese set, "~}" closes it, and a tilde in ASCII is doubled. The
    // character U+4E2D is the pair VP, so field e, that character and a tilde, becomes ~{VP~}~~
    // before percent-encoding. The line break in t comes after the closing "~}", as %0D%0A.
    EXPECT_EQ(page.form()->formData(),
        "a=x&b=%7E%7BVP%7E%7Dy&c=%7E%7E&%7E%7BVP%7E%7D=y%7E%7BVPVP%7E%7D&e=%7E%7BVP%7E%7D%7E%7E"
        "&t=%7E%7BVP%7E%7D%0D%0Ab");

    // A character the Chinese set lacks, or one of its last row, goes as "?" in ASCII, and the boundary after a part is
    // read in ASCII.
    FormPage multipart("<form id=f accept-charset=hz-gb-2312 enctype=multipart/form-data>"
                       "<input name='&#x4e2d;' value='&#x4e2d;&#x20ac;&#xe468;&#x4e2d;'></form>");
    // The header's name is encoded like the value, and neither is percent-encoded here. The two
    // question marks stand between "~}" and "~{", so the set is closed for them and opened again
    // for the last character.
    EXPECT_EQ(multipart.form()->formData(),
        "------------0xMiReLbOuNdArY\r\nContent-Disposition: form-data; name=\"~{VP~}\"\r\n\r\n~{VP~}??~{VP~}\r\n"
        "------------0xMiReLbOuNdArY--\r\n");
}

// A text that ends in another set than ASCII shifts back to it, so that the next field, or a page that shows the value,
// is read in ASCII again.
TEST(FormData, EndsEachTextOfAShiftingEncodingInAscii)
{
    // ISO-2022-JP enters the Japanese set with ESC $ B and must leave with ESC ( B. ISO-2022-KR
    // names its set with ESC $ ) C, then enters with 0E and leaves with 0F. As name and value are
    // encoded apart, the Korean designation stands in both. Shift_JIS has no such state and shows
    // that nothing is added where nothing needs closing.
    const struct {
        const char *charset, *expected;
    } cases[] = {
        { "iso-2022-jp", "%1B%24BF%7C%1B%28B=x%1B%24BF%7CK%5C%1B%28B&b=y" },
        { "iso-2022-kr", "%1B%24%29C%0Elm%0F=%1B%24%29Cx%0Elm%5Cb%0F&b=y" },
        { "utf-7", "%2BZeU-=x%2BZeVnLA-&b=y" },
        { "shift_jis", "%93%FA=x%93%FA%96%7B&b=y" },
    };
    FormPage page("");
    for (const auto& [charset, expected] : cases) {
        page.load(QString("<form id=f accept-charset=") + charset
            + "><input name='&#x65e5;' value='x&#x65e5;&#x672c;'><input name=b value=y></form>");
        EXPECT_EQ(page.form()->formData(), expected) << charset;
    }
    // A text in ASCII alone needs no designation of the Korean set: a searchable index sends its bare keywords.
    page.load("<form id=f accept-charset=iso-2022-kr><input type=mirel_isindex name=isindex value='a b'>"
              "<input name=e value=''><input name=k value='&#xd55c;'></form>");
    // The empty field e gets no designation either, while k, which has a Korean letter, gets the
    // full sequence: ESC $ ) C, 0E, the pair GQ, 0F.
    EXPECT_EQ(page.form()->formData(), "a+b&e=&k=%1B%24%29C%0EGQ%0F");
    // The yen sign is in the Roman set of ISO-2022-JP, whose letters and digits are ASCII's: the text leaves it too.
    page.load("<form id=f accept-charset=iso-2022-jp><input name=p value='&#xa5;100'></form>");
    EXPECT_EQ(page.form()->formData(), "p=%1B%28J%5C100%1B%28B");
    // BOCU-1 writes a letter after U+0101 as "Oa", a distance, not the letter: the text stays as the encoder gives it.
    page.load("<form id=f accept-charset=bocu-1><input name=b value='&#x101;'></form>");
    // The field's name shows the same: the letter b, 62 in ASCII, goes out as B2.
    EXPECT_EQ(page.form()->formData(), "%B2=%D0%8E");

    FormPage multipart("<form id=f accept-charset=iso-2022-jp enctype=multipart/form-data>"
                       "<input name=a value='&#x65e5;'></form>");
    // Multipart data holds the escape bytes raw. Without the closing ESC ( B, the line break and
    // the boundary after the value would be read as part of the Japanese text.
    EXPECT_EQ(multipart.form()->formData(),
        "------------0xMiReLbOuNdArY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n\x1b$BF|\x1b(B\r\n"
        "------------0xMiReLbOuNdArY--\r\n");
    multipart.load("<form id=f accept-charset=iso-2022-kr enctype=multipart/form-data>"
                   "<input name=a value='&#xd55c;'></form>");
    EXPECT_EQ(multipart.form()->formData(),
        "------------0xMiReLbOuNdArY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n\x1b$)C\x0eGQ\x0f\r\n"
        "------------0xMiReLbOuNdArY--\r\n");
}

// A saved section's suffix comes back as the page gave it, with its final blank lines.
TEST(FormData, KeepsTheLineBreaksThatAValueEndsIn)
{
    // The method and the type end in a line break too, and must still be understood as post and
    // hidden; otherwise there would be no post data to compare below.
    FormPage page("<form id=f method='post\r\n'><input type='hidden\r\n' id=s name=suffix value=\"end\r\n\r\n\">"
                  "<input type=hidden id=r name=r value='&#13;&#10;'></form>");
    EXPECT_EQ(page.input("s")->type(), "hidden");
    // A line break written straight into the markup is read as a single line feed, so two CR LF
    // pairs give two line feeds. One written as character references is kept as it stands, which
    // field r checks.
    EXPECT_EQ(page.input("s")->value(), "end\n\n");
    EXPECT_EQ(page.input("r")->getAttribute(AttrId::Value), "\r\n");

    EXPECT_TRUE(page.form()->submit());
    runEventLoopTurn();
    ASSERT_EQ(page.host.requests.size(), 1);
    // On sending, a line feed becomes CR LF, and a CR LF already there is not doubled: both fields
    // end in %0D%0A pairs, though their values hold different characters.
    EXPECT_EQ(page.host.requests[0].args.postData, "suffix=end%0D%0A%0D%0A&r=%0D%0A");
}

// A control of one line drops every line break of its value, which the attribute keeps; the others keep them.
TEST(FormData, SingleLineControlsDropTheLineBreaksOfTheirValue)
{
    const char* const writings[]
        = { "\nA", "A\r\nB", "A\n\r", "&#13;&#10;A", "A&#10;B", "A&#13;", "\r\nA\nB&#13;&#10;" };
    // The null type stands for an input without a type attribute, which must behave as text does.
    // TEXT checks that case makes no difference.
    const struct {
        const char* type;
        bool oneLine;
    } types[] = { { nullptr, true }, { "text", true }, { "TEXT", true }, { "search", true }, { "email", true },
        { "url", true }, { "tel", true }, { "password", true }, { "submit", true }, { "reset", true },
        { "button", true }, { "hidden", false }, { "checkbox", false }, { "radio", false } };
    FormPage page("");
    for (const char* written : writings) {
        for (const auto& [type, oneLine] : types) {
            const QString typeAttribute = type ? QString(" type=") + type : QString();
            SCOPED_TRACE(typeAttribute.toStdString() + " value=" + written);
            // The input is checked so that the checkbox and the radio button send their value as
            // well; the other types are not affected.
            page.load("<form id=f><input id=i name=n checked" + typeAttribute + " value='" + written + "'></form>");
            const QString attribute = page.input("i")->getAttribute(AttrId::Value).string();
            // Makes sure that the case tests something: the attribute must still hold a break, or
            // the comparison below would pass without anything having been dropped.
            EXPECT_TRUE(attribute.contains(u'\n') || attribute.contains(u'\r'));
            const QString value = page.input("i")->value().string();
            EXPECT_EQ(value, oneLine ? QString(attribute).remove(u'\r').remove(u'\n') : attribute);
            // A hidden input has no renderer and so no widget to ask for, hence the test before
            // widget(). For a type whose widget is not a line edit the cast gives null, and the
            // check is passed over.
            if (QLineEdit* edit = page.input("i")->renderer() ? page.widget<QLineEdit>("i") : nullptr) {
                EXPECT_EQ(edit->text(), value);
            }
            if (QPushButton* button = page.input("i")->renderer() ? page.widget<QPushButton>("i") : nullptr) {
                EXPECT_EQ(button->text(), value);
            }
            // Buttons that nobody clicked send nothing, so only data that begins with the field's
            // name is examined.
            if (const QString sent = page.form()->formData(); sent.startsWith("n=")) {
                // Both escapes hang on a line feed in the attribute, because it is the line feed
                // that goes out as %0D%0A. A value with only a carriage return, as in A&#13;, is
                // expected to send neither.
                EXPECT_EQ(sent.contains("%0A"), !oneLine && attribute.contains(u'\n')) << sent.toStdString();
                EXPECT_EQ(sent.contains("%0D"), !oneLine && attribute.contains(u'\n')) << sent.toStdString();
            }
        }
    }

    page.load("<form id=f><input id=s type=submit name=s value='Go&#13;&#10;'></form>");
    page.clickWidget("s");
    EXPECT_EQ(page.takeQueries(), "?s=Go");
    // The rule follows the present type and not the parsed one, and holds for a value set by a
    // script: "a\nb\r\n" becomes "ab" once the button is a text field.
    page.input("s")->setAttribute(AttrId::Type, "text");
    page.input("s")->setValue("a\nb\r\n");
    EXPECT_EQ(page.input("s")->value(), "ab");
}

TEST(Submission, AClickedButtonSendsOneGet)
{
    FormPage page("<form action=find><input name=q value='x y&amp;&eacute;'><input type=checkbox name=c checked>"
                  "<select><option>o</select><div style='display:none'><textarea name=t>1\n2</textarea></div>"
                  "<br><button id=b name=go value=Go><b>Go</b></button></form>");
    const QPoint point = page.element("b")->getRect().center();
    // The middle button must not submit. The next check would show a second query if it did, since
    // takeQueries() joins all those sent since the last call.
    page.click(point, Qt::MiddleButton);
    page.click(point);
    // The select has no name and is left out, while the textarea counts though it is not
    // displayed. The button that was clicked adds its own name and value. Without an accepted
    // charset é goes as the Latin-1 byte E9.
    EXPECT_EQ(page.takeQueries(), "?q=x+y%26%E9&c=on&t=1%0D%0A2&go=Go");

    page.element("b")->setAttribute(AttrId::Disabled, "");
    page.click(point);
    EXPECT_EQ(page.takeQueries(), "");
}

TEST(Submission, NamesOnlyTheControlThatStartedIt)
{
    FormPage page("<form id=f><input id=t name=t><input id=s type=submit name=s>"
                  "<input id=i type=image name=map style='width:30px;height:20px'></form>");
    // A submit button without a value sends its default label, Submit.
    page.clickWidget("s");
    EXPECT_EQ(page.takeQueries(), "?t=&s=Submit");
    page.click(page.box("i").topLeft() + QPoint(10, 5));
    EXPECT_EQ(page.takeQueries(), "?t=&map.x=10&map.y=5");
    // The point is in the picture, within the border and padding; one on the border is on the picture's edge.
    page.element("i")->setAttribute(AttrId::Style, "width:30px;height:20px;border:3px solid;padding:2px 4px");
    // The new style must be laid out before box() is asked for the position, or the click would be
    // aimed at the old box.
    page.document()->updateRendering();
    // From the box's corner the picture starts 3 + 4 pixels to the right and 3 + 2 down, so this
    // click at 17, 10 must be reported as 10, 5, like the one before.
    page.click(page.box("i").topLeft() + QPoint(3 + 4 + 10, 3 + 2 + 5));
    EXPECT_EQ(page.takeQueries(), "?t=&map.x=10&map.y=5");
    // One pixel into the border is 6 pixels left of the picture, which is reported as 0 and not as
    // -6.
    page.click(page.box("i").topLeft() + QPoint(1, 3 + 2 + 5));
    EXPECT_EQ(page.takeQueries(), "?t=&map.x=0&map.y=5");
    // This point lies at 42, 26 in the box and so at 35, 21 in the picture, beyond its size of 30
    // by 20. It is reported as the last pixel, 29, 19.
    page.click(page.box("i").topLeft() + QPoint(3 + 4 + 30 + 4 + 1, 3 + 2 + 20 + 1));
    EXPECT_EQ(page.takeQueries(), "?t=&map.x=29&map.y=19");

    bool cancel = true;
    // Only the first submission is cancelled, the one from the click on the image. The Enter key
    // then submits without any button, and its query must not hold the coordinates of the
    // cancelled click.
    page.listen("f", EventId::Submit, [&](Event& event) {
        if (std::exchange(cancel, false))
            event.preventDefault();
    });
    page.click(page.box("i").topLeft() + QPoint(20, 15));
    QTest::keyClicks(page.widget("t"), "ab\r");
    EXPECT_EQ(page.takeQueries(), "?t=ab");
}

TEST(Submission, ClickFromAScriptActsAsTheMouseWould)
{
    FormPage page("<form id=f><input name=t value=x><input id=c type=checkbox name=c>"
                  "<input id=r1 type=radio name=r value=1 checked><input id=r2 type=radio name=r value=2>"
                  "<input id=p type=checkbox name=p><input id=q1 type=radio name=q value=1 checked>"
                  "<input id=q2 type=radio name=q value=2><input id=d type=submit name=d disabled>"
                  "<input id=b type=button name=b><input id=x type=reset>"
                  "<div style='display:none'><input id=s type=submit name=s value=S></div></form>");
    int clicks = 0;
    std::string seen;
    page.listen("b", EventId::Click, [&](Event&) { ++clicks; });
    // A handler has to see the state after the change. Each one notes a 1 if its control is
    // checked by then, so "11" is expected from c and r2.
    for (const char* id : { "c", "r2" })
        page.listen(id, EventId::Click, [&, id](Event&) { seen += page.input(id)->checked() ? "1" : "0"; });
    // Cancelling the click must undo the change. For a radio button this means that the one
    // checked before, q1, is checked again, and not just that q2 is cleared.
    for (const char* id : { "p", "q2" })
        page.listen(id, EventId::Click, [&](Event& event) { event.preventDefault(); });
    // The disabled submit button d must do nothing, and b, a plain button, only runs its handler,
    // so no query may come from this whole round.
    for (const char* id : { "c", "r2", "p", "q2", "d", "b" })
        page.input(id)->click();
    EXPECT_EQ(seen, "11");
    EXPECT_TRUE(page.input("c")->checked());
    EXPECT_FALSE(page.input("r1")->checked());
    EXPECT_TRUE(page.input("r2")->checked());
    EXPECT_FALSE(page.input("p")->checked());
    EXPECT_TRUE(page.input("q1")->checked());
    EXPECT_FALSE(page.input("q2")->checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(page.takeQueries(), "");

    // This button lies in a part that is not displayed. The click must work without a widget and
    // still name the button as the one that submitted.
    page.input("s")->click();
    EXPECT_EQ(page.takeQueries(), "?t=x&c=on&r=2&q=1&s=S");
    page.input("x")->click();
    EXPECT_FALSE(page.input("c")->checked());
    EXPECT_TRUE(page.input("r1")->checked());
}

TEST(Submission, MultipartCarriesFilesUnchanged)
{
    FormPage page("<form id=f enctype=Multipart/Form-Data method=get><input name='a\"b' value=v>"
                  "<input id=u type=file name=u maxlength=3><input type=file name=none></form>");
    // The zero byte shows a copy that stops at the end of a C string, the lone line feed one that
    // converts line breaks as text fields do. The length is given because the literal itself holds
    // a zero.
    const QByteArray bytes("\0\xff\n", 3);
    // The path goes in through the widget's line edit, as a user would type it. It is longer than
    // the field's maxlength of 3, which must not shorten it.
    page.widget("u")->findChild<QLineEdit*>()->setText(writeFile("up #1.bin", bytes));
    // A script may not choose the file: after this call the request must still carry up #1.bin.
    page.input("u")->setValue("/etc/passwd");
    EXPECT_TRUE(page.form()->submit());
    runEventLoopTurn();

    const QByteArray part = "------------0xMiReLbOuNdArY\r\nContent-Disposition: form-data; name=";
    ASSERT_EQ(page.host.requests.size(), 1);
    // Multipart data goes as post data though the form says get. The quote in a name is written
    // %22, as it would otherwise end the quoted name. A file field left empty still has its part,
    // with an empty file name and no content type.
    EXPECT_EQ(page.host.requests[0].args.postData,
        part + "\"a%22b\"\r\n\r\nv\r\n" + part
            + "\"u\"; filename=\"up #1.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n" + part
            + "\"none\"; filename=\"\"\r\n\r\n\r\n------------0xMiReLbOuNdArY--\r\n");

    page.input("u")->setFilename(homePath("missing"));
    EXPECT_FALSE(page.form()->formData().contains("missing"));
    EXPECT_TRUE(page.host.boxes.join(u' ').contains("Error fetching file for submission:"));
}

// Nothing that has no size of its own holds the window: a pipe without a writer, reached directly or through a link,
// goes as empty as a device does.
TEST(Submission, APipeIsSentEmptyWithoutWaitingForAWriter)
{
    // The short name form-data counts as multipart too, since the checks below look for the
    // headers of a multipart body.
    FormPage page("<form id=f enctype=form-data><input id=u type=file name=u></form>");
    const QString pipe = homePath("pipe");
    // Opening a pipe for reading normally blocks until somebody opens it for writing, which nobody
    // does here.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = homePath("link");
    ASSERT_EQ(symlink(QFile::encodeName(pipe).constData(), QFile::encodeName(link).constData()), 0);
    // /dev/zero would never come to an end if it were read. The empty regular file is there for
    // comparison: all four must give the same empty part without a message.
    for (const QString& path : { pipe, link, u"/dev/zero"_s, writeFile("empty", "") }) {
        page.input("u")->setFilename(path);
        // The name sent is that of the path chosen, so the link goes as link and not under the
        // name of the pipe it leads to.
        const QByteArray sent = "filename=\"" + QFile::encodeName(QFileInfo(path).fileName())
            + "\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n";
        EXPECT_TRUE(page.form()->formData().contains(sent)) << path;
        EXPECT_TRUE(page.host.boxes.isEmpty()) << path;
    }

    // A socket has no content to open, and is left out as an unreadable file is.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(homePath("socket"));
    // A socket's path must fit into a short fixed array. The comparison is strict to leave a zero
    // byte at the end, which the empty initializer of address has put there.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() alone creates the socket's entry in the file system, so nothing needs to listen on
    // it.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    page.input("u")->setFilename(QFile::decodeName(socketPath));
    EXPECT_FALSE(page.form()->formData().contains("socket"));
    EXPECT_EQ(page.host.boxes, QStringList { u":Cannot open downloaded file.\nSubmit a bug report."_s });
    close(listener);
}

// From now on a read of exactly `count` bytes fails with an I/O error, as on a failing disk, in this thread and in
// those it starts. No other read of the tests asks for that many bytes at once.
bool failReadsOf(quint32 count)
{
    // The filter loads the number of the system call and, if it is not read, skips three
    // instructions to the last one, which allows it. Otherwise it compares the byte count: an
    // equal one falls through to the I/O error, any other skips that one instruction. The jump
    // distances count from the next instruction, so they change with every line added or removed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])), // the count's low half
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, count, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program { std::size(filter), filter };
    // The kernel takes a filter from an unprivileged process only after the first call. A filter
    // cannot be taken off again, so it stays for the rest of the thread. On failure errno tells
    // the caller which reason it was.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(Submission, AFileThatCannotBeReadIsLeftOutWithAMessage)
{
    // The file is exactly as long as the count that fails, so reading its content in one go meets
    // the error, while finding and opening it still succeed.
    constexpr quint32 size = 388817;
    const QString path = writeFile("failing", QByteArray(size, 'x'));
    ASSERT_TRUE(failReadsOf(size)) << std::strerror(errno);
    FormPage page("<form id=f enctype=form-data><input id=u type=file name=u></form>");
    page.input("u")->setFilename(path);
    EXPECT_FALSE(page.form()->formData().contains("failing"));
    EXPECT_EQ(page.host.boxes, QStringList { u":Error fetching file for submission:\n"_s + std::strerror(EIO) });
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(UNDER_ADDRESS_SANITIZER)
#define UNDER_ADDRESS_SANITIZER
#endif

#ifdef UNDER_ADDRESS_SANITIZER
// The address sanitizer holds far more address space than a limit could leave, and ends the process when an
// allocation fails. Here it refuses what no test needs, as the C library does when memory runs out.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    // The limit is 8192 MB, half of the 16 GiB file below, so its buffer is refused. The first
    // option makes a refused allocation return null instead of ending the process.
    return "allocator_may_return_null=1:max_allocation_size_mb=8192";
}
#endif

// A file larger than the memory that the browser may have is refused as an unreadable one is, instead of ending the
// browser when its buffer cannot be had.
TEST(Submission, AFileLargerThanMemoryIsLeftOutWithAMessage)
{
    FormPage page("<form id=f enctype=form-data><input id=u type=file name=u></form>");
    const QString path = homePath("huge");
    QFile huge(path);
    // 16 << 30 is 16 GiB and does not fit into an int, hence the 64-bit type. Resizing writes no
    // content, so the test needs hardly any disk space.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(16) << 30)); // Sparse.
    huge.close();
    page.input("u")->setFilename(path);

    QByteArray data;
#ifdef UNDER_ADDRESS_SANITIZER
    data = page.form()->formData(); // Above the sanitizer's largest allocation, set above.
#else
    rlimit usual;
    getrlimit(RLIMIT_AS, &usual);
    // Only the soft limit is lowered, to 4 GiB. The hard limit stays as it was, since an
    // unprivileged process could not raise it again and the guard below would fail to restore the
    // usual value.
    const rlimit small { rlim_t(4) << 30, usual.rlim_max }; // Far below the file, far above what the test uses.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &small), 0);
    {
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_AS, &usual); }); // Also when formData() throws.
        data = page.form()->formData();
    }
#endif

    EXPECT_FALSE(data.contains("huge"));
    EXPECT_EQ(page.host.boxes, QStringList { u":Error fetching file for submission:\n"_s + std::strerror(ENOMEM) });
}

TEST(Submission, AHiddenFormStillUploadsButAnInvisibleFieldDoesNot)
{
    FormPage page("<form id=f enctype=form-data><input id=u type=file name=u></form>");
    page.input("u")->setFilename(writeFile("up", "payload"));
    // With display:none the form has no box, yet its file must be sent. With visibility:hidden the
    // file field inherits the invisibility, and its file must stay out.
    for (const auto& [style, sent] : { std::pair("display:none", true), std::pair("visibility:hidden", false) }) {
        page.form()->setAttribute(AttrId::Style, style);
        page.document()->updateLayout();
        EXPECT_EQ(page.form()->formData().contains("payload"), sent) << style;
    }
}

TEST(Submission, AnImageReportsItsClickOnAScrolledPage)
{
    FormPage page("<form><div style='height:900px'></div><input id=i type=image style='width:30px;height:20px'>"
                  "<div style='height:900px'></div></form>");
    page.view()->setContentsPos(0, 700);
    // The box is measured from the top of the page, the click from the top of the view. The page
    // is scrolled by 700, so that much is taken off to hit the point 10, 5 of the image.
    page.click(page.box("i").topLeft() + QPoint(10, 5 - 700));
    EXPECT_EQ(page.takeQueries(), "?x=10&y=5");
}

TEST(Submission, TheBoundaryIsNeverInTheData)
{
    FormPage page("<form id=f enctype=form-data><input name=a value='------------0xMiReLbOuNdArY--'></form>");
    const QByteArray data = page.form()->formData();
    // The value holds the usual boundary, so the form has to pick another. The one it picked may
    // occur just twice, before the only part and at the end. It is asked for after formData(),
    // which settles it.
    EXPECT_EQ(data.count(page.form()->boundary().string().toLatin1()), 2);
}

TEST(Submission, AHandlerCanSubmitOnceItself)
{
    FormPage page("<form id=f><input name=a value=1></form>");
    // The handler runs inside the outer submit(). The first of its own calls must send the form,
    // the second must not send it again, and cancelling the event stops only the outer submission.
    // One query is left of three attempts.
    page.listen("f", EventId::Submit, [&](Event& event) {
        page.form()->submit();
        page.form()->submit();
        event.preventDefault();
    });
    EXPECT_TRUE(page.form()->submit());
    EXPECT_EQ(page.takeQueries(), "?a=1");
}

TEST(Submission, HandlersMayRemoveTheForm)
{
    for (const auto& [button, event] : { std::pair("s", EventId::Submit), std::pair("r", EventId::Reset) }) {
        FormPage page("<form id=f><textarea name=t></textarea><input id=s type=submit><input id=r type=reset></form>");
        // The form and the clicked button leave the tree while the button's own click is still
        // being handled. The code that dispatches the event must cope with that and then not
        // submit.
        page.listen("f", event, [&](Event&) { page.remove("f"); });
        page.clickWidget(button);
        EXPECT_EQ(page.form(), nullptr);
        EXPECT_EQ(page.takeQueries(), "");
    }
}

TEST(Submission, WaitsForTheEndOfParsing)
{
    FormPage page("");
    const auto submitWhileParsing = [&page] {
        // Without end() the document stays in parsing. The submission is then put off, and even
        // the turn of the event loop in takeQueries() must not send it.
        page.part()->begin(VURL("http://host/page"));
        page.part()->write(QString("<form id=f target=b><input name=a value=1></form><p>more"));
        page.form()->submit();
        EXPECT_EQ(page.takeQueries(), "");
    };
    submitWhileParsing();
    page.part()->end();
    ASSERT_TRUE(waitUntil([&] { return !page.host.requests.isEmpty(); }));
    // The frame name is read from the request before takeQueries() empties the list. It shows that
    // the target was kept along with the delayed submission.
    EXPECT_EQ(page.host.requests[0].args.frameName, "b");
    EXPECT_EQ(page.takeQueries(), "?a=1");

    submitWhileParsing();
    // Loading another page before the first has ended must drop the waiting submission instead of
    // sending it from the new page.
    page.load("another page");
    EXPECT_EQ(page.takeQueries(), "");
}

TEST(Form, ResetBringsBackTheDefaults)
{
    FormPage page("<form id=f><input id=t name=t value=a><input id=c type=checkbox name=c><input id=u type=file>"
                  "<select id=s name=s><option>1<option selected>2</select><textarea id=a name=a>x</textarea>"
                  "<input id=r type=reset></form>");
    // The cursor starts at the front of the text, so typing b before the default a gives ba, and
    // the textarea likewise holds yx.
    QTest::keyClicks(page.widget("t"), "b");
    QTest::keyClicks(page.widget("a"), "y");
    page.clickWidget("c");
    page.select("s")->setValue("1");
    page.input("u")->setFilename("/tmp/x");
    EXPECT_EQ(page.form()->formData(), "t=ba&c=on&s=1&a=yx");

    page.clickWidget("r");
    EXPECT_EQ(page.form()->formData(), "t=a&s=2&a=x");
    EXPECT_EQ(page.widget<QLineEdit>("t")->text(), "a");
    // The file field has no name and does not show in formData(), so it is checked on its own.
    EXPECT_TRUE(page.input("u")->value().isEmpty());
}

TEST(Form, ControlsComeAndGoWithTheirSubtree)
{
    FormPage page("<form id=f><fieldset><legend>l</legend><select><option>o</select><button></button>"
                  "<input type=image></fieldset><div id=d></div></form><form id=g></form>");
    // Only the select and the button count: the length leaves out the image input, and the
    // fieldset as well.
    EXPECT_EQ(page.form()->length(), 2u);

    // The new controls lie a level deeper, inside a paragraph, and must still find the form above
    // them.
    static_cast<HTMLElementImpl*>(page.element("d"))
        ->setInnerHTML("<p><input name=a><textarea name=t>x</textarea></p>");
    EXPECT_EQ(page.form()->formData(), "a=&t=x");

    int code = 0;
    // Appending an element that is already in the tree moves it. Its controls must leave f and
    // join g, or they would be sent by the wrong form.
    page.form("g")->appendChild(page.element("d"), code);
    EXPECT_EQ(page.form()->formData(), "");
    EXPECT_EQ(page.form("g")->formData(), "a=&t=x");
}

TEST(SavedState, ReturnsToTheSameControls)
{
    const QString html = "<form id=f><input id=t name=t value=old><input id=p type=password name=p>"
                         "<input id=r type=radio name=r value=1><input type=radio name=r value=2 checked>"
                         "<select id=s name=s><option>a<option>b</select><textarea id=a name=a>old</textarea></form>";
    FormPage page(html);
    page.input("t")->setValue("");
    page.input("p")->setValue("secret");
    page.clickWidget("r");
    page.select("s")->setSelectedIndex(1);
    page.textArea("a")->setValue("new");
    page.returnTo(html);
    // The emptied text field must come back empty and not with its default old, so an empty value
    // has to be saved as well. The password is deliberately expected to be lost.
    EXPECT_EQ(page.form()->formData(), "t=&p=&r=1&s=b&a=new");
}

TEST(SavedState, TravelsWithThePartsHistory)
{
    FormPage page("");
    page.open(writeFile("form.html", "<input id=t>"));
    QTest::keyClicks(page.widget("t"), "typed");
    const QByteArray state = page.host.saveState();
    page.open(writeFile("other.html", "other"));
    page.host.restoreState(state);
    // The restored page loads from the event loop. Until then there may be no document, or one
    // without the field, so both are tested on every round.
    ASSERT_TRUE(waitUntil([&] { return page.document() && page.input("t"); }));
    EXPECT_EQ(page.widget<QLineEdit>("t")->text(), "typed");
}

TEST(SavedState, ATextNeverBecomesAFileName)
{
    FormPage page("<input name=n value=/etc/passwd>");
    // The file field has the same name and place as the earlier text field. If it took the saved
    // text, a page could choose a file to upload by itself.
    page.returnTo("<input id=u type=file name=n>");
    EXPECT_TRUE(page.input("u")->filename().isEmpty());
}

// What a submission remembers of its fields is what the completion file gives back after a restart, or nothing.
TEST(FormSubmission, RemembersTheValuesThatTheCompletionFileGivesBack)
{
    // An empty last column means that nothing is remembered. Brackets and commas within a name are
    // accepted, but not an equals sign, a leading space, or a leading # or [. A value may begin
    // with a space but not end with one, and may not hold a comma.
    const struct {
        const char *field, *name, *value, *kept;
    } cases[] = {
        { "<input name=q value=a>", "q", "a", "a" },
        { "<input name=arr[] value=b>", "arr[]", "b", "b" },
        { "<input name='user[login]' value=c>", "user[login]", "c", "c" },
        { "<input name=a,b value=d>", "a,b", "d", "d" },
        { "<input name='Gr&ouml;&szlig;e wert' value='&uuml; x'>", "Größe wert", "ü x", "ü x" },
        { "<input name=s value=' lead'>", "s", " lead", " lead" },
        { "<input name=x=y value=e>", "x=y", "e", "" },
        { "<input name=' lead' value=f>", " lead", "f", "" },
        { "<input name=#c value=g>", "#c", "g", "" },
        { "<input name=[g] value=h>", "[g]", "h", "" },
        { "<input name=t value='trail '>", "t", "trail ", "" },
        { "<input name=l value='1,2'>", "l", "1,2", "" },
        { "<input type=password name=pw value=secret>", "pw", "secret", "" },
        { "<input name=off autocomplete=off value=i>", "off", "i", "" },
        { "<input type=hidden name=h value=j>", "h", "j", "" },
        { "<textarea name=ta>k</textarea>", "ta", "k", "" },
    };
    QString fields;
    for (const auto& test : cases)
        fields += QString::fromUtf8(test.field);
    // Only a script can give a text half of a surrogate pair or a NUL.
    const QChar half(0xd800);
    {
        FormPage page("<form id=f action=http://host/go>" + fields
            + "<input id=hn value=l><input id=hv name=v><input id=hz name=z></form>");
        page.input("hn")->setAttribute(AttrId::Name, u"u"_s + half);
        page.input("hv")->setAttribute(AttrId::Value, u"x"_s + half);
        // The suffix makes a string of the literal's full length, so the zero in the middle and
        // the y after it are part of the value.
        page.input("hz")->setAttribute(AttrId::Value, u"x\0y"_s);
        EXPECT_TRUE(page.form()->submit());
    }
    const QString path = locateLocal("data", u"mirel/formcompletions"_s);
    const QByteArray file = ::Test::readFile(path);
    // Half of a surrogate pair has no encoding and might be written as a question mark. None of
    // the names and values has one, so a question mark in the file would mean that such a text was
    // saved in altered form.
    EXPECT_FALSE(file.contains("secret") || file.contains('?') || file.contains("\nz=")) << file.constData();
    EXPECT_EQ(mirel::FormCompletions(path).items(u"v"_s), QStringList());
    // A new object is made from the path, so the answers come from what was written to disk and
    // not from the page's memory.
    const mirel::FormCompletions saved(path);
    for (const auto& test : cases) {
        const QString name = QString::fromUtf8(test.name);
        EXPECT_EQ(saved.items(name).join(u'|'), QString::fromUtf8(test.kept)) << test.field;
        // The trimmed name is tried as well, so that the value f of the field ' lead' is not found
        // filed under lead instead.
        EXPECT_EQ(saved.items(name.trimmed()).join(u'|'), QString::fromUtf8(test.kept)) << test.field;
    }
}

// However a field came into a form that asks not to be remembered, and however the form came to ask it.
TEST(FormSubmission, RemembersNothingOfAFormThatAsksNotTo)
{
    const struct {
        const char *name, *kept;
    } cases[] = {
        { "parsed", "" },
        { "own", "b" },
        { "written", "" },
        { "made", "" },
        { "moved", "" },
        { "later", "" },
        { "dropped", "" },
        { "left", "" },
        { "away", "k" },
        { "outside", "h" },
    };
    {
        // A field's own autocomplete=on outweighs the form's off, which is why own is kept. Field
        // r has the same attribute at first but loses it below, and then follows the form.
        FormPage page("<form id=f action=http://host/go autocomplete=off><input name=parsed value=a>"
                      "<input name=own autocomplete=on value=b><input id=r name=dropped autocomplete=on value=i>"
                      "<input id=l name=left value=j><div id=d></div></form>"
                      "<form id=g action=http://host/go><input id=m name=moved value=c><input name=later value=d>"
                      "</form><form id=h action=http://host/go><input name=outside value=h></form>");
        static_cast<HTMLElementImpl*>(page.element("d"))->setInnerHTML("<input name=written value=e>");
        const Ref<ElementImpl> made = page.document()->createElement("input");
        made->setAttribute(AttrId::Name, "made");
        made->setAttribute(AttrId::Value, "f");
        int code = 0;
        page.form()->appendChild(made.get(), code);
        page.form()->appendChild(page.element("m"), code);
        // Field later was parsed while its form still allowed remembering. The change must reach
        // it all the same, so the form's wish has to count at submission.
        page.form("g")->setAttribute(AttrId::AutoComplete, "off");
        page.element("r")->removeAttribute(AttrId::AutoComplete);
        // Out of the form, a parsed field keeps what it was parsed with; a made one follows its new form.
        const Ref<ElementImpl> away = page.document()->createElement("input");
        away->setAttribute(AttrId::Name, "away");
        away->setAttribute(AttrId::Value, "k");
        page.form()->appendChild(away.get(), code);
        page.form("h")->appendChild(away.get(), code);
        page.form("h")->appendChild(page.element("l"), code);
        // All three forms are submitted only after all the moves and changes, so what is saved
        // depends on where a field ended up and not on the order in which the forms were built.
        EXPECT_TRUE(page.form()->submit());
        EXPECT_TRUE(page.form("g")->submit());
        EXPECT_TRUE(page.form("h")->submit());
    }
    const mirel::FormCompletions saved(locateLocal("data", u"mirel/formcompletions"_s));
    for (const auto& [name, kept] : cases)
        EXPECT_EQ(saved.items(QString::fromUtf8(name)).join(u'|'), QString::fromUtf8(kept)) << name;
}
