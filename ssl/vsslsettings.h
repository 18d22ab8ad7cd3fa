// The user's choices of protocol versions and security warnings, kept in the file "cryptodefaults".
#pragma once

#include "dropin/vconfig.h"

#include <QString>

#include <span>

// Keeps the choices in memory, where the getters read them. The setters change only this copy:
// save() passes it on to the config, and load() overwrites whatever was not saved.
class VSSLSettings {
public:
    // With readConfig off the object holds the built-in defaults until load() is called.
    explicit VSSLSettings(bool readConfig = true);

    void load();
    // The file is written when this object goes.
    void save();
    // Resets the members only; stored entries stay as they are until save().
    void defaults();

    bool sslv2() const { return m_useSSLv2; }
    bool sslv3() const { return m_useSSLv3; }
    bool tlsv1() const { return m_useTLSv1; }
    void setSSLv2(bool enabled) { m_useSSLv2 = enabled; }
    void setSSLv3(bool enabled) { m_useSSLv3 = enabled; }
    void setTLSv1(bool enabled) { m_useTLSv1 = enabled; }

    bool warnOnEnter() const { return m_warnOnEnter; }
    bool warnOnUnencrypted() const { return m_warnOnUnencrypted; }
    bool warnOnLeave() const { return m_warnOnLeave; }
    bool warnOnMixed() const { return m_warnOnMixed; }
    bool warnOnSelfSigned() const { return m_warnOnSelfSigned; }
    bool warnOnRevoked() const { return m_warnOnRevoked; }
    bool warnOnExpired() const { return m_warnOnExpired; }

    // The entropy-gathering daemon.
    bool useEGD() const { return m_useEGD; }
    QString getEGDPath() const { return m_egdPath; }

    QString getCipherList() const { return QStringLiteral(""); }

private:
    // Nested so that its table can point at the private members below.
    struct Flag;
    static std::span<const Flag> flags();

    VConfig m_config;
    // The flags have no initializers: defaults() sets them from the table, so a new flag needs a
    // row there.
    bool m_useSSLv2;
    bool m_useSSLv3;
    bool m_useTLSv1;
    bool m_warnOnEnter;
    bool m_warnOnUnencrypted;
    bool m_warnOnLeave;
    bool m_warnOnMixed;
    bool m_warnOnSelfSigned;
    bool m_warnOnRevoked;
    bool m_warnOnExpired;
    bool m_useEGD;
    QString m_egdPath;
};
