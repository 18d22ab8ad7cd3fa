/*
 * Keeps the state that a part shares with its host: load arguments, a pending URL request and the
 * enabled edit actions. The constructor connects the extension's own signals to its slots, so
 * emitting openURLRequest or enableAction also updates the state here. A request is stored first
 * and sent on from a zero timer.
 */
#include "segmal/browserextension.h"

#include "dropin/segmal/browserinterface.h"
#include "dropin/vdebug.h"

#include <QDataStream>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace Segmal {
namespace {

// An action's place here is the number of its status bit.
constexpr std::string_view actionNames[]
    = { "copy", "cut", "del", "editMimeType", "paste", "print", "properties", "rename", "shred", "trash" };

// Gives the index in actionNames, so "paste" is 4. The name must not be null, since the comparison
// reads it as a string.
std::optional<size_t> actionNumber(const char* name)
{
    const auto found = std::ranges::find(actionNames, name);
    if (found == std::end(actionNames))
        return std::nullopt;
    return found - actionNames;
}

// Looks at direct children only, so the extension of a part nested deeper is not taken for this
// part's own.
template<typename Extension>
Extension* firstChild(QObject* part)
{
    return part ? part->findChild<Extension*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

BrowserExtension::BrowserExtension(ReadOnlyPart* part, const char* name)
    : QObject(part)
    , m_part(part)
{
    setObjectName(QString::fromUtf8(name));
    connect(part, qOverload<>(&ReadOnlyPart::completed), this, &BrowserExtension::slotCompleted);
    connect(this, &BrowserExtension::openURLRequest, this, &BrowserExtension::slotOpenURLRequest);
    connect(this, &BrowserExtension::enableAction, this, &BrowserExtension::slotEnableAction);
}

BrowserExtension* BrowserExtension::childObject(QObject* part)
{
    return firstChild<BrowserExtension>(part);
}

void BrowserExtension::saveState(QDataStream& stream)
{
    // restoreState() reads these three in the same order, so the two must change together.
    stream << m_part->url() << qint32(xOffset()) << qint32(yOffset());
}

void BrowserExtension::restoreState(QDataStream& stream)
{
    VURL url;
    // Starts from the current arguments, so that fields other than the offsets keep their values.
    URLArgs args = urlArgs();
    stream >> url >> args.xOffset >> args.yOffset;
    // Must come before openURL(): the load may complete within that call, and slotCompleted() then
    // resets the arguments.
    setURLArgs(args);
    m_part->openURL(url);
}

BrowserInterface* BrowserExtension::browserInterface() const
{
    return m_browserInterface;
}

void BrowserExtension::setBrowserInterface(BrowserInterface* browserInterface)
{
    m_browserInterface = browserInterface;
}

const BrowserExtension::ActionSlotMap* BrowserExtension::actionSlotMapPtr()
{
    static const ActionSlotMap map = [] {
        ActionSlotMap signatures;
        // QSLOT_CODE is the digit that the SLOT() macro puts in front, so "copy" maps to
        // "1copy()", which a string-based connect() accepts.
        for (const std::string_view name : actionNames)
            signatures.insert(name.data(), QByteArray::number(QSLOT_CODE) + name.data() + "()");
        return signatures;
    }();
    return &map;
}

bool BrowserExtension::isActionEnabled(const char* name) const
{
    const auto number = actionNumber(name);
    return number && m_actionStatus[*number];
}

void BrowserExtension::slotCompleted()
{
    setURLArgs({});
}

void BrowserExtension::slotOpenURLRequest(const VURL& url, const URLArgs& args)
{
    m_delayedURL = url;
    m_delayedArgs = args;
    // Each request starts a timer. After two requests in one turn, the first timer delivers the
    // second request and the other finds an empty URL.
    QTimer::singleShot(0, this, &BrowserExtension::slotEmitOpenURLRequestDelayed);
}

void BrowserExtension::slotEmitOpenURLRequestDelayed()
{
    // The members are emptied before the receivers run, so a new request made by a receiver is not
    // wiped out afterwards.
    if (!m_delayedURL.isEmpty())
        emit openURLRequestDelayed(std::exchange(m_delayedURL, VURL()), std::exchange(m_delayedArgs, URLArgs()));
}

void BrowserExtension::dropDelayedOpenURLRequest()
{
    // The timer still fires, but an empty URL makes it do nothing.
    m_delayedURL = VURL();
    m_delayedArgs = URLArgs();
}

void BrowserExtension::slotEnableAction(const char* name, bool enabled)
{
    if (const auto number = actionNumber(name))
        m_actionStatus[*number] = enabled;
    else
        vdWarning() << "BrowserExtension::slotEnableAction unknown action " << name << "\n";
}

BrowserHostExtension::BrowserHostExtension(ReadOnlyPart* part, const char* name)
    : QObject(part)
{
    setObjectName(QString::fromUtf8(name));
}

BrowserHostExtension* BrowserHostExtension::childObject(QObject* part)
{
    return firstChild<BrowserHostExtension>(part);
}

} // namespace Segmal
