// A view's history as the scripts of its pages reach it, by name.
#pragma once

#include "dropin/segmal/browserinterface.h"

class View;

class BrowserInterface : public Segmal::BrowserInterface {
    Q_OBJECT
    Q_PROPERTY(uint historyLength READ historyLength)

public:
    BrowserInterface(View* view, const char* name);

    uint historyLength() const;

public slots:
    void goHistory(int steps);

private:
    View* m_view;
};
