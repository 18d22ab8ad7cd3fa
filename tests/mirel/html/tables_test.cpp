/*
 * Checks the tables that turn tag and attribute names into identifiers and back, and the rules for
 * which element may hold which. The names go round from number to name to number, and then come
 * near misses that must give None. The last two tests ask the content model about single pairs and
 * about exclusions that pile up.
 */
#include "mirel/dom-core/domstring.h"
#include "mirel/html/attrid.h"
#include "mirel/html/dtd.h"

#include <gtest/gtest.h>

using namespace DOM;

TEST(Identifiers, EveryNameLeadsBackToItsIdentifier)
{
    for (int number = 1; number <= int(TagId::Var); ++number) {
        // Lowered first, as getTagID matches lower case alone; the "TABLE" check in the next test
        // pins that down.
        const QByteArray name = getTagName(TagId(number)).string().toLower().toLatin1();
        EXPECT_EQ(mirel::getTagID(name.constData(), int(name.size())), TagId(number)) << name.constData();
    }
    for (int number = 1; number <= int(AttrId::ZIndex); ++number)
        EXPECT_EQ(mirel::findAttr(getAttrName(AttrId(number)).view()), AttrId(number)) << number;
}

TEST(Identifiers, OnlyWholeNamesAndAliasesMatch)
{
    EXPECT_EQ(mirel::findTag(u"xmp"), TagId::Pre);
    EXPECT_EQ(mirel::findTag(u"Image"), TagId::Img);
    EXPECT_EQ(mirel::findTag(u"anchor"), TagId::A);
    // U+0161 has the low byte 0x61, the letter a, so a lookup that cut characters to eight bits
    // would take it for the A element.
    for (const char16_t* name : { u"", u"text", u"comment", u"tabl", u"tables", u"\u0161" })
        EXPECT_EQ(mirel::findTag(name), TagId::None);
    EXPECT_EQ(mirel::getTagID("TABLE", 5), TagId::None);
    EXPECT_EQ(mirel::findAttr(u"accept-charsets"), AttrId::None);
    // A carriage return is 0x0D and differs from the hyphen, 0x2D, in the bit that separates upper
    // from lower case, so careless case folding would find z-index here.
    EXPECT_EQ(mirel::findAttr(u"z\rindex"), AttrId::None);
}

TEST(ContentModel, SaysWhichChildrenAreAllowed)
{
    using enum TagId;
    const struct {
        TagId parent, child;
        bool allowed;
    } cases[] = {
        { Table, Text, false },
        { Tr, Comment, true },
        { A, Table, false },
        { A, Div, true },
        { P, P, false },
        { Object, Ins, false },
        { WandBlock, WandBlock, false },
        { Body, WandBlock, true },
        { Listing, Text, true },
        { Text, B, false },
        { FirstForeign, Text, true },
        { Table, FirstForeign, true },
    };
    for (const auto& [parent, child, allowed] : cases)
        EXPECT_EQ(checkChild(parent, child), allowed) << int(parent) << " " << int(child);
}

TEST(ContentModel, ExclusionsNest)
{
    ForbiddenTags forbidden;
    forbidden.addForbidden(TagId::Dir);
    forbidden.addForbidden(TagId::Menu);
    // Lifting the ban of the inner element must leave that of the outer one: P stays forbidden
    // until Dir goes too.
    forbidden.removeForbidden(TagId::Menu);
    EXPECT_TRUE(forbidden.contains(TagId::P));
    EXPECT_FALSE(forbidden.contains(TagId::Li));
    forbidden.removeForbidden(TagId::Dir);
    EXPECT_FALSE(forbidden.contains(TagId::P));
}
