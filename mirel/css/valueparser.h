// Turns the value text of one declaration into entries: one for a long-hand, several for a shorthand.
#pragma once

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/propertysyntax.h"

#include <QStringView>

#include <span>

namespace mirel {

class ValueParser {
public:
    struct Options {
        bool strict = true;
        bool important = false;
        bool nonCSSHint = false;
    };

    // The text has been normalised. Empty if the property refuses it. An image is requested at once, through the
    // loader and against the base URL of the context.
    static DOM::CSSPropertyList parse(
        DOM::CSSProperty property, QStringView text, const DOM::StyleBaseImpl& context, Options options);
    // The shorthands whose "inherit" is held as their long-hands, each inheriting.
    static bool inheritsAsLonghands(DOM::CSSProperty property);

private:
    using Value = DOM::Ref<DOM::CSSValueImpl>;
    using Longhands = std::span<const DOM::CSSProperty>;

    ValueParser(const DOM::StyleBaseImpl& context, Options options);

    bool parseValue(DOM::CSSProperty property, QStringView text);
    bool setInherited(DOM::CSSProperty property);
    bool setParsedValue(DOM::CSSProperty property, Value value);

    Value parseUnit(QStringView text, unsigned kinds) const;
    Value parseColor(QStringView text) const;
    Value parseImage(QStringView text) const;
    Value parseFamilies(QStringView text) const;

    // In valueparser_shorthands.cpp.
    static constexpr size_t maxLonghands = 5;
    bool parseShortHand(QStringView text, Longhands longhands);
    void setInitialValue(DOM::CSSProperty longhand);
    size_t parseLonghand(DOM::CSSProperty longhand, std::span<const QStringView> words);
    bool parse4Values(QStringView text, Longhands sides);
    bool parsePosition(std::span<const QStringView> words);
    bool parseFont(QStringView text);

    const DOM::StyleBaseImpl& m_context;
    const Options m_options;
    DOM::CSSPropertyList m_entries;
};

} // namespace mirel
