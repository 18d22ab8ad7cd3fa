#include "dropin/nuv/vtrader.h"

using namespace Qt::StringLiterals;

VTrader* VTrader::self()
{
    static VTrader trader;
    return &trader;
}

VTrader::OfferList VTrader::query(const QString&, const QString&, const QString&, const QString&) const
{
    return { VSharedPtr<VService>(new VService(u"MirelPart"_s, u"libmirel"_s, { u"text/html"_s, u"text/xml"_s })) };
}
