/*
 * Drives a real part and its view: it loads text or a URL, runs the event loop until the part
 * signals that the load has ended, then lays the document out so that boxes, renderer trees and
 * pictures can be read. The shared state is m_settled, which the part's signals set and clear and
 * on which waitUntilSettled() waits. The methods that read geometry or pixels lay out again first,
 * since a test may have changed the document since the load.
 */
#include "tests/support/page.h"

#include "dropin/nuv/job.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_factory.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/textmetrics.h"
#include "tests/support/wait.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Test {

Page::Page()
{
    mirel::TextMetrics::useFixedMetrics(true);
    MirelFactory::registerLibrary();
    m_part = new MirelPart;
    const auto settle = [this] { m_settled = true; };
    QObject::connect(m_part, qOverload<>(&MirelPart::completed), settle);
    QObject::connect(m_part, qOverload<bool>(&MirelPart::completed), settle);
    QObject::connect(m_part, &MirelPart::canceled, settle);
    QObject::connect(m_part, &MirelPart::started, [this] { m_settled = false; });

    // A frame or a scroll bar would take its space from the 800 x 600 given to the view, so both
    // are reduced to nothing.
    view()->setFrameShape(QFrame::NoFrame);
    view()->verticalScrollBar()->setStyleSheet(u"QScrollBar { width: 0 }"_s);
    view()->horizontalScrollBar()->setStyleSheet(u"QScrollBar { height: 0 }"_s);
    view()->resize(800, 600);
    view()->show();
}

Page::Page(const QString& html)
    : Page()
{
    load(html);
}

Page::~Page()
{
    delete m_part;
    // Carries out the deletions that the part's end has deferred, so that they do not run in the
    // middle of a later test.
    runEventLoopTurn();
}

void Page::load(const QString& html, const QString& url)
{
    m_part->begin(VURL(url.isEmpty() ? homePath(u"index.html"_s) : url));
    // Has to come before write() and end(): if the page completes inside them, clearing the flag
    // afterwards would lose that, and the wait would run to its limit.
    m_settled = false;
    m_part->write(html);
    m_part->end();
    waitUntilSettled();
}

void Page::loadXml(const QString& xml, const QString& url)
{
    m_part->browserExtension()->setURLArgs({ false, 0, 0, u"text/xml"_s });
    load(xml, url);
}

void Page::open(const QString& url)
{
    // Unlike load(), this leaves it to the part's `started` signal to clear m_settled. Without
    // that signal the wait ends at once.
    m_part->openURL(VURL(url));
    waitUntilSettled();
}

void Page::waitUntilSettled()
{
    EXPECT_TRUE(waitUntil([this] { return m_settled; })) << "the page never completed";
    // The part may have been deleted while the event loop ran; the QPointer is null then.
    if (m_part && document())
        document()->updateLayout();
}

DOM::ElementImpl* Page::element(const char* id) const
{
    return document()->getElementById(id);
}

QRect Page::box(const char* id) const
{
    document()->updateLayout();
    const mirel::RenderObject* renderer = element(id) ? element(id)->renderer() : nullptr;
    int x = 0;
    int y = 0;
    if (!renderer || !renderer->absolutePosition(x, y))
        return {};
    return { x, y, renderer->width(), renderer->height() };
}

namespace {

// Writes a renderer before its children. A floating one at depth 1 gives two spaces, its name,
// then " float 10,20 100x30" for a box of 100 x 30 at 10,20.
void printRenderer(const mirel::RenderObject* renderer, int depth, std::string& text)
{
    text += std::string(2 * depth, ' ') + renderer->renderName();
    const std::pair<const char*, bool> flags[] = {
        { " anonymous", renderer->isAnonymousBox() },
        { " inline", renderer->isInline() },
        { " lines", renderer->childrenInline() },
        { " float", renderer->isFloating() },
        { " positioned", renderer->isPositioned() },
        { " widgets", renderer->containsWidget() },
    };
    for (const auto& [name, value] : flags) {
        if (value)
            text += name;
    }
    text += QString::asprintf(
        " %d,%d %dx%d\n", renderer->xPos(), renderer->yPos(), renderer->width(), renderer->height())
                .toStdString();
    for (const mirel::RenderObject* child = renderer->firstChild(); child; child = child->nextSibling())
        printRenderer(child, depth + 1, text);
}

} // namespace

std::string Page::renderTree() const
{
    document()->updateLayout();
    std::string text;
    if (const mirel::RenderObject* root = document()->renderer())
        printRenderer(root, 0, text);
    return text;
}

QImage Page::picture() const
{
    document()->updateLayout();
    return view()->viewport()->grab().toImage();
}

QString Page::pixel(int x, int y) const
{
    return picture().pixelColor(x, y).name();
}

void Page::click(const QPoint& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(view()->viewport(), button, modifiers, point);
}

void Page::moveMouse(const QPoint& point)
{
    QWidget* viewport = view()->viewport();
    QMouseEvent event(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &event);
}

} // namespace Test
