// The document on other devices: scaled into a rectangle, and in pages on a printer.

#include "mirel/mirel_view_p.h"

#include "dropin/nuv/vrun.h"
#include "mirel/childframe.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/length.h"
#include "mirel/rendering/renderformelement.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/textmetrics.h"

#include <QGuiApplication>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int pageOverlap = 30; // Rows that a page repeats from the one before.
constexpr int printFontSizes[] = { 6, 7, 8, 10, 12, 14, 18, 24, 28, 34, 40, 48, 56, 68, 82 };

mirel::RenderFormElement* controlOf(const DOM::ElementImpl* element)
{
    mirel::RenderObject* box = element ? element->renderer() : nullptr;
    return box && box->isFormElement() ? static_cast<mirel::RenderFormElement*>(box) : nullptr;
}

// Styles and lays out a part's document for a printer, for the length of a scope. Restyling can run scripts.
class PrintStyling {
public:
    PrintStyling(MirelPart* part, QPainter& painter, std::vector<DOM::Ref<mirel::ChildFrame>> frames)
        : m_part(part)
        , m_busy(part)
        , m_document(part->xmlDocImpl())
        , m_screenFontSizes(part->fontSizes())
        , m_frames(std::move(frames))
    {
        // The sheets for print may hide the control that the user is typing into, and its widget goes with its box.
        if (const mirel::RenderFormElement* control = controlOf(m_document->focusNode());
            control && control->hasKeyboard())
            m_typing = { m_document->focusNode(), control->caret(), control->anchor() };
        // A field in a frame keeps its widget, but the frame's view may be hidden meanwhile and lose the keyboard.
        if (QWidget* keyboard = part->view() ? part->view()->window()->focusWidget() : nullptr;
            keyboard && part->view()->isAncestorOf(keyboard))
            m_keyboard = keyboard;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        mirel::setPrintPainter(&painter);
        m_document->setPaintDevice(painter.device());
        root()->setPrintingMode(true);
        root()->setWidth(painter.device()->width());
        part->setFontSizes({ std::begin(printFontSizes), std::end(printFontSizes) });
        keepFramePages();
        m_document->applyChanges(true, true);
        if (root())
            root()->updateSize();
        m_document->updateLayout();
    }

    ~PrintStyling()
    {
        if (root())
            root()->setPrintingMode(false);
        mirel::setPrintPainter(nullptr);
        m_document->setPaintDevice(m_document->view());
        if (m_part)
            m_part->setFontSizes(m_screenFontSizes);
        keepFramePages();
        m_document->applyChanges(true, true);
        for (mirel::ChildFrame* frame : m_keptFrames)
            frame->m_preloaded = false;
        if (m_typing && m_typing->control == m_document->focusNode()) {
            if (const DOM::Ref<mirel::RenderFormElement> control = controlOf(m_typing->control.get());
                control && !control->hasKeyboard()) {
                control->focus();
                if (m_typing->caret >= 0)
                    control->setCaret(m_typing->caret, m_typing->anchor);
            }
        } else if (m_keyboard && m_keyboard->window()->focusWidget() != m_keyboard) {
            m_keyboard->setFocus();
        }
        QGuiApplication::restoreOverrideCursor();
    }

    Q_DISABLE_COPY_MOVE(PrintStyling)

    mirel::RenderRoot* root() const { return m_document->renderRoot(); }

private:
    // The sheets for print may hide a frame or an object, and the sheets for the screen give it a new box. A part
    // goes with the box that showed it, as when a script restyles the page, but printing changes nothing on the page:
    // the new box shows the page that the frame holds, which may be one that the user went to in it, or the one on its
    // way.
    void keepFramePages()
    {
        for (const DOM::Ref<mirel::ChildFrame>& frame : m_frames) {
            if ((frame->m_part || frame->m_run) && !frame->m_preloaded) {
                frame->m_preloaded = true;
                m_keptFrames.push_back(frame);
            }
        }
    }

    QPointer<MirelPart> m_part;
    MirelPart::BusyScope m_busy;
    DOM::Ref<DOM::DocumentImpl> m_document;
    QList<int> m_screenFontSizes;
    std::vector<DOM::Ref<mirel::ChildFrame>> m_frames;
    std::vector<DOM::Ref<mirel::ChildFrame>> m_keptFrames;
    struct Typing {
        DOM::Ref<DOM::ElementImpl> control; // The focused one.
        int caret;
        int anchor;
    };
    std::optional<Typing> m_typing;
    QPointer<QWidget> m_keyboard;
};

bool runsRightToLeft(const mirel::RenderObject* box)
{
    return box && box->style() && box->style()->direction() == mirel::EDirection::Rtl;
}

// Whether a box paints something of its own across its whole width. A plain block paints only its lines and its
// children, which are measured themselves, so that a block shifted left by a negative margin or an offset does not
// count what it leaves empty.
bool paintsItsWidth(const mirel::RenderObject* box)
{
    return box->isReplaced() || box->isTable() || !box->isFlow() || box->hasSpecialObjects();
}

// How far what is set right to left runs past the paper's left edge: the paper may be narrower than the widest lines,
// tables and blocks of a right-to-left page or block, which are set against its right edge. Whatever a left-to-right
// block places there stays where it is, and so do boxes placed absolutely or fixed, as on the screen.
int leftOverflow(const mirel::RenderRoot& root)
{
    int left = 0;
    const auto visit = [&left](const auto& self, const mirel::RenderObject* box) -> void {
        int x = 0;
        int y = 0;
        if (box->isText()) {
            const auto* text = static_cast<const mirel::RenderText*>(box);
            const mirel::RenderObject* block = text->containingBlock();
            if (runsRightToLeft(block) && !text->slaves().empty()) {
                block->absolutePosition(x, y);
                left = std::min(left, mirel::saturate(int64_t { x } + text->minXPos()));
            }
            return;
        }
        if (!box->isInlineContent() && runsRightToLeft(box->parent()) && paintsItsWidth(box)) {
            box->absolutePosition(x, y);
            left = std::min(left, x);
        }
        for (const mirel::RenderObject* child = box->firstChild(); child; child = child->nextSibling()) {
            if (!child->isPositioned())
                self(self, child);
        }
    };
    for (const mirel::RenderObject* child = root.firstChild(); child; child = child->nextSibling())
        visit(visit, child);
    return -left;
}

void printPages(mirel::RenderRoot& root, QPrinter& printer, QPainter& painter)
{
    QSize page(printer.width(), printer.height());
    if (page.isEmpty())
        return;
    int overlap = pageOverlap;
    painter.setClipRect(QRect({}, page));
    const int left = leftOverflow(root);
    const int width = mirel::saturate(int64_t { root.docWidth() } + left);
    if (width > page.width()) {
        const double scale = double(page.width()) / width;
        painter.scale(scale, scale);
        page = { width, int(page.height() / scale) };
        overlap = int(overlap / scale);
    }
    if (left > 0)
        painter.translate(left, 0);

    // The pages that the user picked in the printer's dialog, counted from 1; the others are laid out but not printed.
    const QPageRanges picked = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    // On a sheet of few rows the overlap would take most of each sheet, and the document would take thousands.
    const int advance = page.height() - std::min(overlap, page.height() / 2);
    bool printed = false;
    for (int top = 0, number = 1;; top += advance, ++number) {
        if (picked.isEmpty() || picked.contains(number)) {
            if (std::exchange(printed, true) && !printer.newPage())
                return;
            painter.save();
            painter.translate(0, -top);
            root.print(&painter, -left, top, page.width(), page.height(), 0, 0);
            painter.restore();
        }
        if (top + page.height() >= root.docHeight() || (!picked.isEmpty() && number >= picked.lastPage()))
            return;
    }
}

} // namespace

void MirelView::paint(QPainter* painter, const QRect& rect, int yOffset, bool* more)
{
    if (more)
        *more = false;
    const QPointer self(this);
    runPendingLayout();
    mirel::RenderRoot* root = self ? renderRoot() : nullptr;
    if (!root || rect.isEmpty())
        return;

    root->setPrintingMode(true);
    root->setWidth(rect.width());
    const double scale = double(rect.width()) / root->docWidth();
    const int height = int(rect.height() / scale);
    painter->save();
    painter->setClipRect(rect);
    painter->translate(rect.topLeft());
    painter->scale(scale, scale);
    painter->translate(0, -yOffset);
    root->print(painter, 0, yOffset, root->docWidth(), height, 0, 0);
    painter->restore();
    if (more)
        *more = yOffset + height < root->docHeight();
    root->setPrintingMode(false);
}

void MirelView::print()
{
    if (!renderRoot())
        return;
    const QPointer self(this);
    const MirelPart::BusyScope busy(m_part);
    QPrinter printer(QPrinter::ScreenResolution);
    const QPointer dialog = new QPrintDialog(&printer, this); // It dies with the view, which may go meanwhile.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    if (accepted && self)
        print(printer);
}

void MirelView::print(QPrinter& printer)
{
    if (!renderRoot())
        return;
    printer.setFullPage(false);
    printer.setCreator(u"VYL 2.1 HTML Library"_s);
    if (!document()->URL().isEmpty())
        printer.setDocName(VURL(document()->URL().string()).prettyURL());
    QPainter painter;
    if (!painter.begin(&printer))
        return;

    const PrintStyling styling(m_part, painter, m_part->allChildren());
    if (mirel::RenderRoot* root = styling.root())
        printPages(*root, printer, painter);
}
