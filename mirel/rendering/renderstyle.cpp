/*
 * Keeps a style as two sets of flags and five records, which styles share by pointer. A new style
 * starts as a copy of the default style and so shares its records; setters such as setFont() ask
 * access() for a record to write to only once the value is known to differ. Sharing also makes
 * comparing cheap: the functions that compare an old style with a new one test the record pointers
 * first and look at the fields only when these differ. Styles for pseudo elements hang off their
 * owner in a linked list and inherit from it when they are added.
 */
#include "mirel/rendering/renderstyle.h"

#include "mirel/css/csshelper.h"
#include "mirel/rendering/textmetrics.h"

#include <QGuiApplication>
#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <utility>

namespace mirel {

namespace {

// Values outside the range of the field's type stop at its ends instead of wrapping: for int8_t,
// 200 becomes 127 and -300 becomes -128. The comparison is made in int, so both limits of Integer
// must fit into an int.
template<typename Integer>
Integer clampedTo(int value)
{
    return std::clamp<int>(value, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
}

// A negative width becomes 0, which also keeps it from wrapping to a large unsigned number on
// return.
uint16_t clampedBorderWidth(int value)
{
    return std::clamp(value, 0, BorderValue::maxWidth);
}

} // namespace

RenderStyle* RenderStyle::_default = nullptr;

RenderStyle::RenderStyle()
    : RenderStyle(defaultStyle())
{
}

// Builds the default style itself. The public default constructor cannot, since it copies
// defaultStyle() and would call itself without end.
RenderStyle::RenderStyle(FreshRecords)
{
    m_box.init();
    m_visual.init();
    m_background.init();
    m_surround.init();
    m_inherited.init();
}

// The copy shares all five records with the other style. The list of pseudo styles and m_styleType
// are not taken over.
RenderStyle::RenderStyle(const RenderStyle& other)
    : DomShared(other)
    , m_inheritedFlags(other.m_inheritedFlags)
    , m_flags(other.m_flags)
    , m_box(other.m_box)
    , m_visual(other.m_visual)
    , m_background(other.m_background)
    , m_surround(other.m_surround)
    , m_inherited(other.m_inherited)
{
}

RenderStyle::~RenderStyle() = default;

const RenderStyle& RenderStyle::defaultStyle()
{
    if (!_default)
        _default = new RenderStyle(FreshRecords {});
    return *_default;
}

void RenderStyle::cleanup()
{
    // The pointer is cleared as well as the object deleted, so a later defaultStyle() builds a new
    // one. References that defaultStyle() gave out before are no longer valid.
    delete std::exchange(_default, nullptr);
}

// The parent must not be null. What is not inherited keeps its default value, apart from the
// display.
Ref<RenderStyle> RenderStyle::createAnonymous(const RenderStyle* parent, EDisplay display)
{
    Ref<RenderStyle> style = makeRef<RenderStyle>();
    style->inheritFrom(parent);
    style->setDisplay(display);
    return style;
}

// Replaces the inherited values as a whole, so it has to come before any of them is set on this
// style.
void RenderStyle::inheritFrom(const RenderStyle* parent)
{
    m_inherited = parent->m_inherited;
    m_inheritedFlags = parent->m_inheritedFlags;
}

// Compares the records by address, not by content: two styles with equal values in separate
// records are not copies of each other.
bool RenderStyle::isCopyOf(const RenderStyle& other) const
{
    return m_inheritedFlags == other.m_inheritedFlags && m_flags == other.m_flags && m_box.get() == other.m_box.get()
        && m_visual.get() == other.m_visual.get() && m_background.get() == other.m_background.get()
        && m_surround.get() == other.m_surround.get() && m_inherited.get() == other.m_inherited.get();
}

namespace {

bool operator==(const LengthBox& a, const LengthBox& b)
{
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

bool sameBox(const StyleBoxData& a, const StyleBoxData& b)
{
    return a.width == b.width && a.height == b.height && a.min_width == b.min_width && a.max_width == b.max_width
        && a.min_height == b.min_height && a.max_height == b.max_height && a.vertical_align == b.vertical_align
        && a.z_index == b.z_index;
}

// Borders count by their used width alone, so a new colour is no change of geometry. The outline,
// kept in the same record, is left to sameOutline().
bool sameGeometry(const StyleSurroundData& a, const StyleSurroundData& b)
{
    const BorderData& x = a.border;
    const BorderData& y = b.border;
    return a.offset == b.offset && a.margin == b.margin && a.padding == b.padding
        && x.left.usedWidth() == y.left.usedWidth() && x.right.usedWidth() == y.right.usedWidth()
        && x.top.usedWidth() == y.top.usedWidth() && x.bottom.usedWidth() == y.bottom.usedWidth();
}

bool sameBorder(const BorderValue& a, const BorderValue& b)
{
    return a.color == b.color && a.width == b.width && a.style == b.style;
}

// The text and decoration colours are left out here; paintsAsOutsideTheOutline() compares them.
bool sameGeometry(const StyleInheritedData& a, const StyleInheritedData& b)
{
    return a.indent == b.indent && a.line_height == b.line_height && a.letter_spacing == b.letter_spacing
        && a.word_spacing == b.word_spacing && a.border_spacing == b.border_spacing && a.style_image == b.style_image
        && a.cursor_image == b.cursor_image && a.font == b.font;
}

} // namespace

bool RenderStyle::changesOnlyPaint(const RenderStyle& old) const
{
    // Differences between pseudo styles are not looked into, so a list on either side is enough to
    // answer false.
    if (m_pseudoStyle || old.m_pseudoStyle || m_styleType != old.m_styleType)
        return false;
    // The flags that matter only to painting or to matching are set to their old values in a copy,
    // and then the whole is compared. A flag added later therefore counts as a change of layout
    // until it is listed here.
    InheritedFlags inheritedFlags = m_inheritedFlags;
    inheritedFlags.textDecoration = old.m_inheritedFlags.textDecoration;
    inheritedFlags.cursor = old.m_inheritedFlags.cursor;
    Flags flags = m_flags;
    flags.backgroundRepeat = old.m_flags.backgroundRepeat;
    flags.hasHover = old.m_flags.hasHover;
    flags.hasFocus = old.m_flags.hasFocus;
    flags.hasActive = old.m_flags.hasActive;
    return inheritedFlags == old.m_inheritedFlags && flags == old.m_flags
        && (m_box.get() == old.m_box.get() || sameBox(*m_box.get(), *old.m_box.get()))
        && (m_visual.get() == old.m_visual.get() || m_visual->palette == old.m_visual->palette)
        && backgroundImage() == old.backgroundImage()
        && (m_surround.get() == old.m_surround.get() || sameGeometry(*m_surround.get(), *old.m_surround.get()))
        && (m_inherited.get() == old.m_inherited.get() || sameGeometry(*m_inherited.get(), *old.m_inherited.get()));
}

// Outlines without a used width are the same whatever their style and colour, as neither is drawn.
bool RenderStyle::sameOutline(const RenderStyle& other) const
{
    const BorderValue& a = m_surround->outline;
    const BorderValue& b = other.m_surround->outline;
    return a.usedWidth() == b.usedWidth() && (a.usedWidth() == 0 || (a.style == b.style && a.color == b.color));
}

// Compares painted values that changesOnlyPaint() lets differ, such as colours, border styles and
// the background's position. It does not look at sizes, so it completes that function and does not
// replace it.
bool RenderStyle::paintsAsOutsideTheOutline(const RenderStyle& old) const
{
    const auto sameBackground = [](const StyleBackgroundData& a, const StyleBackgroundData& b) {
        return a.color == b.color && a.x_position == b.x_position && a.y_position == b.y_position;
    };
    const auto sameBorders = [](const BorderData& a, const BorderData& b) {
        return sameBorder(a.left, b.left) && sameBorder(a.right, b.right) && sameBorder(a.top, b.top)
            && sameBorder(a.bottom, b.bottom);
    };
    return m_inheritedFlags.textDecoration == old.m_inheritedFlags.textDecoration
        && m_flags.backgroundRepeat == old.m_flags.backgroundRepeat
        && (m_background.get() == old.m_background.get()
            || sameBackground(*m_background.get(), *old.m_background.get()))
        && (m_surround.get() == old.m_surround.get() || sameBorders(m_surround->border, old.m_surround->border))
        && (m_inherited.get() == old.m_inherited.get()
            || (m_inherited->color == old.m_inherited->color
                && m_inherited->decoration_color == old.m_inherited->decoration_color));
}

// Agrees with isCopyOf(): copies have the same record addresses and flags, and so the same hash.
// Styles that differ only in what is left out, such as m_visual, merely collide. Changing a style
// can change its hash.
size_t RenderStyle::recordHash() const
{
    return qHashMulti(0, m_box.get(), m_background.get(), m_surround.get(), m_inherited.get(), int(display()),
        int(textAlign()), int(verticalAlign()));
}

bool RenderStyle::needsNewRenderer(const RenderStyle& old) const
{
    return display() != old.display() || floating() != old.floating() || position() != old.position();
}

// The search starts at the first style in the list, not at this one, and gives null when none has
// the id.
RenderStyle* RenderStyle::getPseudoStyle(PseudoId id) const
{
    RenderStyle* style = m_pseudoStyle;
    while (style && style->m_styleType != id)
        style = style->m_pseudoStyle;
    return style;
}

// An existing style is returned as it is, without inheriting again. The list holds the reference
// that keeps the returned pointer valid.
RenderStyle* RenderStyle::addPseudoStyle(PseudoId id)
{
    if (RenderStyle* existing = getPseudoStyle(id))
        return existing;
    const Ref<RenderStyle> style = makeRef<RenderStyle>();
    style->inheritFrom(this);
    style->m_styleType = id;
    // The new style becomes the head and takes the old head as its next: adding C to A, B gives C,
    // A, B.
    style->m_pseudoStyle = std::exchange(m_pseudoStyle, style);
    return style;
}

void RenderStyle::removePseudoStyle(PseudoId id)
{
    // Points at the reference to change rather than at a style, so the head needs no case of its
    // own.
    Ref<RenderStyle>* link = &m_pseudoStyle;
    while (*link && (*link)->m_styleType != id)
        link = &(*link)->m_pseudoStyle;
    // The rest of the list is taken out of the style before the assignment releases it: removing B
    // from A, B, C leaves A, C. An id that is not in the list changes nothing.
    if (*link)
        *link = std::exchange((*link)->m_pseudoStyle, nullptr);
}

void RenderStyle::setLetterSpacing(int value)
{
    set(m_inherited, clampedTo<int8_t>(value), &Inherited::letter_spacing);
}

void RenderStyle::setWordSpacing(int value)
{
    set(m_inherited, clampedTo<int8_t>(value), &Inherited::word_spacing);
}

void RenderStyle::setBorderSpacing(int value)
{
    set(m_inherited, clampedTo<int16_t>(value), &Inherited::border_spacing);
}

void RenderStyle::setListStyleImage(CachedImage* image)
{
    // Setting the same image again leaves the record shared.
    if (image != listStyleImage())
        m_inherited.access()->style_image = holdImage(image);
}

void RenderStyle::setCursorImage(CachedImage* image)
{
    if (image != cursorImage())
        m_inherited.access()->cursor_image = holdImage(image);
}

void RenderStyle::setBackgroundImage(CachedImage* image)
{
    if (image != backgroundImage())
        m_background.access()->image = holdImage(image);
}

void RenderStyle::setFont(const QFont& font)
{
    if (font == m_inherited->font)
        return;
    Inherited* record = m_inherited.access();
    record->font = font;
    // These were measured for the old font; metrics() gets new ones when next asked.
    record->metrics = nullptr;
}

// Fills the cache inside the shared record without access(), so that all styles sharing the record
// profit. That is right because the metrics follow from the font in the same record. The reference
// should not be kept, as a later call or setFont() can replace the object.
const TextMetrics& RenderStyle::metrics() const
{
    std::shared_ptr<const TextMetrics>& metrics = m_inherited->metrics;
    if (!metrics || !metrics->isCurrent())
        metrics = TextMetrics::forFont(font());
    return *metrics;
}

// A percentage refers to the font's pixel size, not to the height of its metrics: 150 percent of
// 16 pixels is 24. Other lengths are given the metrics' height to resolve against.
int RenderStyle::usedLineHeight() const
{
    const Length lineHeight = m_inherited->line_height;
    if (lineHeight.isPercent())
        return scaled(pixelSizeOf(font()), lineHeight.value(), 100);
    return lineHeight.width(metrics().height());
}

void RenderStyle::setPaletteColor(QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& color)
{
    m_visual.access()->palette.setColor(group, role, color);
}

void RenderStyle::resetPalette()
{
    m_visual->palette = QGuiApplication::palette();
}

void RenderStyle::setOutlineWidth(int value)
{
    set(m_surround, clampedBorderWidth(value), &Surround::outline, &BorderValue::width);
}

// The arguments after the value lead from the record to the field: the border, its side, then the
// width.
void RenderStyle::setSideWidth(Side side, int value)
{
    set(m_surround, clampedBorderWidth(value), &Surround::border, side, &BorderValue::width);
}

void RenderStyle::setSideStyle(Side side, EBorderStyle value)
{
    set(m_surround, value, &Surround::border, side, &BorderValue::style);
}

void RenderStyle::setSideColor(Side side, const QColor& value)
{
    set(m_surround, value, &Surround::border, side, &BorderValue::color);
}

} // namespace mirel
