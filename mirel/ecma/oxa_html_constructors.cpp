// The Option and Image constructors, and the object with which scripts preload a picture.
#include "mirel/ecma/oxa_html.h"

#include "mirel/dom-api/htmlformelements.h"
#include "mirel/dom-api/text.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/docloader.h"
#include "mirel/mirel_part.h"

#include <utility>

namespace Oxa {

namespace {

using DOM::DOMString;

// Takes the text, the value, and whether the option is selected by default and now.
class OptionConstructor final : public DOMConstructor {
public:
    explicit OptionConstructor(const DOM::Document& document)
        : m_document(document)
    {
    }

private:
    Object tryConstruct(const List& args) override;

    DOM::Document m_document;
};

// A call with "Red", "r", true and false gives an option with the text Red and the value r that is
// selected by default but not now. Arguments left out leave the element as it was created.
Object OptionConstructor::tryConstruct(const List& args)
{
    if (!partShowing(m_document))
        return Error::create(TypeError, "The page is no longer shown");
    const DOM::HTMLOptionElement option = m_document.createElement("OPTION");
    if (args.size() > 0)
        option.appendChild(m_document.createTextNode(fromScript<DOMString>(args[0])));
    // Converting the text can run script that throws, and then the value is not converted as well.
    if (args.size() > 1 && !hadException())
        option.setValue(fromScript<DOMString>(args[1]));
    if (args.size() > 2)
        option.setDefaultSelected(args[2].toBoolean());
    if (args.size() > 3)
        option.setSelected(args[3].toBoolean());
    return Object(getDOMNode(option).imp());
}

// As a client of its picture it keeps that in the cache. It is no element, and raises no events.
class Image final : public DOMObject, private mirel::CachedObjectClient {
public:
    explicit Image(const DOM::Document& document)
        : m_document(document)
    {
    }
    // The picture holds this object as a client, so the reference must be given back before the
    // object goes.
    ~Image() override { releasePicture(); }

    static const Interface members;
    const Interface& interface() const override { return members; }

    DOMString src() const { return m_src; }
    void setSrc(const DOMString& url);
    // Also true while there is no picture: before src is first set, or when the loader returned
    // none.
    bool complete() const { return !m_picture || m_picture->isLoaded(); }

private:
    void releasePicture()
    {
        // The member is cleared before the deref, so the reference is given back once, however
        // often this is called.
        if (m_picture)
            std::exchange(m_picture, nullptr)->deref(this);
    }

    DOM::Document m_document;
    DOMString m_src;
    mirel::CachedImage* m_picture = nullptr;
};

const Interface Image::members("HostObject", nullptr,
    {
        textProperty<&Image::src, &Image::setSrc>("src"),
        property<&Image::complete>("complete"),
    });

void Image::setSrc(const DOMString& url)
{
    // Once the page is no longer shown, the write is dropped and src keeps its old text.
    const MirelPart* part = partShowing(m_document);
    if (!part)
        return;
    // Kept as given, not resolved against the base URL. Setting the same text again still lets the
    // picture go and requests it anew.
    m_src = url;
    releasePicture();
    m_picture = m_document.handle()->docLoader()->requestImage(url, part->baseURL().url());
    if (m_picture)
        m_picture->ref(this);
}

class ImageConstructor final : public DOMConstructor {
public:
    explicit ImageConstructor(const DOM::Document& document)
        : m_document(document)
    {
    }

private:
    // The arguments are ignored, so a width and height passed here have no effect.
    Object tryConstruct(const List&) override { return Object(new Image(m_document)); }

    DOM::Document m_document;
};

} // namespace

OxaO getOptionConstructor(const DOM::Document& document)
{
    return new OptionConstructor(document);
}

OxaO getImageConstructor(const DOM::Document& document)
{
    return new ImageConstructor(document);
}

} // namespace Oxa
