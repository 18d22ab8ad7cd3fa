// The handles of embedded content: images and their maps, inline frames, objects and applets.
#pragma once

#include "mirel/dom-api/htmlcollection.h"
#include "mirel/dom-api/htmlelement.h"
#include "mirel/dom-api/htmlformelements.h"

namespace DOM {

// Declared, not included: users of the handles do not pull in the implementation classes. The
// source file that calls them includes their headers.
class HTMLImageElementImpl;
class HTMLMapElementImpl;
class HTMLAreaElementImpl;
class HTMLIFrameElementImpl;
class HTMLObjectElementImpl;
class HTMLAppletElementImpl;
class HTMLParamElementImpl;

// Width, height and border are attribute text, not laid-out sizes. All its accessors are inline.
class HTMLImageElement : public HTMLElementHandle<HTMLImageElement, HTMLImageElementImpl, TagId::Img> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_IMAGE_PROPERTIES(MIREL_ACCESSORS)
};

// areas() is the one accessor that the source file has to define.
class HTMLMapElement : public HTMLElementHandle<HTMLMapElement, HTMLMapElementImpl, TagId::Map> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_MAP_PROPERTIES(MIREL_ACCESSORS)
};

// Its tabIndex is the attribute, so it reads 0 when absent.
class HTMLAreaElement : public HTMLElementHandle<HTMLAreaElement, HTMLAreaElementImpl, TagId::Area> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_AREA_PROPERTIES(MIREL_ACCESSORS)
};

// Every row is plain text, so src comes back as written in the tag.
class HTMLIFrameElement : public HTMLElementHandle<HTMLIFrameElement, HTMLIFrameElementImpl, TagId::IFrame> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_IFRAME_PROPERTIES(MIREL_ACCESSORS)
};

// form() returns an HTMLFormElement, which is why this header needs htmlformelements.h.
class HTMLObjectElement : public HTMLElementHandle<HTMLObjectElement, HTMLObjectElementImpl, TagId::Object> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_OBJECT_PROPERTIES(MIREL_ACCESSORS)
};

// Accepts APPLET alone; OBJECT has its own handle above.
class HTMLAppletElement : public HTMLElementHandle<HTMLAppletElement, HTMLAppletElementImpl, TagId::Applet> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_APPLET_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLParamElement : public HTMLElementHandle<HTMLParamElement, HTMLParamElementImpl, TagId::Param> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_PARAM_PROPERTIES(MIREL_ACCESSORS)
};

} // namespace DOM
