/*
 * Loads, saves and resets the settings by walking one table, which ties the config group and key
 * of each flag to its default and its member. A flag with a row there is therefore handled by
 * load(), save() and defaults() alike. The EGD path is text, not a flag, so each of them treats it
 * separately after the loop.
 */
#include "ssl/vsslsettings.h"

#include "ssl/sslfiles.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto egdGroup = "EGD"_L1;
constexpr auto egdPathKey = "EGDPath"_L1;

} // namespace

struct VSSLSettings::Flag {
    QLatin1StringView group;
    QLatin1StringView key;
    bool defaultValue;
    // Lets one loop reach any flag: for the row "Warnings", "OnLeave", this->*member is
    // m_warnOnLeave.
    bool VSSLSettings::*member;
};

std::span<const VSSLSettings::Flag> VSSLSettings::flags()
{
    // Static because the returned span only points at the rows.
    static constexpr Flag table[] = {
        { "TLS"_L1, "Enabled"_L1, true, &VSSLSettings::m_useTLSv1 },
        { "SSLv2"_L1, "Enabled"_L1, true, &VSSLSettings::m_useSSLv2 },
        { "SSLv3"_L1, "Enabled"_L1, true, &VSSLSettings::m_useSSLv3 },
        { "Warnings"_L1, "OnEnter"_L1, false, &VSSLSettings::m_warnOnEnter },
        { "Warnings"_L1, "OnLeave"_L1, true, &VSSLSettings::m_warnOnLeave },
        { "Warnings"_L1, "OnUnencrypted"_L1, false, &VSSLSettings::m_warnOnUnencrypted },
        { "Warnings"_L1, "OnMixed"_L1, true, &VSSLSettings::m_warnOnMixed },
        { "Validation"_L1, "WarnSelfSigned"_L1, true, &VSSLSettings::m_warnOnSelfSigned },
        { "Validation"_L1, "WarnExpired"_L1, true, &VSSLSettings::m_warnOnExpired },
        { "Validation"_L1, "WarnRevoked"_L1, true, &VSSLSettings::m_warnOnRevoked },
        { egdGroup, "UseEGD"_L1, false, &VSSLSettings::m_useEGD },
    };
    return table;
}

VSSLSettings::VSSLSettings(bool readConfig)
    : m_config(u"cryptodefaults"_s, false, false)
{
    SslFiles::addResourceType();
    // Must come first: with readConfig off, nothing else gives the flags a value.
    defaults();
    if (readConfig)
        load();
}

void VSSLSettings::load()
{
    m_config.reparseConfiguration();
    for (const Flag& flag : flags()) {
        m_config.setGroup(flag.group);
        this->*flag.member = m_config.readBoolEntry(flag.key, flag.defaultValue);
    }
    // The loop leaves the group of its last row selected, so the path selects its own and does not
    // depend on the order of the table.
    m_config.setGroup(egdGroup);
    m_egdPath = m_config.readEntry(egdPathKey);
}

void VSSLSettings::save()
{
    for (const Flag& flag : flags()) {
        m_config.setGroup(flag.group);
        m_config.writeEntry(flag.key, this->*flag.member);
    }
    m_config.setGroup(egdGroup);
    m_config.writeEntry(egdPathKey, m_egdPath);
}

void VSSLSettings::defaults()
{
    for (const Flag& flag : flags())
        this->*flag.member = flag.defaultValue;
    m_egdPath = u""_s;
}
