// The small elements that act on the document or its part and show nothing: BASE, META, SCRIPT and TITLE; and
// BASEFONT, which does nothing at all.
#pragma once

#include "mirel/html/htmlelementimpl.h"

#include <QString>

#include <optional>

class MirelPart;

namespace DOM {

class HTMLBaseElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLBaseElementImpl(DocumentPtr* document);

    void attach() override;
};

class HTMLBaseFontElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLBaseFontElementImpl(DocumentPtr* document);
};

class HTMLMetaElementImpl final : public HTMLElementImpl {
public:
    struct Refresh {
        int delaySeconds = 0;
        QString url; // Empty for a reload.
    };

    explicit HTMLMetaElementImpl(DocumentPtr* document);

    void attach() override;

    // Reads a CONTENT such as "5; url=next.html". Nothing when the delay is no number.
    static std::optional<Refresh> parseRefresh(QStringView content);

private:
    void applyHeader(MirelPart& part);
};

// The tokenizers run the script.
class HTMLScriptElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLScriptElementImpl(DocumentPtr* document);
};

class HTMLTitleElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLTitleElementImpl(DocumentPtr* document);
    ~HTMLTitleElementImpl() override;

    // Makes the text the window's caption, unless the page is a frame.
    void setTitle();
    // The text of the title as it is shown: without the white space at its ends, and with each run inside it one
    // space.
    DOMString text() const;
};

} // namespace DOM
