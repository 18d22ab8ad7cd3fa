/*
 * Each call of queue() appends an entry and posts a zero timer, so a box opens from the event loop
 * and not inside the caller. dequeue() shows one entry, then either starts a timer for the next or
 * deletes the queuer. The answers to the boxes are not kept.
 */
#include "dropin/gui/messageboxqueuer.h"

#include "dropin/gui/vmessagebox.h"

#include <QTimer>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds pauseBetweenBoxes(20);

// Becomes null when the queuer deletes itself, so the next self() makes a new one.
QPointer<MessageBoxQueuer> instance;

} // namespace

MessageBoxQueuer* MessageBoxQueuer::self()
{
    if (!instance)
        instance = new MessageBoxQueuer;
    return instance;
}

void MessageBoxQueuer::queue(QWidget* parent, int type, const QString& text, const QString& caption)
{
    self()->m_entries.append({ parent, type, text, caption });
    QTimer::singleShot(0, self(), &MessageBoxQueuer::dequeue);
}

void MessageBoxQueuer::dequeue()
{
    // An open box runs an event loop of its own, in which further timers arrive. Returning here
    // keeps a second box from opening and the queuer from being deleted under show().
    if (m_showing)
        return;
    if (const std::optional<Entry> entry = takeNextEntry()) {
        m_showing = true;
        show(*entry);
        m_showing = false;
    }
    // No member may be touched after the deletion. Timers still pending for this object go with
    // it.
    if (m_entries.isEmpty())
        delete this;
    else
        QTimer::singleShot(pauseBetweenBoxes, this, &MessageBoxQueuer::dequeue);
}

std::optional<MessageBoxQueuer::Entry> MessageBoxQueuer::takeNextEntry()
{
    while (!m_entries.isEmpty()) {
        Entry entry = m_entries.takeFirst();
        if (entry.parent)
            return entry;
    }
    return std::nullopt;
}

void MessageBoxQueuer::show(const Entry& entry)
{
    switch (entry.type) {
    case QuestionYesNo:
    case WarningYesNo:
        VMessageBox::questionYesNo(entry.parent, entry.text, entry.caption);
        break;
    case WarningContinueCancel:
    case WarningYesNoCancel:
        qDebug("dequeue: WarningContinueCancel/WarningYesNoCancel not supported!");
        break;
    case Information:
    case Sorry:
    case Error:
        VMessageBox::information(entry.parent, entry.text, entry.caption);
        break;
    default:
        break;
    }
}
