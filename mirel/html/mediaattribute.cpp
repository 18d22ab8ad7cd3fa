#include "mirel/html/mediaattribute.h"

#include "mirel/dom-core/domstring.h"
#include "mirel/rendering/textmetrics.h"

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

bool names(const DOMString& media, QLatin1StringView medium)
{
    const QStringView list = media.view().trimmed();
    return list.isEmpty() || list.contains("all"_L1, Qt::CaseInsensitive) || list.contains(medium, Qt::CaseInsensitive);
}

} // namespace

bool namesSupportedMedium(const DOMString& media)
{
    return names(media, "screen"_L1) || names(media, "print"_L1);
}

bool namesCurrentMedium(const DOMString& media)
{
    return names(media, mirel::printpainter ? "print"_L1 : "screen"_L1);
}

} // namespace DOM
