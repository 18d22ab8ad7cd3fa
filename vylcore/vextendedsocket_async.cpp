// Lookup and connection from the event loop.

#include "vylcore/vextendedsocket.h"

#include "vylcore/vextendedsocketlookup.h"

#include <QPointer>

#include <cerrno>
#include <utility>

int VExtendedSocket::startAsyncLookup()
{
    cleanError();
    if (m_state == SockResolving)
        return 0;
    const std::optional<VYL::LookupHints> hints = hintsFor(m_flags);
    if (m_state > SockResolving || !hints)
        return Failed;

    m_state = SockResolving;
    m_queryContext = std::make_unique<QObject>();
    // The function holds one count of its own, so a query that finishes early cannot announce the
    // results before both have been started. The dnsResultsReady() call below gives that count up;
    // if nothing else is pending by then, lookupFinished() is emitted before this function
    // returns.
    m_pendingQueries = 1;
    VYL::LookupHints bindHints = *hints;
    bindHints.flags |= VYL::LookupPassive;
    if (!query(m_host, m_port, *hints, m_results) || !query(m_bindHost, m_bindPort, bindHints, m_bindResults)) {
        // Kept aside because cancelAsyncLookup() clears the error.
        const int error = m_systemError;
        cancelAsyncLookup();
        return fail(LookupFailure, error);
    }
    dnsResultsReady();
    return 0;
}

// False when it fails at once.
bool VExtendedSocket::query(
    const QString& host, const QString& port, const VYL::LookupHints& hints, VYL::AddressList& results)
{
    // An unset bind host takes this way: it adds no count and leaves its list as it is.
    if (host.isEmpty())
        return true;
    if (m_flags & numericHostOnly)
        return doLookup(host, port, hints, results) == 0;

    ++m_pendingQueries;
    auto* pending = new VExtendedSocketLookup(host, port, hints);
    pending->setParent(m_queryContext.get());
    QObject::connect(pending, &VExtendedSocketLookup::resultsReady, this, [this, pending, &results] {
        results = pending->results();
        dnsResultsReady();
    });
    return true;
}

void VExtendedSocket::dnsResultsReady()
{
    if (m_state != SockResolving || --m_pendingQueries > 0)
        return;
    m_state = SockResolved;
    if (m_results.empty())
        setError(LookupFailure, VYL::LookupNoName);
    // A receiver of lookupFinished() may delete the socket, so members are touched afterwards only
    // while self still holds.
    const QPointer self(this);
    emit lookupFinished(int(m_results.size() + m_bindResults.size()));
    if (self && std::exchange(m_connectAfterLookup, false))
        startAsyncConnectSlot();
}

void VExtendedSocket::cancelAsyncLookup()
{
    cleanError();
    if (m_state != SockResolving)
        return;
    m_state = SockIdle;
    m_connectAfterLookup = false;
    // Destroys the lookups that are still running, so none of them can deliver into the lists
    // cleared below.
    m_queryContext.reset();
    m_results.clear();
    m_bindResults.clear();
}

int VExtendedSocket::startAsyncConnect()
{
    cleanError();
    if (m_state > SockWaiting || (m_flags & passive))
        return Refused;
    if (m_state == SockWaiting)
        return 0;
    if (m_state <= SockResolving) {
        // dnsResultsReady() takes this flag back and calls this function again, by then with the
        // state at SockResolved.
        m_connectAfterLookup = true;
        return startAsyncLookup();
    }

    // What is reported when there is nothing to try.
    if (m_results.empty())
        setError(LookupFailure, VYL::LookupNoName);
    else
        setError(IO_ConnectError, EAFNOSUPPORT);
    m_state = SockWaiting;
    m_nextResult = 0;
    const QPointer self(this);
    connectionEvent();
    return self && m_state >= SockWaiting ? 0 : Failed;
}

void VExtendedSocket::cancelAsyncConnect()
{
    if (m_state != SockWaiting || (m_flags & passive))
        return;
    closeDescriptor();
    // The addresses are kept, so a later startAsyncConnect() begins again at the first one without
    // another lookup.
    m_state = SockResolved;
}
