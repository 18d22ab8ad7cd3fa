// The engine's user settings, read from "mirelrc" and then from the application's own file. The factory keeps the
// default instance, and each part works on a copy.
#pragma once

#include "vylcore/vcharsets.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class VConfig;

class MirelSettings {
public:
    enum VJavaScriptAdvice { VJavaScriptDunno, VJavaScriptAccept, VJavaScriptReject };
    enum FontRole { StandardFont, FixedFont, SerifFont, SansSerifFont, CursiveFont, FantasyFont };

    MirelSettings() { init(); }

    void init();
    // With reset, a missing key gives its default; without, it leaves the setting alone.
    void init(VConfig* config, bool reset);

    QString lookupFont(VCharSet charset, int role) const;
    void setFont(VCharSet charset, int role, const QString& family);
    QString stdFontName() const { return lookupFont(m_charset, StandardFont); }
    QString fixedFontName() const { return lookupFont(m_charset, FixedFont); }
    QString serifFontName() const { return lookupFont(m_charset, SerifFont); }
    QString sansSerifFontName() const { return lookupFont(m_charset, SansSerifFont); }
    QString cursiveFontName() const { return lookupFont(m_charset, CursiveFont); }
    QString fantasyFontName() const { return lookupFont(m_charset, FantasyFont); }
    void setStdFontName(const QString& family) { setFont(m_charset, StandardFont, family); }
    void setFixedFontName(const QString& family) { setFont(m_charset, FixedFont, family); }
    // The installed and the configured families, joined with commas. The first call reads the font database.
    QString availableFamilies() const;

    // Fifteen sizes in points; entry 3 is the medium size.
    const QList<int>& fontSizes() const { return m_fontSizes; }
    void setFontSizes(const QList<int>& sizes); // Overwrites from the front.
    void resetFontSizes();
    int minFontSize() const { return m_minFontSize; }

    VCharSet charset() const { return m_charset; }
    VCharSet script() const { return m_script; }
    QString encoding() const { return m_encoding; }
    void setCharset(VCharSet charset); // Unless the default is enforced.
    void setScript(VCharSet script) { m_script = script; }
    void setDefaultCharset(VCharSet charset, bool enforce);
    void resetCharset();

    bool changeCursor() const { return m_changeCursor; }
    QColor textColor() const { return m_textColor; }
    QString settingsToCSS() const; // The rules for links.

    bool autoLoadImages() const { return m_autoLoadImages; }
    QString userStyleSheet() const { return m_userStyleSheet; }
    bool isFormCompletionEnabled() const { return m_formCompletion; }
    int maxFormCompletionItems() const { return m_maxFormCompletionItems; }

    // An empty host gives the general switch.
    bool isJavaEnabled(const QString& host = {}) const;
    bool isJavaScriptEnabled(const QString& host = {}) const;
    bool isPluginsEnabled(const QString& /* host */ = {}) const { return m_pluginsEnabled; }
    bool isCSSEnabled(const QString& /* host */ = {}) const { return m_cssEnabled; }

    static VJavaScriptAdvice strToAdvice(const QString& text);
    static QString adviceToStr(VJavaScriptAdvice advice);
    // Reads "domain", "domain:java" or "domain:java:script".
    static void splitDomainAdvice(
        const QString& item, QString& domain, VJavaScriptAdvice& java, VJavaScriptAdvice& javaScript);

private:
    class Reader;
    using DomainPolicy = QMap<QString, VJavaScriptAdvice>;

    void readFonts(const Reader& reader);
    void readEncoding(const Reader& reader);
    void readLinkDecoration(const Reader& reader);
    void readContentSwitches(const Reader& reader);
    void readColors(const Reader& reader);
    void readPermissions(const Reader& reader);
    void internalSetCharset(VCharSet charset);
    static bool lookup_hostname_policy(const QString& host, const DomainPolicy& policy, bool fallback);

    QMap<VCharSet, QStringList> m_fontsForCharset;
    QStringList m_defaultFonts;
    mutable QString m_availableFamilies;
    QList<int> m_fontSizes;
    int m_mediumFontSize = 0;
    int m_minFontSize = 0;

    VCharSet m_charset = VCharSet::Latin1;
    VCharSet m_script = VCharSet::Latin1;
    VCharSet m_defaultCharset = VCharSet::Latin1;
    bool m_enforceCharset = false;
    QString m_encoding;

    bool m_changeCursor = false;
    bool m_underlineLinks = false;
    bool m_hoverLinks = false;
    QColor m_textColor;
    QColor m_linkColor;
    QColor m_visitedLinkColor;

    bool m_autoLoadImages = false;
    bool m_cssEnabled = false;
    QString m_userStyleSheet;
    bool m_formCompletion = false;
    int m_maxFormCompletionItems = 0;

    bool m_javaEnabled = false;
    bool m_scriptsEnabled = false;
    bool m_pluginsEnabled = false;
    DomainPolicy m_javaDomainPolicy;
    DomainPolicy m_scriptDomainPolicy;
};
