// Shows message boxes later, from the event loop, one at a time and in the order in which they were queued.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class MessageBoxQueuer : public QObject {
    Q_OBJECT

public:
    enum Type {
        QuestionYesNo = 1,
        WarningYesNo = 2,
        WarningContinueCancel = 3, // Cannot be queued.
        WarningYesNoCancel = 4, // Cannot be queued.
        Information = 5,
        Sorry = 7,
        Error = 8,
    };

    // Made on demand; it deletes itself after its last box.
    static MessageBoxQueuer* self();
    // A box whose parent is null, or is gone by its turn, is dropped.
    static void queue(QWidget* parent, int type, const QString& text, const QString& caption = {});

public Q_SLOTS:
    void dequeue();

private:
    struct Entry {
        QPointer<QWidget> parent;
        int type = 0;
        QString text;
        QString caption;
    };

    MessageBoxQueuer() = default;

    std::optional<Entry> takeNextEntry();
    static void show(const Entry& entry);

    QList<Entry> m_entries;
    bool m_showing = false;
};
