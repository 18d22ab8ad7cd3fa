// Helpers for tests that work through the DOM handles: small trees written as one line of text, listeners and
// filters made of lambdas, and the exception that a call throws.
//
// In the notation `p('text' b(#'comment') br)` a name is an element, with its children in parentheses.
#pragma once

#include "mirel/dom-api/document.h"
#include "mirel/dom-api/element.h"
#include "mirel/dom-api/event.h"
#include "mirel/dom-api/eventlistener.h"
#include "mirel/dom-api/nodefilter.h"
#include "mirel/dom-api/text.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace Test {

inline std::string textOf(const DOM::DOMString& text)
{
    return text.string().toStdString();
}

// Appends the nodes of the notation to `root`, and returns its last child.
inline DOM::Node appendNodes(const DOM::Node& root, std::string_view notation)
{
    const DOM::Document document = root.ownerDocument();
    DOM::Node parent = root;
    const auto take = [&notation](const char* delimiters) {
        const std::string token(notation.substr(0, notation.find_first_of(delimiters)));
        notation.remove_prefix(token.size());
        return DOM::DOMString(token.c_str());
    };
    while (!notation.empty()) {
        const char mark = notation.front();
        if (mark >= 'a' && mark <= 'z') {
            parent.appendChild(document.createElement(take("() ")));
            continue;
        }
        notation.remove_prefix(mark == '#' ? 2 : 1);
        if (mark == '(') {
            parent = parent.lastChild();
        } else if (mark == ')') {
            parent = parent.parentNode();
        } else if (mark != ' ') {
            const DOM::DOMString data = take("'");
            notation.remove_prefix(1);
            parent.appendChild(mark == '#' ? DOM::Node(document.createComment(data)) : document.createTextNode(data));
        }
    }
    return root.lastChild();
}

// A node without its children, in the notation.
inline std::string labelOf(const DOM::Node& node)
{
    if (node.isNull())
        return "null";
    if (DOM::CharacterData(node).isNull())
        return node.nodeName().string().toLower().toStdString();
    return (DOM::Comment(node).isNull() ? "'" : "#'") + textOf(node.nodeValue()) + "'";
}

// The children of a node, in the notation.
inline std::string childrenOf(const DOM::Node& parent)
{
    std::string result;
    for (DOM::Node child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        result += (result.empty() ? "" : " ") + labelOf(child);
        if (child.hasChildNodes())
            result += "(" + childrenOf(child) + ")";
    }
    return result;
}

// The first node of a subtree that has the label.
inline DOM::Node findLabel(const DOM::Node& root, std::string_view label)
{
    DOM::Node found = labelOf(root) == label ? root : DOM::Node();
    for (DOM::Node child = root.firstChild(); found.isNull() && !child.isNull(); child = child.nextSibling())
        found = findLabel(child, label);
    return found;
}

inline DOM::Ref<DOM::EventListener> makeListener(std::function<void(DOM::Event&)> function)
{
    struct Listener : DOM::EventListener {
        void handleEvent(DOM::Event& event) override { function(event); }
        std::function<void(DOM::Event&)> function;
    };
    const auto listener = DOM::makeRef<Listener>();
    listener->function = std::move(function);
    return listener;
}

inline DOM::NodeFilter makeFilter(std::function<int16_t(const DOM::Node&)> function)
{
    struct Filter : DOM::CustomNodeFilter {
        int16_t acceptNode(const DOM::Node& node) override { return function(node); }
        std::function<int16_t(const DOM::Node&)> function;
    };
    const auto filter = DOM::makeRef<Filter>();
    filter->function = std::move(function);
    return DOM::NodeFilter::createCustom(filter);
}

// "DOM 8", "Range 2", "CSS 0" or "nothing".
inline std::string thrownBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DOM::DOMException& exception) {
        return "DOM " + std::to_string(exception.code);
    } catch (const DOM::RangeException& exception) {
        return "Range " + std::to_string(exception.code);
    } catch (const DOM::CSSException& exception) {
        return "CSS " + std::to_string(exception.code);
    }
    return "nothing";
}

} // namespace Test

#define EXPECT_THROWN(call, expected) EXPECT_EQ(::Test::thrownBy([&] { call; }), expected) << #call
