#include "vylcore/vextendedsocketlookup.h"

#include <QHostInfo>

#include <algorithm>

VExtendedSocketLookup::VExtendedSocketLookup(const QString& host, const QString& port, const VYL::LookupHints& hints)
    : m_port(port)
    , m_socketType(hints.socketType ? hints.socketType : SOCK_STREAM)
{
    // By name: Qt 6.4 leaks a functor whose context dies before the answer.
    QHostInfo::lookupHost(host, this, SLOT(slotResultsReady(QHostInfo)));
}

void VExtendedSocketLookup::slotResultsReady(const QHostInfo& answer)
{
    const int port = std::max(0, VYL::servicePort(m_port.toLatin1(), m_socketType));
    const int protocol = m_socketType == SOCK_DGRAM ? IPPROTO_UDP : IPPROTO_TCP;
    for (const QHostAddress& address : answer.addresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const in_addr host { htonl(address.toIPv4Address()) };
        m_results.push_back(VYL::AddressEntry::inet(host, port, m_socketType, protocol));
    }
    std::ranges::reverse(m_results);
    m_working = false;
    emit resultsReady();
}

// Kept apart from the library's other meta-objects, which every program links: this class needs Qt Network.
#include "moc_vextendedsocketlookup.cpp"
