#include "mirel/css/csskeyword.h"

#include "mirel/css/nametable.h"

namespace DOM {

namespace {

const mirel::NameTable<CSSKeyword>& keywordNames()
{
#define MIREL_NAME(id, name) u"" name,
    static const mirel::NameTable<CSSKeyword> table { MIREL_CSS_KEYWORDS(MIREL_NAME) };
#undef MIREL_NAME
    return table;
}

} // namespace

CSSKeyword findValue(QStringView name)
{
    return keywordNames().find(name);
}

DOMString getValueName(CSSKeyword keyword)
{
    return keywordNames().name(keyword);
}

} // namespace DOM
