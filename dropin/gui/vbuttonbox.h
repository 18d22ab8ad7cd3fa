// A row or column of push buttons.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

// Offers two ways to add a button: bare, for the caller to connect, or with its click already
// connected to a receiver, whose destruction ends the connection.
class VButtonBox : public QWidget {
public:
    explicit VButtonBox(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);

    QPushButton* addButton(const QString& text);

    template<typename Receiver, typename Slot>
    QPushButton* addButton(const QString& text, const Receiver* receiver, Slot slot, bool /*noExpand*/ = false)
    {
        QPushButton* button = addButton(text);
        connect(button, &QPushButton::clicked, receiver, slot);
        return button;
    }
};
