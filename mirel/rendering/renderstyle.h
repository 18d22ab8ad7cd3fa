// The computed style of an element, a pseudo-element or an anonymous box. The style selector fills it and renderers
// read it. Setters that change nothing leave the records shared.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/rendering/length.h"
#include "mirel/rendering/styledata.h"
#include "mirel/rendering/styletypes.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace mirel {

class RenderStyle final : public DOM::DomShared {
public:
    using PseudoId = mirel::PseudoId;
    using enum mirel::PseudoId;

    // Every property has its initial value. Needs a live application object.
    RenderStyle();
    // Copies everything but the pseudo styles and the style type.
    RenderStyle(const RenderStyle& other);
    ~RenderStyle() override;

    // The style that new ones copy, with every initial value. It lives until cleanup().
    static const RenderStyle& defaultStyle();
    // Drops the default records; the next style makes new ones.
    static void cleanup();

    // The style of an anonymous box inside a box of the style `parent`.
    static Ref<RenderStyle> createAnonymous(const RenderStyle* parent, EDisplay display);

    void inheritFrom(const RenderStyle* parent);

    // Whether the two have equal flags and the very same records, as an unchanged copy has; and a hash to go with it.
    bool isCopyOf(const RenderStyle& other) const;
    size_t recordHash() const;

    // Whether an element that changes from `old` to this style must be detached and attached again, because its
    // renderer is of another class or takes another place in the render tree.
    bool needsNewRenderer(const RenderStyle& old) const;
    // Whether a renderer that changes from `old` to this style keeps every box where it is, and only paints otherwise:
    // colours, text decoration, background repeat and position, border styles that keep their widths, and the outline,
    // which may widen the painted rows. Styles with pseudo styles never qualify.
    bool changesOnlyPaint(const RenderStyle& old) const;
    // Whether the outline is painted alike: none in both, or of the same width, style and colour.
    bool sameOutline(const RenderStyle& other) const;
    // Given changesOnlyPaint(old), whether everything but the outline is painted as with `old`.
    bool paintsAsOutsideTheOutline(const RenderStyle& old) const;

    PseudoId styleType() const { return m_styleType; }
    RenderStyle* getPseudoStyle(PseudoId id) const;
    // A new pseudo style inherits from this style as it is at that moment.
    RenderStyle* addPseudoStyle(PseudoId id);
    void removePseudoStyle(PseudoId id);

    // The states of the element on which the rules for this style depend.
    bool hasHover() const { return m_flags.hasHover; }
    void setHasHover() { m_flags.hasHover = true; }
    bool hasFocus() const { return m_flags.hasFocus; }
    void setHasFocus() { m_flags.hasFocus = true; }
    bool hasActive() const { return m_flags.hasActive; }
    void setHasActive() { m_flags.hasActive = true; }

    // Inherited properties.
    bool borderCollapse() const { return m_inheritedFlags.borderCollapse; }
    void setBorderCollapse(bool value) { m_inheritedFlags.borderCollapse = value; }
    ECaptionSide captionSide() const { return m_inheritedFlags.captionSide; }
    void setCaptionSide(ECaptionSide value) { m_inheritedFlags.captionSide = value; }
    EListStyleType listStyleType() const { return m_inheritedFlags.listStyleType; }
    void setListStyleType(EListStyleType value) { m_inheritedFlags.listStyleType = value; }
    EListStylePosition listStylePosition() const { return m_inheritedFlags.listStylePosition; }
    void setListStylePosition(EListStylePosition value) { m_inheritedFlags.listStylePosition = value; }
    EVisiblity visiblity() const { return m_inheritedFlags.visiblity; }
    void setVisiblity(EVisiblity value) { m_inheritedFlags.visiblity = value; }
    ETextAlign textAlign() const { return m_inheritedFlags.textAlign; }
    void setTextAlign(ETextAlign value) { m_inheritedFlags.textAlign = value; }
    ETextTransform textTransform() const { return m_inheritedFlags.textTransform; }
    void setTextTransform(ETextTransform value) { m_inheritedFlags.textTransform = value; }
    EDirection direction() const { return m_inheritedFlags.direction; }
    void setDirection(EDirection value) { m_inheritedFlags.direction = value; }
    EWhiteSpace whiteSpace() const { return m_inheritedFlags.whiteSpace; }
    void setWhiteSpace(EWhiteSpace value) { m_inheritedFlags.whiteSpace = value; }
    bool visuallyOrdered() const { return m_inheritedFlags.visuallyOrdered; }
    void setVisuallyOrdered(bool value) { m_inheritedFlags.visuallyOrdered = value; }
    ECursor cursor() const { return m_inheritedFlags.cursor; }
    void setCursor(ECursor value) { m_inheritedFlags.cursor = value; }
    EFontVariant fontVariant() const { return m_inheritedFlags.fontVariant; }
    void setFontVariant(EFontVariant value) { m_inheritedFlags.fontVariant = value; }
    bool htmlHacks() const { return m_inheritedFlags.htmlHacks; } // Quirks mode.
    void setHtmlHacks(bool value) { m_inheritedFlags.htmlHacks = value; }
    int textDecoration() const { return m_inheritedFlags.textDecoration; } // TextDecoration bits.
    void setTextDecoration(int bits) { m_inheritedFlags.textDecoration = bits; }

    Length textIndent() const { return m_inherited->indent; }
    void setTextIndent(Length value) { set(m_inherited, value, &Inherited::indent); }
    // "normal" is Variable, a number a Percent of the font size, and a percentage a Fixed length computed from it.
    Length lineHeight() const { return m_inherited->line_height; }
    void setLineHeight(Length value) { set(m_inherited, value, &Inherited::line_height); }
    // In pixels: "normal" is the font's own line spacing, a number that many times the font size.
    int usedLineHeight() const;
    const QColor& color() const { return m_inherited->color; }
    void setColor(const QColor& value) { set(m_inherited, value, &Inherited::color); }
    const QColor& textDecorationColor() const { return m_inherited->decoration_color; }
    void setTextDecorationColor(const QColor& value) { set(m_inherited, value, &Inherited::decoration_color); }
    int letterSpacing() const { return m_inherited->letter_spacing; }
    void setLetterSpacing(int value);
    int wordSpacing() const { return m_inherited->word_spacing; }
    void setWordSpacing(int value);
    int borderSpacing() const { return m_inherited->border_spacing; }
    void setBorderSpacing(int value);
    CachedImage* listStyleImage() const { return m_inherited->style_image.get(); }
    void setListStyleImage(CachedImage* image);
    CachedImage* cursorImage() const { return m_inherited->cursor_image.get(); }
    void setCursorImage(CachedImage* image);
    const QFont& font() const { return m_inherited->font; }
    void setFont(const QFont& font);
    // Measures and draws text in font(). Do not keep the reference beyond the layout or painting at hand.
    const TextMetrics& metrics() const;

    // Properties that are not inherited.
    EDisplay display() const { return m_flags.display; }
    void setDisplay(EDisplay value) { m_flags.display = value; }
    EVerticalAlign verticalAlign() const { return m_flags.verticalAlign; }
    void setVerticalAlign(EVerticalAlign value) { m_flags.verticalAlign = value; }
    EClear clear() const { return m_flags.clear; }
    void setClear(EClear value) { m_flags.clear = value; }
    EBackgroundRepeat backgroundRepeat() const { return m_flags.backgroundRepeat; }
    void setBackgroundRepeat(EBackgroundRepeat value) { m_flags.backgroundRepeat = value; }
    bool backgroundAttachment() const { return m_flags.backgroundAttachment; } // False for "fixed".
    void setBackgroundAttachment(bool value) { m_flags.backgroundAttachment = value; }
    EPosition position() const { return m_flags.position; }
    void setPosition(EPosition value) { m_flags.position = value; }
    EFloat floating() const { return m_flags.floating; }
    void setFloating(EFloat value) { m_flags.floating = value; }
    bool flowAroundFloats() const { return m_flags.flowAroundFloats; }
    void setFlowAroundFloats(bool value) { m_flags.flowAroundFloats = value; }
    bool isFloating() const { return floating() != EFloat::None; }

    Length width() const { return m_box->width; }
    void setWidth(Length value) { set(m_box, value, &Box::width); }
    Length height() const { return m_box->height; }
    void setHeight(Length value) { set(m_box, value, &Box::height); }
    Length minWidth() const { return m_box->min_width; }
    void setMinWidth(Length value) { set(m_box, value, &Box::min_width); }
    Length maxWidth() const { return m_box->max_width; }
    void setMaxWidth(Length value) { set(m_box, value, &Box::max_width); }
    Length minHeight() const { return m_box->min_height; }
    void setMinHeight(Length value) { set(m_box, value, &Box::min_height); }
    Length maxHeight() const { return m_box->max_height; }
    void setMaxHeight(Length value) { set(m_box, value, &Box::max_height); }
    Length verticalAlignLength() const { return m_box->vertical_align; }
    void setVerticalAlignLength(Length value) { set(m_box, value, &Box::vertical_align); }
    int zIndex() const { return m_box->z_index; }
    void setZIndex(int value) { set(m_box, value, &Box::z_index); }

    QPalette palette() const { return m_visual->palette; }
    void setPaletteColor(QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& color);
    // Gives the application's palette to this style and to all that share its palette.
    void resetPalette();

    const QColor& backgroundColor() const { return m_background->color; }
    void setBackgroundColor(const QColor& value) { set(m_background, value, &Background::color); }
    Length backgroundXPosition() const { return m_background->x_position; }
    void setBackgroundXPosition(Length value) { set(m_background, value, &Background::x_position); }
    Length backgroundYPosition() const { return m_background->y_position; }
    void setBackgroundYPosition(Length value) { set(m_background, value, &Background::y_position); }
    CachedImage* backgroundImage() const { return m_background->image.get(); }
    void setBackgroundImage(CachedImage* image);

    Length left() const { return m_surround->offset.left; }
    void setLeft(Length value) { set(m_surround, value, &Surround::offset, &LengthBox::left); }
    Length right() const { return m_surround->offset.right; }
    void setRight(Length value) { set(m_surround, value, &Surround::offset, &LengthBox::right); }
    Length top() const { return m_surround->offset.top; }
    void setTop(Length value) { set(m_surround, value, &Surround::offset, &LengthBox::top); }
    Length bottom() const { return m_surround->offset.bottom; }
    void setBottom(Length value) { set(m_surround, value, &Surround::offset, &LengthBox::bottom); }
    Length marginLeft() const { return m_surround->margin.left; }
    void setMarginLeft(Length value) { set(m_surround, value, &Surround::margin, &LengthBox::left); }
    Length marginRight() const { return m_surround->margin.right; }
    void setMarginRight(Length value) { set(m_surround, value, &Surround::margin, &LengthBox::right); }
    Length marginTop() const { return m_surround->margin.top; }
    void setMarginTop(Length value) { set(m_surround, value, &Surround::margin, &LengthBox::top); }
    Length marginBottom() const { return m_surround->margin.bottom; }
    void setMarginBottom(Length value) { set(m_surround, value, &Surround::margin, &LengthBox::bottom); }
    Length paddingLeft() const { return m_surround->padding.left; }
    void setPaddingLeft(Length value) { set(m_surround, value, &Surround::padding, &LengthBox::left); }
    Length paddingRight() const { return m_surround->padding.right; }
    void setPaddingRight(Length value) { set(m_surround, value, &Surround::padding, &LengthBox::right); }
    Length paddingTop() const { return m_surround->padding.top; }
    void setPaddingTop(Length value) { set(m_surround, value, &Surround::padding, &LengthBox::top); }
    Length paddingBottom() const { return m_surround->padding.bottom; }
    void setPaddingBottom(Length value) { set(m_surround, value, &Surround::padding, &LengthBox::bottom); }
    bool hasPadding() const { return m_surround->padding.nonZero(); }

    // Border and outline widths read 0 while the style is "none". An invalid colour stands for the default one.
    const BorderData& border() const { return m_surround->border; }
    bool hasBorder() const { return border().hasBorder(); }
    int borderLeftWidth() const { return border().left.usedWidth(); }
    EBorderStyle borderLeftStyle() const { return border().left.style; }
    const QColor& borderLeftColor() const { return border().left.color; }
    void setBorderLeftWidth(int value) { setSideWidth(&BorderData::left, value); }
    void setBorderLeftStyle(EBorderStyle value) { setSideStyle(&BorderData::left, value); }
    void setBorderLeftColor(const QColor& value) { setSideColor(&BorderData::left, value); }
    int borderRightWidth() const { return border().right.usedWidth(); }
    EBorderStyle borderRightStyle() const { return border().right.style; }
    const QColor& borderRightColor() const { return border().right.color; }
    void setBorderRightWidth(int value) { setSideWidth(&BorderData::right, value); }
    void setBorderRightStyle(EBorderStyle value) { setSideStyle(&BorderData::right, value); }
    void setBorderRightColor(const QColor& value) { setSideColor(&BorderData::right, value); }
    int borderTopWidth() const { return border().top.usedWidth(); }
    EBorderStyle borderTopStyle() const { return border().top.style; }
    const QColor& borderTopColor() const { return border().top.color; }
    void setBorderTopWidth(int value) { setSideWidth(&BorderData::top, value); }
    void setBorderTopStyle(EBorderStyle value) { setSideStyle(&BorderData::top, value); }
    void setBorderTopColor(const QColor& value) { setSideColor(&BorderData::top, value); }
    int borderBottomWidth() const { return border().bottom.usedWidth(); }
    EBorderStyle borderBottomStyle() const { return border().bottom.style; }
    const QColor& borderBottomColor() const { return border().bottom.color; }
    void setBorderBottomWidth(int value) { setSideWidth(&BorderData::bottom, value); }
    void setBorderBottomStyle(EBorderStyle value) { setSideStyle(&BorderData::bottom, value); }
    void setBorderBottomColor(const QColor& value) { setSideColor(&BorderData::bottom, value); }

    int outlineWidth() const { return m_surround->outline.usedWidth(); }
    EBorderStyle outlineStyle() const { return m_surround->outline.style; }
    const QColor& outlineColor() const { return m_surround->outline.color; }
    void setOutlineWidth(int value);
    void setOutlineStyle(EBorderStyle value) { set(m_surround, value, &Surround::outline, &BorderValue::style); }
    void setOutlineColor(const QColor& value) { set(m_surround, value, &Surround::outline, &BorderValue::color); }

private:
    using Box = StyleBoxData;
    using Background = StyleBackgroundData;
    using Surround = StyleSurroundData;
    using Inherited = StyleInheritedData;
    using Side = BorderValue BorderData::*;

    struct InheritedFlags {
        bool borderCollapse : 1 = true;
        ECaptionSide captionSide : 2 = ECaptionSide::Top;
        EListStyleType listStyleType : 5 = EListStyleType::Disc;
        EListStylePosition listStylePosition : 1 = EListStylePosition::Outside;
        EVisiblity visiblity : 2 = EVisiblity::Visible;
        ETextAlign textAlign : 3 = ETextAlign::Justify;
        ETextTransform textTransform : 2 = ETextTransform::None;
        EDirection direction : 1 = EDirection::Ltr;
        EWhiteSpace whiteSpace : 2 = EWhiteSpace::Normal;
        bool visuallyOrdered : 1 = false;
        ECursor cursor : 4 = ECursor::Auto;
        EFontVariant fontVariant : 1 = EFontVariant::Normal;
        bool htmlHacks : 1 = false;
        uint8_t textDecoration : 4 = TextDecoration::None;

        bool operator==(const InheritedFlags&) const = default;
    };

    struct Flags {
        EDisplay display : 5 = EDisplay::Inline;
        EVerticalAlign verticalAlign : 4 = EVerticalAlign::Baseline;
        EClear clear : 2 = EClear::None;
        EBackgroundRepeat backgroundRepeat : 2 = EBackgroundRepeat::Repeat;
        bool backgroundAttachment : 1 = true;
        EPosition position : 2 = EPosition::Static;
        EFloat floating : 2 = EFloat::None;
        bool flowAroundFloats : 1 = false;
        bool hasHover : 1 = false;
        bool hasFocus : 1 = false;
        bool hasActive : 1 = false;

        bool operator==(const Flags&) const = default;
    };

    struct FreshRecords {};
    explicit RenderStyle(FreshRecords);

    // Stores `value` in the field that the member pointers lead to, unless it is there already.
    template<typename Record, typename Value, typename... Members>
    static void set(DataRef<Record>& record, const Value& value, Members... path)
    {
        if (field(*record.get(), path...) != value)
            field(*record.access(), path...) = value;
    }

    template<typename Object, typename... Members>
    static auto& field(Object& object, Members... path)
    {
        return (object.*....*path);
    }

    void setSideWidth(Side side, int value);
    void setSideStyle(Side side, EBorderStyle value);
    void setSideColor(Side side, const QColor& value);

    static RenderStyle* _default;

    InheritedFlags m_inheritedFlags;
    Flags m_flags;
    PseudoId m_styleType = NOPSEUDO;
    DataRef<StyleBoxData> m_box;
    DataRef<StyleVisualData> m_visual;
    DataRef<StyleBackgroundData> m_background;
    DataRef<StyleSurroundData> m_surround;
    DataRef<StyleInheritedData> m_inherited;
    Ref<RenderStyle> m_pseudoStyle; // The next in the chain of pseudo styles.
};

} // namespace mirel
