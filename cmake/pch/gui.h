// Precompiled for the libraries that use widgets.
#pragma once

#include "core.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
