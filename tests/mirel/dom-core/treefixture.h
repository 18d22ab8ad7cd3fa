// A fixture for the tests of the tree: an XML document without a view, and elements that take notes.
#pragma once

#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "tests/support/environment.h"
#include "tests/support/handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Test {

using Log = std::vector<std::string>;

// A SPAN that the Tab key stops at and that notes the attributes it parses.
class Control : public DOM::ElementImpl {
public:
    explicit Control(DOM::DocumentPtr* document)
        : ElementImpl(document, DOM::TagId::Span)
    {
    }

    bool isSelectable() const override { return true; }
    QString state() override { return getAttribute(DOM::AttrId::Value).string(); }
    void parseAttribute(DOM::AttrImpl* attr) override
    {
        parsed.push_back(textOf(attr->name()) + (attr->value().isNull() ? " removed" : "=" + textOf(attr->value())));
    }

    Log parsed;
};

class Tree : public testing::Test {
protected:
    // Replaces the content of the root element.
    void build(const char* notation)
    {
        root->removeChildren();
        appendNodes(root, notation);
    }

    DOM::NodeImpl* node(const char* label) const { return findLabel(root, label).handle(); }
    DOM::ElementImpl* element(const char* label) const { return static_cast<DOM::ElementImpl*>(node(label)); }
    DOM::TextImpl* text(const char* label) const { return static_cast<DOM::TextImpl*>(node(label)); }

    // The content of the root element. Every child list must read the same forwards and backwards.
    std::string content() const
    {
        for (const DOM::NodeImpl* parent = root; parent; parent = parent->traverseNextNode()) {
            const DOM::NodeImpl* previous = nullptr;
            for (const DOM::NodeImpl* child = parent->firstChild(); child; child = child->nextSibling()) {
                EXPECT_EQ(child->parentNode(), parent);
                EXPECT_EQ(child->previousSibling(), std::exchange(previous, child));
            }
            EXPECT_EQ(parent->lastChild(), previous);
        }
        return childrenOf(root);
    }

    Control* addControl()
    {
        const auto control = DOM::makeRef<Control>(document->docPtr());
        root->appendChild(control, code);
        return control;
    }

    // Listens at the node, or at the document, before the event reaches its target.
    void listen(DOM::EventId id, std::function<void(DOM::Event&)> function, DOM::NodeImpl* at = nullptr)
    {
        (at ? at : document.get())->addEventListener(id, makeListener(std::move(function)), true);
    }

    void listenOnce(DOM::EventId id, std::function<void()> function, DOM::NodeImpl* at = nullptr)
    {
        listen(
            id,
            [function](DOM::Event&) mutable {
                if (const auto once = std::exchange(function, nullptr))
                    once();
            },
            at);
    }

    // Notes each event as its type and its target.
    void logEvents(std::initializer_list<DOM::EventId> ids)
    {
        for (const DOM::EventId id : ids)
            listen(
                id, [this](DOM::Event& event) { log.push_back(textOf(event.type()) + " " + labelOf(event.target())); });
    }

    Log takeLog() { return std::exchange(log, {}); }

    Log log;
    int code = 0;
    DOM::Ref<DOM::DocumentImpl> document = DOM::makeRef<DOM::DocumentImpl>();
    DOM::ElementImpl* root = static_cast<DOM::ElementImpl*>(appendNodes(document.get(), "root").handle());
};

} // namespace Test
