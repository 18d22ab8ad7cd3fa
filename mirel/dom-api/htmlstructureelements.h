// The handles of the elements that frame a document, and of those in its head.
#pragma once

#include "mirel/dom-api/htmlelement.h"
#include "mirel/dom-api/stylesheet.h"

namespace DOM {

class HTMLHtmlElementImpl;
class HTMLHeadElementImpl;
class HTMLBodyElementImpl;
class HTMLFrameSetElementImpl;
class HTMLFrameElementImpl;
class HTMLBaseElementImpl;
class HTMLLinkElementImpl;
class HTMLMetaElementImpl;
class HTMLScriptElementImpl;
class HTMLStyleElementImpl;
class HTMLTitleElementImpl;

class HTMLHtmlElement : public HTMLElementHandle<HTMLHtmlElement, HTMLHtmlElementImpl, TagId::Html> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_HTML_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLHeadElement : public HTMLElementHandle<HTMLHeadElement, HTMLHeadElementImpl, TagId::Head> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_HEAD_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLBodyElement : public HTMLElementHandle<HTMLBodyElement, HTMLBodyElementImpl, TagId::Body> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_BODY_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLFrameSetElement : public HTMLElementHandle<HTMLFrameSetElement, HTMLFrameSetElementImpl, TagId::FrameSet> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_FRAMESET_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLFrameElement : public HTMLElementHandle<HTMLFrameElement, HTMLFrameElementImpl, TagId::Frame> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_FRAME_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLBaseElement : public HTMLElementHandle<HTMLBaseElement, HTMLBaseElementImpl, TagId::Base> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_BASE_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLLinkElement : public HTMLElementHandle<HTMLLinkElement, HTMLLinkElementImpl, TagId::Link> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_LINK_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLMetaElement : public HTMLElementHandle<HTMLMetaElement, HTMLMetaElementImpl, TagId::Meta> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_META_PROPERTIES(MIREL_ACCESSORS)
};

// Setting the text runs no script.
class HTMLScriptElement : public HTMLElementHandle<HTMLScriptElement, HTMLScriptElementImpl, TagId::Script> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_SCRIPT_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLStyleElement : public HTMLElementHandle<HTMLStyleElement, HTMLStyleElementImpl, TagId::Style> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_STYLE_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLTitleElement : public HTMLElementHandle<HTMLTitleElement, HTMLTitleElementImpl, TagId::Title> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TITLE_PROPERTIES(MIREL_ACCESSORS)
};

} // namespace DOM
