// Construction, scroll bars, layout, painting and form completions.

#include "mirel/mirel_view_p.h"

#include "dropin/gui/vapplication.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/mirel_events.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/rendering/renderhtml.h"
#include "mirel/rendering/renderroot.h"

#include <QPainter>
#include <QResizeEvent>

#include <utility>

namespace {

DOM::ElementImpl* bodyOf(const MirelPart* part)
{
    return part && part->docImpl() ? part->docImpl()->body() : nullptr;
}

mirel::RenderObject* frameSetRenderer(const MirelPart* part)
{
    const DOM::ElementImpl* body = bodyOf(part);
    return body && body->hasTag(DOM::TagId::FrameSet) ? body->renderer() : nullptr;
}

} // namespace

MirelView::MirelView(MirelPart* part, QWidget* parent, const char* name)
    : ScrollView(parent)
    , m_part(part)
    , m_offstage(new QWidget(this))
    , d(std::make_unique<MirelViewPrivate>())
{
    m_offstage->hide();
    setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setFocusPolicy(Qt::WheelFocus);
    viewport()->setFocusProxy(this);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);

    d->m_layoutTimer.setSingleShot(true);
    connect(&d->m_layoutTimer, &QTimer::timeout, this, &MirelView::runPendingLayout);
    if (const VApplication* application = VApplication::self())
        connect(application, &VApplication::vdisplayPaletteChanged, this, &MirelView::slotPaletteChanged);
}

MirelView::~MirelView()
{
    setClosing();
    const MirelPart::BusyScope busy(m_part);
    if (DOM::DocumentImpl* shown = document())
        shown->detach();
    if (m_part)
        m_part->forgetView();
}

DOM::DocumentImpl* MirelView::document() const
{
    return m_part ? m_part->xmlDocImpl() : nullptr;
}

mirel::RenderRoot* MirelView::renderRoot() const
{
    return document() ? document()->renderRoot() : nullptr;
}

MirelView* MirelView::parentView() const
{
    return m_part && m_part->parentPart() ? m_part->parentPart()->view() : nullptr;
}

void MirelView::clear()
{
    d->m_page = {};
    d->m_layoutTimer.stop();
    mirel::RenderObject::forgetMarks();
    setStaticBackground(false);
    viewport()->update();
    emit cleared();

    d->m_page.arriving = true;
    applyScrollBarModes();
    resizeContents(visibleWidth(), visibleHeight());
    // The empty page needs no horizontal bar. Dropping it at once spares a paint of the viewport and the bars as
    // they were.
    placeScrollBars();
}

void MirelView::holdPicture()
{
    d->m_page.pictureHeld = true;
}

void MirelView::releasePicture()
{
    if (std::exchange(d->m_page.pictureHeld, false))
        viewport()->update();
}

// While the picture is held the backing store keeps the pixels that it has, and the whole viewport is painted when
// the hold ends. It keeps them too while a queued layout is still to place a change, which then repaints: painted
// before, the new boxes would show unplaced and without their widgets, and on a page that changes itself again at
// once, as a timer of 0 ms does, the widgets would never be seen.
void MirelView::paintEvent(QPaintEvent* event)
{
    if (d->m_page.pictureHeld)
        return;
    if (d->m_layoutTimer.isActive() && renderRoot() && !renderRoot()->layouted()) {
        d->m_paintWaitsForLayout = true;
        return;
    }
    ScrollView::paintEvent(event);
}

void MirelView::restoreScrollBar()
{
    // The height of the finished page decides about the bar.
    const QPointer self(this);
    runPendingLayout();
    if (self)
        setVScrollBarMode(d->m_page.verticalMode);
}

void MirelView::setVScrollBarMode(Qt::ScrollBarPolicy mode)
{
    d->m_page.verticalMode = mode;
    d->m_page.arriving = false;
    applyScrollBarModes();
}

void MirelView::setHScrollBarMode(Qt::ScrollBarPolicy mode)
{
    d->m_page.horizontalMode = mode;
    applyScrollBarModes();
}

// A bar that comes or goes resizes the viewport, and that lays the document out.
void MirelView::applyScrollBarModes()
{
    const auto policyFor = [this](Qt::ScrollBarPolicy mode, bool held) {
        if (frameSetRenderer(m_part))
            return Qt::ScrollBarAlwaysOff;
        return mode == Qt::ScrollBarAsNeeded && held ? Qt::ScrollBarAlwaysOn : mode;
    };
    const MirelViewPrivate::PageState& page = d->m_page;
    const auto horizontal = policyFor(page.horizontalMode, page.heldBars.testFlag(Qt::Horizontal));
    const auto vertical = policyFor(page.verticalMode, page.arriving || page.heldBars.testFlag(Qt::Vertical));
    if (horizontal == horizontalScrollBarPolicy() && vertical == verticalScrollBarPolicy())
        return;
    setScrollBarsDue();
    setHorizontalScrollBarPolicy(horizontal);
    setVerticalScrollBarPolicy(vertical);
    // Out of sight, Qt leaves the bars as they were until the view is laid out again, which showing it does not do.
    if (!isVisible())
        placeScrollBars();
    // Qt keeps the bars that the ranges ask for; contents that fit without a bar that was on may need neither.
    resizeContents(contentsWidth(), contentsHeight());
}

void MirelView::scheduleLayout()
{
    if (!d->m_layoutTimer.isActive())
        d->m_layoutTimer.start(0);
}

bool MirelView::isLayoutPending() const
{
    return d->m_layoutTimer.isActive() || (renderRoot() && !renderRoot()->layouted());
}

void MirelView::layout()
{
    if (d->m_inLayout) {
        // The viewport has changed under a running layout, which will not see marks made now.
        QTimer::singleShot(0, this, &MirelView::layout);
        return;
    }
    if (mirel::RenderObject* frameSet = frameSetRenderer(m_part))
        frameSet->setLayouted(false);
    if (mirel::RenderRoot* root = renderRoot())
        root->setLayouted(false);
    runPendingLayout();
}

void MirelView::runPendingLayout()
{
    if (d->m_inLayout)
        return;
    const QPointer self(this);
    const MirelPart::BusyScope busy(m_part);
    d->m_layoutTimer.stop();
    mirel::RenderObject::forgetMarks();
    if (frameSetRenderer(m_part))
        applyScrollBarModes();
    m_frameSize = viewport()->size();
    if (!document())
        return;

    d->m_inLayout = true;
    document()->updateLayout();
    if (!self)
        return;
    d->m_inLayout = false;
    // The layout repaints the page, and this the rest of what was left to it.
    if (std::exchange(d->m_paintWaitsForLayout, false))
        viewport()->update();
}

// The layout of the page around a frame can end the frame, and this view with it.
void MirelView::layoutForMeasure()
{
    const QPointer self(this);
    // The page around a frame sets the size of the frame's view.
    if (MirelView* outer = parentView())
        outer->layoutForMeasure();
    if (const DOM::Ref shown = self ? document() : nullptr)
        shown->updateLayout();
    if (!self || !document() || d->m_inLayout || viewport()->testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    if (scrollBarsDue())
        placeScrollBars();
    if (self && viewport()->size() != m_frameSize)
        layout();
}

// The event is the viewport's, so it also comes when a scroll bar appears or goes.
void MirelView::resizeEvent(QResizeEvent* event)
{
    ScrollView::resizeEvent(event);
    const QPointer self(this);
    layout();
    if (!self)
        return;

    if (std::exchange(d->m_outerSize, size()) == size()) {
        holdFlickeringBars(event->oldSize());
    } else if (std::exchange(d->m_page.heldBars, {})) {
        QTimer::singleShot(0, this, &MirelView::applyScrollBarModes);
    }
}

// A page that shrinks with the view can need a bar just as long as there is none. That bar stays.
void MirelView::holdFlickeringBars(const QSize& oldSize)
{
    const bool vertical = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && visibleWidth() < oldSize.width()
        && contentsHeight() <= visibleHeight();
    const bool horizontal = horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && visibleHeight() < oldSize.height()
        && contentsWidth() <= visibleWidth();
    if (!renderRoot() || (!vertical && !horizontal))
        return;
    if (vertical)
        d->m_page.heldBars |= Qt::Vertical;
    if (horizontal)
        d->m_page.heldBars |= Qt::Horizontal;
    applyScrollBarModes();
}

void MirelView::useSlowRepaints()
{
    if (hasStaticBackground())
        return;
    setStaticBackground(true);
}

void MirelView::prepareContents()
{
    const MirelPart::BusyScope busy(m_part);
    if (document())
        document()->updateLayout();
}

// The body's direction decides where the page begins, as it does for the lines of the page.
bool MirelView::contentsStartAtRight() const
{
    const DOM::DocumentImpl* shown = document();
    const DOM::ElementImpl* body = bodyOf(m_part);
    const DOM::ElementImpl* start = body ? body : shown ? shown->documentElement() : nullptr;
    const mirel::RenderObject* box = start ? start->renderer() : nullptr;
    return box && box->style() && box->style()->direction() == mirel::EDirection::Rtl;
}

void MirelView::drawContents(QPainter* painter, int x, int y, int width, int height)
{
    mirel::RenderRoot* root = renderRoot();
    // Most pages paint their canvas over all of it, and a fill costs as much as the rest of a simple page.
    const auto* canvas = root && root->firstChild() && root->firstChild()->isHtml()
        ? static_cast<const mirel::RenderHtml*>(root->firstChild())
        : nullptr;
    if (!canvas || !canvas->coversCanvas({ x, y, width, height }))
        painter->fillRect(x, y, width, height, palette().brush(QPalette::Active, QPalette::Base));
    if (!root)
        return;
    painter->save();
    root->print(painter, x, y, width, height, 0, 0);
    painter->restore();

    mirel::DrawContentsEvent event(painter, x, y, width, height);
    QCoreApplication::sendEvent(m_part, &event);
}

void MirelView::slotPaletteChanged()
{
    if (!renderRoot() || !document()->isHTMLDocument())
        return;
    const MirelPart::BusyScope busy(m_part);
    renderRoot()->style()->resetPalette();
    if (const DOM::Ref body = bodyOf(m_part)) {
        body->setChanged(true);
        body->applyChanges(true, true);
    }
}

QStringList MirelView::formCompletionItems(const QString& name) const
{
    if (!m_part || !m_part->settings()->isFormCompletionEnabled())
        return {};
    d->m_formCompletions = mirel::FormCompletions::shared();
    return d->m_formCompletions->items(name);
}

void MirelView::addFormCompletionItem(const QString& name, const QString& value)
{
    if (!m_part || !m_part->settings()->isFormCompletionEnabled())
        return;
    d->m_formCompletions = mirel::FormCompletions::shared();
    d->m_formCompletions->add(name, value, m_part->settings()->maxFormCompletionItems());
}
