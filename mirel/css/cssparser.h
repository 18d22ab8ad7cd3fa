// Cuts CSS text into rules and declarations. Nothing is an error: what does not fit is dropped, and the rest applies.
#pragma once

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/dom-core/domshared.h"

#include <QString>
#include <QStringView>

namespace DOM {
class CSSRuleImpl;
class CSSStyleSheetImpl;
} // namespace DOM

namespace mirel {

// Reads the rules of a sheet's text one by one. The caller adds them to the sheet.
class CSSParser {
public:
    CSSParser(DOM::CSSStyleSheetImpl& sheet, QStringView text);
    Q_DISABLE_COPY_MOVE(CSSParser)

    bool atEnd() const { return m_rest.isEmpty(); }
    // Consumes one rule; null if it is malformed or of a kind that is skipped.
    Ref<DOM::CSSRuleImpl> parseRule();

private:
    Ref<DOM::CSSRuleImpl> parseAtRule();
    Ref<DOM::CSSRuleImpl> parseImport(QStringView prelude);
    Ref<DOM::CSSRuleImpl> parseStyleRule();
    // Consumes the text up to and including the first of the delimiters, and gives what stood before it.
    struct Piece {
        QStringView text;
        QChar delimiter; // Null if the text ended first.
    };
    Piece takeUpTo(QStringView delimiters);
    void skipSpaceAndMarkers();

    DOM::CSSStyleSheetImpl& m_sheet;
    const QString m_text;
    QStringView m_rest;
};

// The entries of a normalised declaration block without its braces. The context gives the strictness, and the base
// URL and loader of images.
DOM::CSSPropertyList parseProperties(QStringView text, const DOM::StyleBaseImpl& context);

} // namespace mirel
