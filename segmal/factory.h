// The factory that a component library offers for making its parts.
#pragma once

#include "dropin/vlibloader.h"

#include <QStringList>

class QWidget;

namespace Segmal {

class Part;

class Factory : public VLibFactory {
    Q_OBJECT

public:
    using VLibFactory::VLibFactory;

    // Null when the factory cannot make such a part.
    virtual Part* createPart(QWidget* parentWidget = nullptr, const char* widgetName = nullptr,
        QObject* parent = nullptr, const char* name = nullptr, const char* className = "Segmal::Part",
        const QStringList& args = {});

protected:
    // The parent must be a widget; it becomes the parent of both the part and its widget.
    QObject* createObject(QObject* parent, const char* name, const char* className, const QStringList& args) override;

    virtual Part* createPartObject(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name,
        const char* className, const QStringList& args);
};

} // namespace Segmal
