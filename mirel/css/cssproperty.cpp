#include "mirel/css/cssproperty.h"

#include "mirel/css/nametable.h"

namespace DOM {

namespace {

const mirel::NameTable<CSSProperty>& propertyNames()
{
#define MIREL_NAME(id, name) u"" name,
    static const mirel::NameTable<CSSProperty> table { MIREL_CSS_PROPERTIES(MIREL_NAME) };
#undef MIREL_NAME
    return table;
}

} // namespace

CSSProperty getPropertyID(QStringView name)
{
    return propertyNames().find(name);
}

CSSProperty getPropertyID(const char* name, int length)
{
    return getPropertyID(QString::fromLatin1(name, length));
}

DOMString getPropertyName(CSSProperty property)
{
    return propertyNames().name(property);
}

} // namespace DOM
