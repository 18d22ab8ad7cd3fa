// Looks a host's IPv4 addresses up from the event loop. Destroying the object abandons the query.
#pragma once

#include "vylcore/addresslookup.h"

#include <QObject>

class QHostInfo;

class VExtendedSocketLookup : public QObject {
    Q_OBJECT

public:
    VExtendedSocketLookup(const QString& host, const QString& port, const VYL::LookupHints& hints);

    bool isWorking() const { return m_working; }
    // In the reverse order of the answer. An unknown service gives port 0.
    const VYL::AddressList& results() const { return m_results; }

signals:
    void resultsReady();

private slots:
    void slotResultsReady(const QHostInfo& answer);

private:
    QString m_port;
    int m_socketType;
    bool m_working = true;
    VYL::AddressList m_results;
};
