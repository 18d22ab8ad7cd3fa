// The object through which page scripts call the shell without knowing its classes. The shell derives from it
// and declares slots and properties.
#pragma once

#include <QObject>
#include <QVariant>

namespace Segmal {

class BrowserInterface : public QObject {
    Q_OBJECT

public:
    explicit BrowserInterface(QObject* parent, const char* name = nullptr);

    // Calls the most derived class's own slot of exactly this signature, if the argument's type is its parameter's.
    // An invalid variant stands for no argument.
    void callMethod(const char* signature, const QVariant& argument);
};

} // namespace Segmal
