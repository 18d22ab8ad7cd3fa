// The combo box of form controls.
#pragma once

#include <QComboBox>

class VComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit VComboBox(bool readWrite, QWidget* parent = nullptr, const char* name = nullptr)
        : QComboBox(parent)
    {
        setObjectName(name);
        setEditable(readWrite);
    }
};
