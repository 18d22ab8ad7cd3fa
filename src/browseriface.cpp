/*
 * Forwards history queries and steps to the view given at construction, which must outlive these
 * calls.
 */
#include "src/browseriface.h"

#include "src/view.h"

BrowserInterface::BrowserInterface(View* view, const char* name)
    : Segmal::BrowserInterface(view, name)
    , m_view(view)
{
}

uint BrowserInterface::historyLength() const
{
    return uint(m_view->historyLength());
}

void BrowserInterface::goHistory(int steps)
{
    m_view->goHistoryDelayed(steps);
}
