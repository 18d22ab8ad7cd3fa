/*
 * Builds the settings in two passes: the first gives each setting that it reads a value from the
 * engine's file or a default, and the second lays over it only what the application's
 * configuration holds. A short-lived Reader carries one group and the reset rule into the read
 * functions. Fonts are kept per charset with a default list behind them, and the family list and
 * font sizes derived from them are rebuilt when the charset or the fonts change. Domain advice
 * goes into two maps, which the host queries search from the full name to ever shorter endings
 * before they use the general switch.
 */
#include "mirel/mirel_settings.h"

#include "dropin/gui/vfontcharsets.h"
#include "dropin/gui/vglobalsettings.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int fontSizeCount = 15;
constexpr float smallestFontScale = 0.71520954f; // Three steps below 1.
constexpr float fontScaleStep = 1.1182071f;

// A font list has a family for each role, and then a number that is only carried along.
constexpr int fontRoleCount = 6;
constexpr int fontListLength = fontRoleCount + 1;

} // namespace

// Reads one group of one configuration. A missing key gives its default when resetting, and else changes nothing.
class MirelSettings::Reader {
public:
    Reader(VConfig* config, const QString& group, bool reset)
        : m_config(config)
        , m_reset(reset)
    {
        // Selecting a group would create it.
        if (config->hasGroup(group))
            m_group.emplace(config, group);
    }

    VConfig& config() const { return *m_config; }
    bool resets() const { return m_reset; }
    // Keys are looked up in whatever group the configuration has selected, so a Reader must not be
    // used while another group is selected. A group that does not exist answers false for each
    // key.
    bool has(const QString& key) const { return m_group && m_config->hasKey(key); }
    QStringList list(const QString& key) const { return has(key) ? m_config->readListEntry(key) : QStringList(); }

    // Whether the setting was assigned.
    template<typename T>
    bool read(const QString& key, T& setting, const std::type_identity_t<T>& fallback) const
    {
        if (!has(key) && !m_reset)
            return false;
        setting = has(key) ? entry(key, fallback) : fallback;
        return true;
    }

private:
    bool entry(const QString& key, bool fallback) const { return m_config->readBoolEntry(key, fallback); }
    int entry(const QString& key, int fallback) const { return m_config->readNumEntry(key, fallback); }
    QString entry(const QString& key, const QString& fallback) const { return m_config->readEntry(key, fallback); }
    QColor entry(const QString& key, const QColor& fallback) const { return m_config->readColorEntry(key, fallback); }

    VConfig* m_config;
    std::optional<VConfigGroupSaver> m_group;
    bool m_reset;
};

void MirelSettings::init()
{
    VConfig engineConfig(u"mirelrc"_s, true);
    // This pass must come first, and with reset: it gives the default font list its length and
    // empties the maps, which the second pass only adds to or overwrites.
    init(&engineConfig, true);
    if (VConfig* applicationConfig = VGlobal::config())
        init(applicationConfig, false);
}

void MirelSettings::init(VConfig* config, bool reset)
{
    {
        // The block ends this Reader, and with it its group saver, before the next group is
        // selected.
        const Reader html(config, u"HTML Settings"_s, reset);
        readFonts(html);
        readEncoding(html);
        readLinkDecoration(html);
        readContentSwitches(html);
    }
    readColors(Reader(config, u"General"_s, reset));
    readPermissions(Reader(config, u"Java/JavaScript Settings"_s, reset));
}

void MirelSettings::readFonts(const Reader& reader)
{
    // The order must be that of FontRole, since the index here is the role that lookupFont() is
    // asked for.
    const std::pair<QString, QString> roles[fontRoleCount] = {
        { u"StandardFont"_s, VGlobalSettings::generalFont().family() },
        { u"FixedFont"_s, VGlobalSettings::fixedFont().family() },
        { u"SerifFont"_s, u"times"_s },
        { u"SansSerifFont"_s, u"helvetica"_s },
        { u"CursiveFont"_s, u"helvetica"_s },
        { u"FantasyFont"_s, u"helvetica"_s },
    };
    if (reader.resets()) {
        // Sized before the loop below, which writes to the entries by index. The last entry
        // belongs to no role and stays "0". A pass without reset relies on an earlier one having
        // done this.
        m_defaultFonts = QStringList(fontListLength, u"0"_s);
        m_fontsForCharset.clear();
    }
    for (int role = 0; role < fontRoleCount; ++role)
        reader.read(roles[role].first, m_defaultFonts[role], roles[role].second);

    reader.read(u"MediumFontSize"_s, m_mediumFontSize, 10);
    reader.read(u"MinimumFontSize"_s, m_minFontSize, 7);
    // The sizes derive from both values just read, so this has to follow them. It also discards
    // sizes given by setFontSizes().
    resetFontSizes();

    for (const QString& charsetName : VCharsets::availableCharsetNames()) {
        if (!reader.has(charsetName))
            continue;
        QStringList fonts = reader.list(charsetName);
        // Six families without the trailing number are accepted and completed to seven entries. A
        // list of any other length, say four, is replaced as a whole by the default fonts as they
        // stand now.
        if (fonts.size() == fontRoleCount)
            fonts.append(u"0"_s);
        m_fontsForCharset[VCharsets::xNameToID(charsetName)] = fonts.size() == fontListLength ? fonts : m_defaultFonts;
    }
    m_availableFamilies.clear();
}

void MirelSettings::readEncoding(const Reader& reader)
{
    // When resetting, a missing key comes through here too, with an empty name, and so ends at the
    // locale's charset. Without reset, a missing key leaves both the encoding and the current
    // charset alone.
    if (reader.read(u"DefaultEncoding"_s, m_encoding, {})) {
        if (m_encoding.isEmpty())
            m_encoding = VGlobal::locale()->charset();
        m_defaultCharset = VCharsets::nameToID(m_encoding);
        // Bypasses setCharset(), which would ignore the new default if an earlier pass had set
        // enforcement.
        internalSetCharset(m_defaultCharset);
    }
    reader.read(u"EnforceDefaultCharset"_s, m_enforceCharset, false);
}

void MirelSettings::readLinkDecoration(const Reader& reader)
{
    reader.read(u"ChangeCursor"_s, m_changeCursor, true);
    reader.read(u"UnderlineLinks"_s, m_underlineLinks, true);
    // Comes after UnderlineLinks because it overrides it: with both true in one file, underlining
    // is switched off here and settingsToCSS() writes it only into the hover rule.
    if (reader.read(u"HoverLinks"_s, m_hoverLinks, false) && m_hoverLinks)
        m_underlineLinks = false;
}

void MirelSettings::readContentSwitches(const Reader& reader)
{
    reader.read(u"AutoLoadImages"_s, m_autoLoadImages, true);
    reader.read(u"EnableCSS"_s, m_cssEnabled, true);
    // The address is looked at only if this same configuration has the switch on. If it has the
    // switch but no address, one from the earlier pass stays; a switch that is off drops it.
    if (bool enabled = false; reader.read(u"UserStyleSheetEnabled"_s, enabled, false)) {
        if (enabled) {
            reader.read(u"UserStyleSheet"_s, m_userStyleSheet, {});
            // A blank before it, as a file edited by hand may have, would make it no address.
            m_userStyleSheet = m_userStyleSheet.trimmed();
        } else
            m_userStyleSheet.clear();
    }
    reader.read(u"FormCompletion"_s, m_formCompletion, true);
    reader.read(u"MaxFormCompletionItems"_s, m_maxFormCompletionItems, 10);
}

void MirelSettings::readColors(const Reader& reader)
{
    reader.read(u"foreground"_s, m_textColor, Qt::black);
    reader.read(u"linkColor"_s, m_linkColor, Qt::blue);
    reader.read(u"visitedLinkColor"_s, m_visitedLinkColor, Qt::magenta);
}

void MirelSettings::readPermissions(const Reader& reader)
{
    reader.read(u"EnableJava"_s, m_javaEnabled, false);
    reader.read(u"EnableJavaScript"_s, m_scriptsEnabled, false);
    reader.read(u"EnablePlugins"_s, m_pluginsEnabled, true);

    const auto readPolicy = [&reader](DomainPolicy& policy, const QString& key, bool forJava) {
        if (reader.resets())
            policy.clear();
        // One list for both kinds of advice serves where the list of this kind is missing, and is then converted.
        const QString combinedKey = u"JavaScriptDomainAdvice"_s;
        // Never true when resetting, so init() converts only in the application's configuration,
        // and only until the list of this kind exists there.
        const bool convert = !reader.resets() && !reader.has(key) && reader.has(combinedKey);
        for (const QString& item : reader.list(convert ? combinedKey : key)) {
            QString domain;
            VJavaScriptAdvice java, script;
            splitDomainAdvice(item, domain, java, script);
            // A later item for the same domain replaces an earlier one, also one from the pass
            // before.
            policy[domain] = forJava ? java : script;
        }
        if (!convert)
            return;
        QStringList items;
        // Writes the whole map, including domains from the earlier pass. The empty field keeps the
        // advice in its place: Java gives "q.r:Accept:" and script gives "q.r::Accept", as
        // splitDomainAdvice() expects.
        for (auto entry = policy.cbegin(); entry != policy.cend(); ++entry)
            items.append((forJava ? u"%1:%2:"_s : u"%1::%2"_s).arg(entry.key(), adviceToStr(entry.value())));
        reader.config().writeEntry(key, items);
    };
    readPolicy(m_javaDomainPolicy, u"JavaDomainSettings"_s, true);
    readPolicy(m_scriptDomainPolicy, u"ECMADomainSettings"_s, false);
}

QString MirelSettings::lookupFont(VCharSet charset, int role) const
{
    // An unknown charset, a list too short for the role and an empty name all come out as an empty
    // string here, and so lead to the default family.
    const QString family = m_fontsForCharset.value(charset).value(role);
    return family.isEmpty() ? m_defaultFonts.value(role) : family;
}

void MirelSettings::setFont(VCharSet charset, int role, const QString& family)
{
    QStringList& fonts = m_fontsForCharset[charset];
    // Only ever lengthens the list. Setting role 1 for a new charset gives an empty entry 0, which
    // lookupFont() takes as a request for the default.
    fonts.resize(std::max<qsizetype>(fonts.size(), role + 1));
    fonts[role] = family;
    m_availableFamilies.clear();
}

QString MirelSettings::availableFamilies() const
{
    // An empty string marks the cache as stale. The list depends on the current charset and its
    // fonts, so code that changes either has to clear it.
    if (m_availableFamilies.isEmpty()) {
        QStringList families = VFontCharsets::availableFamilies(m_charset);
        // A configured name may be an alias, which the font database resolves but does not list.
        for (int role = 0; role < fontRoleCount; ++role) {
            if (const QString family = lookupFont(m_charset, role); !families.contains(family, Qt::CaseInsensitive))
                families.append(family);
        }
        m_availableFamilies = families.join(u',');
    }
    return m_availableFamilies;
}

void MirelSettings::setFontSizes(const QList<int>& sizes)
{
    // Sizes beyond the fifteenth are ignored, and a shorter list leaves the remaining entries as
    // they were.
    std::copy_n(sizes.begin(), std::min(sizes.size(), m_fontSizes.size()), m_fontSizes.begin());
}

void MirelSettings::resetFontSizes()
{
    m_fontSizes.clear();
    float scale = smallestFontScale;
    for (int step = 0; step < fontSizeCount; ++step, scale *= fontScaleStep) {
        // The half rounds to the nearest point when the fraction is cut off. With medium 10 and
        // minimum 7, entry 0 is 7.15 + 0.5, giving 7; entry 3 gives 10 and entry 4 is 11.18 + 0.5,
        // giving 11. The clamp is done in double, so that a huge medium size cannot overflow the
        // int.
        const double size = double(m_mediumFontSize) * scale + 0.5;
        m_fontSizes.append(int(std::clamp<double>(size, m_minFontSize, std::numeric_limits<int>::max())));
    }
}

void MirelSettings::setCharset(VCharSet charset)
{
    if (!m_enforceCharset)
        internalSetCharset(charset);
}

void MirelSettings::setDefaultCharset(VCharSet charset, bool enforce)
{
    m_defaultCharset = charset;
    m_enforceCharset = enforce;
    // Without enforcement the current charset stays, and the new default takes effect at the next
    // resetCharset().
    if (enforce)
        internalSetCharset(charset);
}

void MirelSettings::resetCharset()
{
    // Works under enforcement too, since it does not go through setCharset().
    internalSetCharset(m_defaultCharset);
    m_script = m_defaultCharset;
}

void MirelSettings::internalSetCharset(VCharSet charset)
{
    if (m_charset != charset && !m_fontsForCharset.isEmpty())
        m_availableFamilies.clear();
    m_charset = charset;
    // Done even when the charset is the same, so sizes from setFontSizes() last only until the
    // next charset call that gets here.
    resetFontSizes();
}

QString MirelSettings::settingsToCSS() const
{
    // Shared by the rules for visited and unvisited links. Each part begins with a newline because
    // it is inserted right after the colour's semicolon: "color: #0000ff;" is followed by
    // "text-decoration: underline;" on its own line.
    QString decoration;
    if (m_underlineLinks)
        decoration += "\ntext-decoration: underline;"_L1;
    if (m_changeCursor)
        decoration += "\ncursor: pointer;"_L1;

    QString css = u"a:link {\ncolor: %1;%2\n}\n"_s.arg(m_linkColor.name(), decoration);
    if (m_changeCursor)
        css += "input[type=image] { cursor: pointer;\n}\n"_L1;
    css += u"a:visited {\ncolor: %1;%2\n}\n"_s.arg(m_visitedLinkColor.name(), decoration);
    if (m_hoverLinks)
        css += "a:link:hover, a:visited:hover { text-decoration: underline; }\n"_L1;
    return css;
}

bool MirelSettings::isJavaEnabled(const QString& host) const
{
    return lookup_hostname_policy(host, m_javaDomainPolicy, m_javaEnabled);
}

bool MirelSettings::isJavaScriptEnabled(const QString& host) const
{
    return lookup_hostname_policy(host, m_scriptDomainPolicy, m_scriptsEnabled);
}

// For p.q.r the keys are "p.q.r", ".q.r" and ".r".
bool MirelSettings::lookup_hostname_policy(const QString& host, const DomainPolicy& policy, bool fallback)
{
    // The keys were put in lower case by splitDomainAdvice(), so the host must be as well.
    const QString name = host.toLower();
    for (qsizetype start = 0; start >= 0 && start < name.size(); start = name.indexOf(u'.', start + 1)) {
        // A domain listed without advice does not end the search; a shorter ending may still
        // decide. The key ".q.r" covers p.q.r but not q.r itself, which needs a key without the
        // leading dot.
        if (const VJavaScriptAdvice advice = policy.value(name.mid(start)); advice != VJavaScriptDunno)
            return advice == VJavaScriptAccept;
    }
    return fallback;
}

MirelSettings::VJavaScriptAdvice MirelSettings::strToAdvice(const QString& text)
{
    for (const VJavaScriptAdvice advice : { VJavaScriptAccept, VJavaScriptReject }) {
        if (text.compare(adviceToStr(advice), Qt::CaseInsensitive) == 0)
            return advice;
    }
    return VJavaScriptDunno;
}

QString MirelSettings::adviceToStr(VJavaScriptAdvice advice)
{
    // The empty text for VJavaScriptDunno is read back as the same value by strToAdvice(), so a
    // converted list keeps such entries.
    return advice == VJavaScriptAccept ? u"Accept"_s : advice == VJavaScriptReject ? u"Reject"_s : QString();
}

void MirelSettings::splitDomainAdvice(
    const QString& item, QString& domain, VJavaScriptAdvice& java, VJavaScriptAdvice& javaScript)
{
    // A list written by hand may have blanks around its commas and colons; no domain or advice holds one.
    domain = item.section(u':', 0, 0).trimmed().toLower();
    // A missing field is empty and gives VJavaScriptDunno: "Q.R : accept" yields "q.r",
    // VJavaScriptAccept for Java and VJavaScriptDunno for script.
    java = strToAdvice(item.section(u':', 1, 1).trimmed());
    javaScript = strToAdvice(item.section(u':', 2).trimmed());
}
