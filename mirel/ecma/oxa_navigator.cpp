/*
 * Answers what scripts read from the navigator object: strings drawn from the user agent, and
 * lists of plug-ins and MIME types. The lists come from a configuration file, parsed into one
 * immutable PluginData whose two vectors refer to each other by index. Reading a list makes an
 * array object, and looking up an entry in that makes a Plugin or MimeType. They all share
 * ownership of the data, so indexes and references into it hold for as long as any of them lives.
 */
#include "mirel/ecma/oxa_navigator.h"

#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "nuv/vprotocolmanager.h"
#include "vylcore/vstandarddirs.h"

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace Oxa {

namespace {

struct MimeTypeInfo {
    QString type;
    QString suffixes;
    QString desc;
    // Index into PluginData::plugins, the way back from a type to its plug-in.
    size_t plugin;
};

struct PluginInfo {
    QString name;
    QString file;
    QString desc;
    size_t firstMime; // A plug-in's types lie together in the list of all.
    size_t mimeCount;
};

struct PluginData {
    std::vector<PluginInfo> plugins;
    std::vector<MimeTypeInfo> mimes;
};

using SharedPluginData = std::shared_ptr<const PluginData>;

PluginData readPluginData()
{
    PluginData data;
    VConfig config(VGlobal::dirs()->saveLocation("data", u"plughost"_s) + "/pluginsinfo"_L1, true);
    // Read before setGroup(), since this entry lies outside the numbered groups. A count of zero
    // leaves both lists empty.
    const int count = config.readNumEntry(u"number"_s);
    for (int i = 0; i < count; ++i) {
        config.setGroup(QString::number(i));
        const QStringList types = config.readEntry(u"mime"_s).split(u';', Qt::SkipEmptyParts);
        // Must come before the loop that adds the types, as mimes.size() is then the index of this
        // plug-in's first one. With three types for plug-in 0 and two for plug-in 1, firstMime is
        // 0 and then 3.
        data.plugins.push_back({ config.readEntry(u"name"_s), config.readEntry(u"file"_s),
            config.readEntry(u"description"_s), data.mimes.size(), size_t(types.size()) });
        for (const QString& type : types) {
            const QStringList fields = type.split(u':');
            // value() gives an empty string for a field that is absent, so each type adds exactly
            // one record and mimeCount stays right. Each pass also adds one plug-in, which makes i
            // its index.
            data.mimes.push_back({ fields.value(0).toLower(), fields.value(1), fields.value(2), size_t(i) });
        }
    }
    return data;
}

// The file is read again once the last object that uses it has been collected.
SharedPluginData pluginData()
{
    static std::weak_ptr<const PluginData> current;
    SharedPluginData data = current.lock();
    // The strong reference in data comes first; held by the weak pointer alone, the new data would
    // be freed at once.
    if (!data)
        current = data = std::make_shared<const PluginData>(readPluginData());
    return data;
}

// Looks among `count` records from `first` on: by their position there, or else by their key.
template<class Info>
std::optional<size_t> findRecord(
    const std::vector<Info>& records, size_t first, size_t count, QString Info::*key, const Identifier& name)
{
    // The position counts from `first`. With first 3 and count 2, "1" gives record 4, while "2" is
    // out of range and is compared as a key instead.
    if (const auto index = listIndex(name); index && *index < count)
        return first + *index;
    const QString wanted = name.ustring().qstring();
    for (size_t i = first; i < first + count; ++i) {
        // Of records with the same key, the first one wins.
        if (records[i].*key == wanted)
            return i;
    }
    return std::nullopt;
}

class PluginBase : public DOMObject {
public:
    explicit PluginBase(SharedPluginData data)
        : m_data(std::move(data))
    {
    }

    const SharedPluginData& data() const { return m_data; }

protected:
    // Null when the name stands for no entry.
    virtual Imp* item(const Identifier&) const { return nullptr; }
    Imp* mimeTypeAmong(size_t first, size_t count, const Identifier& name) const;

private:
    OxaO tryGet(const Identifier& name) const final
    {
        // Declared members come before entries, so a plug-in named "length" cannot hide the length
        // of the list.
        const Imp* entry = interface().find(name) ? nullptr : item(name);
        return entry ? OxaO(entry) : DOMObject::tryGet(name);
    }

    SharedPluginData m_data;
};

class Plugin final : public PluginBase {
public:
    // The index must be in range, as it is not checked. The base is built first, so data() is
    // ready when the reference is bound.
    Plugin(SharedPluginData shared, size_t index)
        : PluginBase(std::move(shared))
        , record(data()->plugins[index])
    {
    }

    static const Interface members;
    const Interface& interface() const override { return members; }

    const PluginInfo& record;

private:
    Imp* item(const Identifier& name) const override { return mimeTypeAmong(record.firstMime, record.mimeCount, name); }
};

class MimeType final : public PluginBase {
public:
    MimeType(SharedPluginData shared, size_t index)
        : PluginBase(std::move(shared))
        , record(data()->mimes[index])
    {
    }

    static const Interface members;
    const Interface& interface() const override { return members; }
    Imp* enabledPlugin() const { return new Plugin(data(), record.plugin); }

    const MimeTypeInfo& record;
};

class Plugins final : public PluginBase {
public:
    using PluginBase::PluginBase;
    static const Interface members;
    const Interface& interface() const override { return members; }
    size_t length() const { return data()->plugins.size(); }
    void refresh() const {}

private:
    Imp* item(const Identifier& name) const override
    {
        const auto index = findRecord(data()->plugins, 0, length(), &PluginInfo::name, name);
        return index ? new Plugin(data(), *index) : nullptr;
    }
};

// Positions here run through the types of all plug-ins, whereas a Plugin counts only its own.
class MimeTypes final : public PluginBase {
public:
    using PluginBase::PluginBase;
    static const Interface members;
    const Interface& interface() const override { return members; }
    size_t length() const { return data()->mimes.size(); }

private:
    Imp* item(const Identifier& name) const override { return mimeTypeAmong(0, length(), name); }
};

// Defined after MimeType because it creates one, and that class itself derives from PluginBase.
Imp* PluginBase::mimeTypeAmong(size_t first, size_t count, const Identifier& name) const
{
    const auto index = findRecord(m_data->mimes, first, count, &MimeTypeInfo::type, name);
    return index ? new MimeType(m_data, *index) : nullptr;
}

template<class Self, auto member>
auto field(const Self& self)
{
    return self.record.*member;
}

// Here length is the number of the plug-in's own types, the same range that its item() searches.
const Interface Plugin::members("Plugin", nullptr,
    {
        property<field<Plugin, &PluginInfo::name>>("name"),
        property<field<Plugin, &PluginInfo::file>>("filename"),
        property<field<Plugin, &PluginInfo::desc>>("description"),
        property<field<Plugin, &PluginInfo::mimeCount>>("length"),
    });

const Interface MimeType::members("MimeType", nullptr,
    {
        property<field<MimeType, &MimeTypeInfo::type>>("type"),
        property<field<MimeType, &MimeTypeInfo::suffixes>>("suffixes"),
        property<field<MimeType, &MimeTypeInfo::desc>>("description"),
        property<&MimeType::enabledPlugin>("enabledPlugin"),
    });

const Interface Plugins::members(
    "PluginArray", nullptr, { property<&Plugins::length>("length"), method<&Plugins::refresh>("refresh") });

const Interface MimeTypes::members("MimeTypeArray", nullptr, { property<&MimeTypes::length>("length") });

template<class Array>
Imp* pluginList(const Navigator&)
{
    return new Array(pluginData());
}

QString userAgent(const Navigator& navigator)
{
    return VProtocolManager::userAgentForHost(navigator.part() ? navigator.part()->url().host() : QString());
}

QString appName(const Navigator& navigator)
{
    const QString agent = userAgent(navigator);
    // "Mozilla/4.0 (compatible; MSIE 6.0)" fails this test because of "compatible" and is caught
    // by the next one.
    if (agent.contains(u"Mozilla") && !agent.contains(u"compatible"))
        return u"Netscape"_s;
    if (agent.contains(u"Microsoft") || agent.contains(u"MSIE"))
        return u"Microsoft Internet Explorer"_s;
    return u"Wanderlin"_s;
}

QString appVersion(const Navigator& navigator)
{
    const QString agent = userAgent(navigator);
    // For "Mozilla/5.0 (X11)" this gives "5.0 (X11)". Without a slash indexOf() is -1, so the
    // slice starts at 0 and keeps the whole string.
    return agent.sliced(agent.indexOf(u'/') + 1);
}

QString platform(const Navigator& navigator)
{
    const QString agent = userAgent(navigator).toLower();
    if (agent.contains(u"win"))
        return u"Win32"_s;
    // Whatever matches neither system counts as X11, an empty user agent included.
    return agent.contains(u"macintosh") || agent.contains(u"mac_powerpc") ? u"MacPPC"_s : u"X11"_s;
}

QString language(const Navigator&)
{
    const QString name = VGlobal::locale()->language();
    // "C" is the locale without a language, so scripts are told English.
    return name == u"C" ? u"en"_s : name;
}

bool javaEnabled(const Navigator& navigator)
{
    return navigator.part() && navigator.part()->javaEnabled();
}

} // namespace

const Interface Navigator::members("Navigator", nullptr,
    {
        { "appCodeName", [](Imp&) { return toScript(u"Mozilla"_s); } },
        { "product", [](Imp&) { return toScript(u"Wanderlin/mirel"_s); } },
        { "vendor", [](Imp&) { return toScript(u"VYL"_s); } },
        property<appName>("appName"),
        property<appVersion>("appVersion"),
        property<language>("language"),
        property<userAgent>("userAgent"),
        property<platform>("platform"),
        property<pluginList<Plugins>>("plugins"),
        property<pluginList<MimeTypes>>("mimeTypes"),
        method<javaEnabled>("javaEnabled"),
    });

} // namespace Oxa
