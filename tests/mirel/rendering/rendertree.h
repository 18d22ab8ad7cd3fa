// Render trees put together by hand, without a document or a view.
#pragma once

#include "mirel/rendering/renderreplaced.h"
#include "mirel/rendering/renderstyle.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the Test
// namespace. A failed comparison then shows a rectangle as "1,2 30x40".
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace Test {

using Styler = std::function<void(mirel::RenderStyle&)>;

// A default-constructed Length, which the tests use as the CSS value auto.
inline constexpr mirel::Length automatic;

constexpr mirel::Length px(int value)
{
    return { value, mirel::LengthType::Fixed };
}

constexpr mirel::Length percent(int value)
{
    return { value, mirel::LengthType::Percent };
}

// The styler runs after the display is set, so it can replace Block by None or TableCell. An empty
// std::function must not be called, hence the check.
inline mirel::Ref<mirel::RenderStyle> blockStyle(const Styler& styler = {})
{
    mirel::Ref<mirel::RenderStyle> style = mirel::makeRef<mirel::RenderStyle>();
    style->setDisplay(mirel::EDisplay::Block);
    if (styler)
        styler(*style);
    return style;
}

inline void setBorder(mirel::RenderStyle& style, int width, mirel::EBorderStyle kind, const QColor& color = {})
{
    style.setBorderLeftWidth(width);
    style.setBorderRightWidth(width);
    style.setBorderTopWidth(width);
    style.setBorderBottomWidth(width);
    style.setBorderLeftStyle(kind);
    style.setBorderRightStyle(kind);
    style.setBorderTopStyle(kind);
    style.setBorderBottomStyle(kind);
    style.setBorderLeftColor(color);
    style.setBorderRightColor(color);
    style.setBorderTopColor(color);
    style.setBorderBottomColor(color);
}

// A block whose content has a given size, and which leaves its children where the test puts them.
class PlainBox : public mirel::RenderBox {
public:
    PlainBox() { setInline(false); }

    // The preferred sizes are those of the content; border and padding are added here, so 40 and
    // 120 with 10 px of padding give 50 and 130.
    void calcMinMaxWidth() override
    {
        m_minWidth = preferredMin + borderAndPaddingWidth();
        m_maxWidth = preferredMax + borderAndPaddingWidth();
        setMinMaxKnown();
    }

    // The natural height goes into m_height before calcHeight(), which starts from it when the
    // style's height is automatic. Children are not laid out.
    void layout() override
    {
        calcWidth();
        m_height = naturalHeight + borderAndPaddingHeight();
        calcHeight();
        setLayouted();
    }

    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override
    {
        // Counts each visit, even one that paints no background, so a test can tell which boxes a
        // paint pass reached.
        ++timesPrinted;
        if (const mirel::RenderStyle* own = style(); hasSpecialObjects())
            printBackground(p, own->backgroundColor(), own, { x, y, w, h }, decorationRect(tx, ty));
        printChildren(p, x, y, w, h, tx, ty);
    }

    int preferredMin = 0;
    int preferredMax = 0;
    int naturalHeight = 0;
    int timesPrinted = 0;
};

// A replaced box whose content is 100 x 50.
class PlainPicture : public mirel::RenderReplaced {
public:
    int intrinsicWidth() const override { return 100; }
    int intrinsicHeight() const override { return 50; }
    void layout() override { calcSize(); }
    void printObject(QPainter*, int, int, int, int, int, int) override {}
};

inline std::unique_ptr<PlainBox> topBox(int width, int height = 0, const Styler& styler = {})
{
    auto box = std::make_unique<PlainBox>();
    box->setStyle(blockStyle(styler));
    box->setSize(width, height);
    return box;
}

// The style is set before addChild(), which may refuse the child because of its display or its
// depth. A refused child is returned all the same, with a null parent(), and the caller has to
// detach() it; an accepted one belongs to the tree.
template<typename Renderer = PlainBox>
Renderer* append(mirel::RenderObject& parent, const Styler& styler = {})
{
    auto* child = new Renderer;
    child->setStyle(blockStyle(styler));
    parent.addChild(child);
    return child;
}

inline QRect rectOf(const mirel::RenderObject& renderer)
{
    return { renderer.xPos(), renderer.yPos(), renderer.width(), renderer.height() };
}

// What `paint` draws into an area of the document, on white.
inline QImage painted(const QRect& area, const std::function<void(QPainter*)>& paint)
{
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Moves the area's top left corner to pixel 0,0, so `paint` can use document coordinates.
    painter.translate(-area.topLeft());
    paint(&painter);
    painter.end();
    return image;
}

inline QImage painted(const QRect& area, mirel::RenderObject& top)
{
    // Brings the extents up to date before printing, so that a test can move boxes between two
    // calls.
    top.updatePaintExtent();
    return painted(area, [&](QPainter* p) { top.print(p, area.x(), area.y(), area.width(), area.height(), 0, 0); });
}

// One letter per pixel and a slash between rows: '.' white, '#' black, 'r', 'g' and 'b' the pure colours, 'd' dark red.
inline std::string sketch(const QImage& image)
{
    // Pixels must match exactly: a blended or unlisted colour becomes '?'. The keys have full
    // alpha, as pixel() reports for an RGB32 image. A column of red, white, blue and white reads
    // "r/./b/.".
    const QHash<QRgb, char> letters { { 0xffffffff, '.' }, { 0xff000000, '#' }, { 0xffff0000, 'r' },
        { 0xff00ff00, 'g' }, { 0xff0000ff, 'b' }, { QColor(Qt::red).darker(200).rgb(), 'd' } };
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0)
            text += '/';
        for (int x = 0; x < image.width(); ++x)
            text += letters.value(image.pixel(x, y), '?');
    }
    return text;
}

} // namespace Test
