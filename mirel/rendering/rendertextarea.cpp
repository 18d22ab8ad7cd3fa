#include "mirel/rendering/rendertextarea.h"

#include "mirel/html/htmltextareaelementimpl.h"
#include "mirel/rendering/controlwidgets.h"
#include "mirel/rendering/textmetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <utility>

using DOM::HTMLTextAreaElementImpl;
using Wrap = HTMLTextAreaElementImpl::Wrap;

namespace mirel {

namespace {

// The toolkit breaks a line inside a word only after measuring the rest of the word, so that a word many lines long
// costs the square of its length. A text made mostly of such words is broken anywhere, which is where their lines
// break anyway: only its short words may then be cut at the end of a line.
constexpr qsizetype maxMeanWordLength = 256;

QTextOption::WrapMode wrapModeFor(const QString& text)
{
    // The mean, over the characters, of the length of the word that each one stands in.
    qint64 sumOfSquares = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype next = breaks.toNextBoundary();
        const qsizetype end = next > start ? next : text.size();
        sumOfSquares += qint64(end - start) * (end - start);
        start = end;
    }
    return sumOfSquares > maxMeanWordLength * text.size() ? QTextOption::WrapAnywhere
                                                          : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// Breaks a paragraph into lines of the given width at its line-break opportunities, the way the editor does when it
// may break only between words, but in time linear in the paragraph's length. Only a word wider than a line is cut,
// and it begins a line of its own.
QStringList breakAtWords(const QString& paragraph, const QFont& font, qreal width)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString line;
    qreal lineWidth = 0;
    const auto endLine = [&] {
        lines << std::exchange(line, QString());
        lineWidth = 0;
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype start = 0; start < paragraph.size();) {
        const qsizetype next = breaks.toNextBoundary();
        const qsizetype end = next > start ? next : paragraph.size();
        const QString word = paragraph.mid(start, end - start);
        start = end;
        qsizetype inkLength = word.size(); // The trailing white space may hang past the line's end.
        while (inkLength > 0 && word.at(inkLength - 1).isSpace())
            --inkLength;
        const qreal inkWidth = metrics.horizontalAdvance(word.left(inkLength));
        if (!line.isEmpty() && lineWidth + inkWidth > width)
            endLine();
        if (inkWidth <= width || inkLength == 0) {
            line += word;
            lineWidth += metrics.horizontalAdvance(word);
            continue;
        }
        QTextLayout layout(word, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
            piece.setLineWidth(width);
            if (!line.isEmpty())
                endLine();
            line = word.mid(piece.textStart(), piece.textLength());
            lineWidth = piece.naturalTextWidth();
        }
        layout.endLayout();
    }
    lines << line;
    return lines;
}

} // namespace

RenderTextArea::RenderTextArea(HTMLTextAreaElementImpl* element)
    : RenderFormElement(element)
{
    setQWidget(new TextAreaWidget(element->wrap() != Wrap::Off, offstage()));
    watch(editor());
    connect(editor(), &QPlainTextEdit::textChanged, this, &RenderTextArea::slotTextChanged);
    // Before the editor lays out what the user has pasted.
    connect(editor()->document(), &QTextDocument::contentsChange, this, &RenderTextArea::slotContentsChange);
}

HTMLTextAreaElementImpl* RenderTextArea::textArea() const
{
    return static_cast<HTMLTextAreaElementImpl*>(element());
}

QPlainTextEdit* RenderTextArea::editor() const
{
    return static_cast<QPlainTextEdit*>(widget());
}

void RenderTextArea::slotTextChanged()
{
    if (textArea() && !m_valueChanged)
        textArea()->setEdited();
}

void RenderTextArea::slotContentsChange(int, int removed, int added)
{
    if (m_settingText || std::max(removed, added) < maxMeanWordLength)
        return; // Too little to change the mean length of the words.
    if (const QTextOption::WrapMode mode = wrapModeFor(editor()->document()->toRawText());
        mode != editor()->wordWrapMode())
        editor()->setWordWrapMode(mode);
}

void RenderTextArea::setValueChanged()
{
    if (!std::exchange(m_valueChanged, true))
        updateSize();
}

void RenderTextArea::updateWidget()
{
    if (editor()->isReadOnly() != textArea()->readOnly())
        editor()->setReadOnly(textArea()->readOnly());
    if (!std::exchange(m_valueChanged, false))
        return;

    const QSignalBlocker blocker(editor());
    const int position = editor()->textCursor().position();
    const QString text = textArea()->unwrappedValue();
    ++s_textsSet;
    // The editor lays a paragraph out as soon as it is set.
    if (const QTextOption::WrapMode mode = wrapModeFor(text); mode != editor()->wordWrapMode()) {
        editor()->clear(); // Or the old text would be laid out again in the new mode.
        editor()->setWordWrapMode(mode);
    }
    const QScopedValueRollback settingText(m_settingText, true);
    editor()->setPlainText(text);
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(std::min(position, editor()->document()->characterCount() - 1));
    editor()->setTextCursor(cursor);
}

QSize RenderTextArea::naturalSize() const
{
    const QFontMetrics metrics = fontMetrics(editor()->font());
    const int frame = editor()->frameWidth();
    const bool wraps = editor()->lineWrapMode() != QPlainTextEdit::NoWrap;
    const int64_t width = int64_t(std::max(textArea()->cols(), 1)) * metrics.horizontalAdvance(u'x') + 5 * frame
        + editor()->verticalScrollBar()->sizeHint().width();
    const int64_t height = int64_t(std::max(textArea()->rows(), 1)) * metrics.height() + 3 * frame
        + (wraps ? 0 : editor()->horizontalScrollBar()->sizeHint().height());
    return { saturate(width), saturate(height) };
}

void RenderTextArea::select()
{
    if (!editor())
        return;
    updateWidget();
    editor()->selectAll();
}

int RenderTextArea::caret() const
{
    return editor() ? editor()->textCursor().position() : -1;
}

int RenderTextArea::anchor() const
{
    return editor() ? editor()->textCursor().anchor() : -1;
}

void RenderTextArea::setCaret(int position, int anchor)
{
    if (!editor())
        return;
    updateWidget();
    const int last = editor()->document()->characterCount() - 1;
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(std::clamp(anchor, 0, last));
    cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    editor()->setTextCursor(cursor);
}

QString RenderTextArea::shownText()
{
    updateWidget();
    if (!hasLines())
        return unwrappedText();
    // An editor that has never been shown is told its width, and its text's, only as it is shown.
    for (QWidget* widget : { static_cast<QWidget*>(editor()), editor()->viewport() }) {
        if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent resize(widget->size(), QSize());
            QCoreApplication::sendEvent(widget, &resize);
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
    }
    return text();
}

bool RenderTextArea::hasLines() const
{
    return editor() && editor()->testAttribute(Qt::WA_Resized);
}

// Unlike toPlainText(), this keeps no-break spaces.
QString RenderTextArea::unwrappedText() const
{
    QString text = editor() ? editor()->document()->toRawText() : QString();
    return text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

QString RenderTextArea::text() const
{
    if (!editor() || textArea()->wrap() != Wrap::Hard)
        return unwrappedText();
    // The one empty line of a text area left empty is not sent as a line break.
    if (editor()->document()->isEmpty())
        return QString();

    // Every line the user saw ends with a line break, the last one too.
    QStringList lines;
    const QTextDocument* document = editor()->document();
    // A text of long words is shown broken anywhere, but its short words are sent whole.
    const bool breaksAnywhere = editor()->wordWrapMode() == QTextOption::WrapAnywhere;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // Lays out a block that has never been in view.
        const QString paragraph = block.text();
        if (breaksAnywhere && block.layout()->lineCount() > 0) {
            const qreal width = block.layout()->lineAt(0).width();
            for (const QString& part : paragraph.split(QChar::LineSeparator))
                lines << breakAtWords(part, editor()->font(), width);
            continue;
        }
        for (int index = 0; index < block.layout()->lineCount(); ++index) {
            const QTextLine line = block.layout()->lineAt(index);
            lines << paragraph.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace mirel
