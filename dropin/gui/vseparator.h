// A sunken line between the parts of a dialog.
#pragma once

#include <QFrame>

class VSeparator : public QFrame {
public:
    // The shape is QFrame::HLine or QFrame::VLine.
    explicit VSeparator(Shape shape, QWidget* parent = nullptr, const char* name = nullptr)
        : QFrame(parent)
    {
        setObjectName(name);
        setFrameShape(shape);
        setFrameShadow(Sunken);
    }
};
