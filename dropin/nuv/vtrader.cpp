#include "dropin/nuv/vtrader.h"

using namespace Qt::StringLiterals;

VTrader* VTrader::self()
{
    static VTrader trader;
    return &trader;
}

VTrader::OfferList VTrader::query(const QString& serviceType, const QString&, const QString&, const QString&) const
{
    if (serviceType.startsWith(u"image/", Qt::CaseInsensitive))
        return { VSharedPtr<VService>(new VService(u"MirelImage"_s, u"libmirelimage"_s, { u"image/*"_s })) };
    return { VSharedPtr<VService>(new VService(u"MirelPart"_s, u"libmirel"_s, { u"text/html"_s, u"text/xml"_s })) };
}
