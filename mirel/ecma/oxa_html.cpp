/*
 * Gives scripts an HTML document's body, getElementById and write through a member table that
 * extends DOMDocument's, each reaching into the document's handle, which must not be null.
 */
#include "mirel/ecma/oxa_html.h"

#include "mirel/dom-core/elementimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"

namespace Oxa {

namespace {

DOM::Node body(const DOM::Document& document)
{
    return static_cast<DOM::HTMLDocumentImpl*>(document.handle())->body();
}

DOM::Node getElementById(const DOM::Document& document, const DOM::DOMString& id)
{
    return document.handle()->getElementById(id);
}

void write(const DOM::Document& document, const List& args)
{
    UString text;
    for (const OxaO& argument : args)
        text += argument.toString();
    // Converting an argument can run script that throws; then nothing is written, not even the
    // arguments before it.
    if (!hadException())
        document.handle()->write(toDOMString(text));
}

} // namespace

const Interface HTMLDocument::members("HTMLDocument", &DOMDocument::members,
    {
        property<body>("body"),
        method<getElementById>("getElementById"),
        method<write>("write"),
    });

const Interface HTMLElement::members("HTMLElement", &DOMElement::members);

} // namespace Oxa
