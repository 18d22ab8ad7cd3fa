/*
 * Describes a widget on the debug stream by class, address, name and geometry.
 */
#include "dropin/vdebug.h"

#include <QWidget>

vdbgstream& vdbgstream::operator<<(const QWidget* widget)
{
    if (!widget)
        return *this << "[Null pointer]";

    *this << "[" << widget->metaObject()->className() << " pointer (0x"
          << QString::number(reinterpret_cast<quintptr>(widget), 16) << ")";
    if (widget->objectName().isEmpty())
        *this << " to unnamed widget, ";
    else
        *this << " to widget " << widget->objectName() << ", ";
    // A widget of 100 by 50 at 10, 20 ends in "geometry=100x50+10+20]".
    return form("geometry=%dx%d+%d+%d]", widget->width(), widget->height(), widget->x(), widget->y());
}
