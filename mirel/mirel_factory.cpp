/*
 * Builds the HTML parts and counts the references that keep their shared state alive. The first
 * ref() makes the one SharedState, each registered part and each factory made with holdReference
 * adds to its count, and the deref() that brings it to zero deletes it. The instance and the
 * default settings are made inside that state when first asked for, so pointers to them last no
 * longer than it does.
 */
#include "mirel/mirel_factory.h"

#include "dropin/segmal/historyprovider.h"
#include "dropin/vaboutdata.h"
#include "dropin/vinstance.h"
#include "mirel/css/cssstyleselector.h"
#include "mirel/loader/cache.h"
#include "mirel/mirel_image.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/rendering/renderstyle.h"

#include <QSet>

#include <optional>

namespace {

struct SharedState {
    SharedState() { mirel::Cache::init(); }
    // The body runs before the members are destroyed, so the caches are emptied while the settings
    // and the instance still exist. deref() has already set s_shared to null, so a call from here
    // into shared() would abort.
    ~SharedState()
    {
        mirel::CSSStyleSelector::clear();
        mirel::RenderStyle::cleanup();
        mirel::Cache::clear();
    }
    Q_DISABLE_COPY_MOVE(SharedState)

    int referenceCount = 0;
    QSet<MirelPart*> parts;
    std::optional<VInstance> instance;
    std::optional<MirelSettings> settings;
};

SharedState* s_shared = nullptr;

SharedState& shared()
{
    if (!s_shared)
        qFatal("ASSERT: \"s_self\" in %s (%d)", __FILE__, __LINE__);
    return *s_shared;
}

} // namespace

VLibFactory* init_libmirel()
{
    return new MirelFactory(true);
}

MirelFactory::MirelFactory(bool holdReference)
    : m_holdsReference(holdReference)
{
    if (m_holdsReference)
        ref();
}

MirelFactory::~MirelFactory()
{
    if (m_holdsReference)
        deref();
}

void MirelFactory::registerLibrary()
{
    VLibLoader::self()->library("libmirel")->registerSymbol("init_libmirel", init_libmirel);
    VLibLoader::self()->library("libmirelimage")->registerSymbol("init_libmirelimage", init_libmirelimage);
}

void MirelFactory::ref()
{
    if (!s_shared)
        s_shared = new SharedState;
    ++s_shared->referenceCount;
}

void MirelFactory::deref()
{
    if (--shared().referenceCount == 0)
        delete std::exchange(s_shared, nullptr);
}

void MirelFactory::registerPart(MirelPart* part)
{
    // A part holds one reference however often it is registered, because deregisterPart() gives
    // back only one.
    if (s_shared && s_shared->parts.contains(part))
        return;
    ref();
    s_shared->parts.insert(part);
}

void MirelFactory::deregisterPart(MirelPart* part)
{
    // Only a part found in the set gives back a reference, so a repeated call does not upset the
    // count while the state lives.
    if (shared().parts.remove(part))
        deref();
}

VInstance* MirelFactory::instance()
{
    std::optional<VInstance>& instance = shared().instance;
    return instance ? &*instance : &instance.emplace(VAboutData("mirel", "Mirel", "3.0", "Embeddable HTML component"));
}

MirelSettings* MirelFactory::defaultHTMLSettings()
{
    std::optional<MirelSettings>& settings = shared().settings;
    return settings ? &*settings : &settings.emplace();
}

Segmal::HistoryProvider* MirelFactory::vLinks()
{
    return Segmal::HistoryProvider::self();
}

Segmal::Part* MirelFactory::createPartObject(QWidget* parentWidget, const char* widgetName, QObject* parent,
    const char* name, const char* className, const QStringList&)
{
    const bool isBrowserView = qstrcmp(className, "Browser/View") == 0;
    return new MirelPart(
        parentWidget, widgetName, parent, name, isBrowserView ? MirelPart::BrowserGUI : MirelPart::DefaultGUI);
}
