// Parsed CSS written out as text, for comparing in tests.
#pragma once

#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/css/cssstyledeclarationimpl.h"

#include <QStringList>

namespace Test {

// Calls itself for the items of a value list. Each kind with its own spelling has to be tested
// before the cssText() fallback at the end.
inline QString describe(const DOM::CSSValueImpl& value)
{
    if (value.isValueList()) {
        QStringList items;
        for (const DOM::CSSValueImpl* item : static_cast<const DOM::CSSValueListImpl&>(value).values())
            items.append(describe(*item));
        // Items are joined by a bare '|', so the items a and b read "a|b" and can't be confused
        // with one value holding a blank.
        return items.join(u'|');
    }
    if (value.valueType() == DOM::CSS_CUSTOM)
        return QStringLiteral("initial");
    if (value.isPrimitiveValue()) {
        const auto& primitive = static_cast<const DOM::CSSPrimitiveValueImpl&>(value);
        // A string gives its stored text directly; other primitive types fall through to
        // cssText().
        if (primitive.primitiveType() == DOM::CSS_STRING)
            return primitive.getStringValue().string();
    }
    return value.cssText().string();
}

// "name:value" for each entry; important ones end in "!" and hints in "?".
inline QString describe(const DOM::CSSStyleDeclarationImpl& declaration)
{
    QStringList entries;
    for (const DOM::CSSPropertyEntry& entry : declaration.values()) {
        entries.append(DOM::getPropertyName(entry.id).string() + u':' + describe(*entry.value)
            + (entry.important ? "!" : "") + (entry.nonCSSHint ? "?" : ""));
    }
    return entries.join(u' ');
}

} // namespace Test
