// The list box of form controls.
#pragma once

#include <QListWidget>

class VListBox : public QListWidget {
    Q_OBJECT

public:
    explicit VListBox(QWidget* parent = nullptr, const char* name = nullptr)
        : QListWidget(parent)
    {
        setObjectName(name);
    }
};
