// A shown page with forms, what it submits, and the widgets of its controls.
#pragma once

#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmlselectelementimpl.h"
#include "mirel/html/htmltextareaelementimpl.h"
#include "mirel/rendering/renderwidget.h"
#include "tests/support/handles.h"
#include "tests/support/host.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QTest>

#include <gtest/gtest.h>

// Tests name a control by its id and go from there to its element or its widget, while what the
// page sends gathers in host until takeQueries() or the test reads it.
class FormPage : public Test::Page {
public:
    explicit FormPage(const QString& html)
        : host(part())
    {
        load(html, "http://host/page");
    }

    DOM::HTMLFormElementImpl* form(const char* id = "f") const { return as<DOM::HTMLFormElementImpl>(id); }
    DOM::HTMLInputElementImpl* input(const char* id) const { return as<DOM::HTMLInputElementImpl>(id); }
    DOM::HTMLSelectElementImpl* select(const char* id) const { return as<DOM::HTMLSelectElementImpl>(id); }
    DOM::HTMLTextAreaElementImpl* textArea(const char* id) const { return as<DOM::HTMLTextAreaElementImpl>(id); }

    template<typename Widget = QWidget>
    Widget* widget(const char* id) const
    {
        // Layout comes first, so that the renderer matches the present style and tree. The element
        // must have a renderer, since widget() is called on it unchecked; a widget of another
        // class than asked for gives null.
        document()->updateLayout();
        return dynamic_cast<Widget*>(static_cast<mirel::RenderWidget*>(element(id)->renderer())->widget());
    }

    void clickWidget(const char* id) const { QTest::mouseClick(widget(id), Qt::LeftButton, {}, { 6, 6 }); }

    void listen(const char* id, DOM::EventId event, std::function<void(DOM::Event&)> handler) const
    {
        element(id)->addEventListener(event, Test::makeListener(std::move(handler)), false);
    }

    void remove(const char* id) const
    {
        int ignored = 0;
        element(id)->parentNode()->removeChild(element(id), ignored);
    }

    // The queries sent since the last call.
    QString takeQueries()
    {
        // Requests may go out only in the event loop, so one turn runs before the list is read and
        // emptied. No request gives an empty string, two are joined by a space.
        Test::runEventLoopTurn();
        QStringList queries;
        for (const Test::Host::Request& request : std::exchange(host.requests, {}))
            queries << request.url.query();
        return queries.join(u' ');
    }

    // Shows a page as Back would, with the present page's saved state.
    void returnTo(const QString& html)
    {
        // The state is read before begin() puts a new document in place, and handed over before
        // write() parses the controls that take it up.
        const QStringList state = document()->state();
        part()->begin(VURL("http://host/page"));
        document()->setRestoreState(state);
        part()->write(html);
        part()->end();
        waitUntilSettled();
    }

    Test::Host host;

private:
    template<typename Element>
    Element* as(const char* id) const
    {
        // An id that is gone, or that belongs to another kind of element, gives null.
        return dynamic_cast<Element*>(element(id));
    }
};
