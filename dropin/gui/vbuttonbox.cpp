/*
 * Lines up push buttons in the order they are added; the box is their parent and so deletes them.
 */
#include "dropin/gui/vbuttonbox.h"

#include <QBoxLayout>

VButtonBox::VButtonBox(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent)
{
    auto* box = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    box->setContentsMargins({});
}

QPushButton* VButtonBox::addButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->adjustSize();
    layout()->addWidget(button);
    return button;
}
