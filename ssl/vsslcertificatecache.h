// What the user has decided about server certificates, for an hour or for good. It is kept in the file "vsslpolicies".
#pragma once

#include "dropin/vconfig.h"
#include "ssl/vsslcertificate.h"

#include <QDateTime>

#include <functional>
#include <list>
#include <memory>

class VSSLCertificateCache {
public:
    // Any other code is the caller's, and is stored as given.
    enum VSSLCertificatePolicy : int { NoPolicy = 0 };

    VSSLCertificateCache();
    ~VSSLCertificateCache();

    void addCertificate(const VSSLCertificate& certificate, VSSLCertificatePolicy policy, bool permanent = true);

    // A CN is a certificate's subject. A look-up drops the matching entries that have expired.
    VSSLCertificatePolicy getPolicyByCN(const QString& subject);
    VSSLCertificatePolicy getPolicyByCertificate(const VSSLCertificate& certificate);
    bool seenCN(const QString& subject);
    bool seenCertificate(const VSSLCertificate& certificate);
    bool isPermanent(const VSSLCertificate& certificate);

    // Every match, and the first match.
    bool removeByCN(const QString& subject);
    bool removeByCertificate(const VSSLCertificate& certificate);

    void saveToDisk();
    void loadDefaultPolicies();
    void clearList() { m_nodes.clear(); }

private:
    struct VSSLCNode {
        bool isLive() const { return permanent || expires >= QDateTime::currentDateTime(); }

        std::unique_ptr<VSSLCertificate> certificate;
        VSSLCertificatePolicy policy = NoPolicy;
        bool permanent = true;
        QDateTime expires = {};
    };
    using Nodes = std::list<VSSLCNode>;
    using Matcher = std::function<bool(const VSSLCNode&)>;

    static Matcher withSubject(const QString& subject);
    static Matcher withCertificate(const VSSLCertificate& certificate);
    const VSSLCNode* findLive(const Matcher& matches);
    bool removeFirst(const Matcher& matches);
    void takeOut(Nodes::iterator node);

    VConfig m_config;
    Nodes m_nodes; // The most recently used comes first.
};
