/*
 * Checks how lengths resolve against a reference size, and how styles share, inherit and limit
 * their values. The style tests change one style and then read a related one, so a write that
 * leaks through shared storage shows up as a wrong value or address.
 */
#include "mirel/rendering/renderstyle.h"
#include "tests/mirel/rendering/rendertree.h"

#include <gtest/gtest.h>

using namespace mirel;
using namespace Test;

TEST(Length, ResolvesAndSaturates)
{
    // A percentage is cut toward zero: -50% of 3 is -1.5 and gives -1. The last row comes to
    // -200,000,000,000, beyond 32 bits, so it must be clamped before it is narrowed. Lengths that
    // fix no size have a minimum of 0.
    const struct {
        Length length;
        int reference, width, minWidth;
    } cases[] = {
        { percent(50), 300, 150, 150 },
        { percent(-50), 3, -1, -1 },
        { px(7), 300, 7, 7 },
        { automatic, 300, 300, 0 },
        { { 5, LengthType::Undefined }, 300, 300, 0 },
        { { 2, LengthType::Relative }, 300, -1, 0 },
        { px(1 << 28), 0, maxCoordinate, maxCoordinate },
        { percent(-200'000'000), 100'000, -maxCoordinate, -maxCoordinate },
    };
    for (const auto& [length, reference, width, minWidth] : cases) {
        EXPECT_EQ(length.width(reference), width) << length.value();
        EXPECT_EQ(length.minWidth(reference), minWidth) << length.value();
    }
}

TEST(RenderStyle, SharesRecordsUntilAValueChanges)
{
    const Ref<RenderStyle> first = blockStyle([](RenderStyle& style) { style.setZIndex(4); });
    const Ref<RenderStyle> second = makeRef<RenderStyle>(*first);

    // The margin is already 0, so this write must not detach the shared record.
    second->setMarginLeft(px(0));
    EXPECT_EQ(&first->border(), &second->border());
    second->setMarginLeft(px(1));
    second->setWidth(px(9));
    EXPECT_NE(&first->border(), &second->border());
    EXPECT_EQ(first->marginLeft(), px(0));
    EXPECT_EQ(first->width(), automatic);
    EXPECT_EQ(second->zIndex(), 4);
}

TEST(RenderStyle, ChildrenAndPseudoStylesGetOnlyInheritedProperties)
{
    const Ref<RenderStyle> parent = blockStyle([](RenderStyle& style) {
        style.setLetterSpacing(3);
        style.setWhiteSpace(EWhiteSpace::Pre);
        style.setFloating(EFloat::Left);
        setBorder(style, 2, EBorderStyle::Solid);
    });
    const Ref<RenderStyle> child = RenderStyle::createAnonymous(parent, EDisplay::Inline);

    for (RenderStyle* style : { child.get(), parent->addPseudoStyle(PseudoId::FIRST_LETTER) }) {
        // This must detach the inherited values from the parent's, whose colour is checked after
        // the loop.
        style->setColor(Qt::red);
        EXPECT_EQ(style->letterSpacing(), 3);
        EXPECT_EQ(style->whiteSpace(), EWhiteSpace::Pre);
        EXPECT_FALSE(style->isFloating() || style->hasBorder());
    }
    EXPECT_FALSE(parent->color().isValid());
}

TEST(RenderStyle, KeepsOnePseudoStyleOfEachKind)
{
    const Ref<RenderStyle> style = blockStyle();
    RenderStyle* line = style->addPseudoStyle(PseudoId::FIRST_LINE);
    style->addPseudoStyle(PseudoId::FIRST_LETTER);
    EXPECT_EQ(style->addPseudoStyle(PseudoId::FIRST_LINE), line);

    // Removing one kind must leave the other's object in place, as callers hold plain pointers to
    // it.
    style->removePseudoStyle(PseudoId::FIRST_LETTER);
    EXPECT_EQ(style->getPseudoStyle(PseudoId::FIRST_LETTER), nullptr);
    EXPECT_EQ(style->getPseudoStyle(PseudoId::FIRST_LINE), line);
}

TEST(RenderStyle, WidthsAndSpacingsClamp)
{
    const Ref<RenderStyle> style = blockStyle();
    // The width is kept though it reads as 0 until the side has a style; even Hidden counts as
    // one.
    style->setBorderTopWidth(5000);
    style->setLetterSpacing(200);
    style->setBorderSpacing(70'000);
    EXPECT_EQ(style->borderTopWidth(), 0) << "a side without a style has no width";

    style->setBorderTopStyle(EBorderStyle::Hidden);
    EXPECT_EQ(style->borderTopWidth(), 4095);
    EXPECT_EQ(style->letterSpacing(), 127);
    EXPECT_EQ(style->borderSpacing(), 32767);
}
