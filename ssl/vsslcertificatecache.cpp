/*
 * Keeps a list of decisions about certificates and mirrors it in a configuration file with one
 * group per subject. The constructor loads the list; adding, removing and destruction write it
 * out. Look-ups share one search that discards expired matches and moves the hit to the front, so
 * even a query changes the list. Matchers let the same search and removal code work by subject or
 * by certificate.
 */
#include "ssl/vsslcertificatecache.h"

#include "ssl/sslfiles.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr auto fileName = "vsslpolicies"_L1;
constexpr auto certificateKey = "Certificate"_L1;
constexpr auto policyKey = "Policy"_L1;
constexpr auto expiresKey = "Expires"_L1;
constexpr auto permanentKey = "Permanent"_L1;
constexpr qint64 temporaryLifetime = 60 * 60;

} // namespace

VSSLCertificateCache::VSSLCertificateCache()
    : m_config(fileName, false, false)
{
    SslFiles::addResourceType();
    loadDefaultPolicies();
}

VSSLCertificateCache::~VSSLCertificateCache()
{
    saveToDisk();
}

void VSSLCertificateCache::loadDefaultPolicies()
{
    // Taken once, so that all groups are judged against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& group : m_config.groupList()) {
        if (group.isEmpty())
            continue;
        m_config.setGroup(group);
        VSSLCNode node { VSSLCertificate::fromString(m_config.readEntry(certificateKey).toLocal8Bit()),
            static_cast<VSSLCertificatePolicy>(m_config.readNumEntry(policyKey)), m_config.readBoolEntry(permanentKey),
            m_config.readDateTimeEntry(expiresKey) };
        // Expiry is tested first, so an outdated group is deleted even if its certificate cannot
        // be read. A current group with an unreadable certificate stays in the configuration but
        // does not enter the list.
        if (!node.permanent && node.expires < now)
            m_config.deleteGroup(group);
        else if (node.certificate)
            m_nodes.push_back(std::move(node));
    }
}

void VSSLCertificateCache::saveToDisk()
{
    for (const VSSLCNode& node : m_nodes) {
        if (!node.isLive())
            continue;
        m_config.setGroup(node.certificate->getSubject());
        m_config.writeEntry(certificateKey, node.certificate->toString());
        m_config.writeEntry(policyKey, static_cast<int>(node.policy));
        m_config.writeEntry(expiresKey, node.expires);
        m_config.writeEntry(permanentKey, node.permanent);
    }
    // The file is closed to others before sync writes the entries out.
    SslFiles::makePrivate(fileName);
    m_config.sync();
}

void VSSLCertificateCache::addCertificate(
    const VSSLCertificate& certificate, VSSLCertificatePolicy policy, bool permanent)
{
    // An equal certificate has its entry updated in place, even if it had expired; otherwise a new
    // one goes to the front.
    auto node = std::ranges::find_if(m_nodes, withCertificate(certificate));
    if (node == m_nodes.end())
        node = m_nodes.insert(m_nodes.begin(), { certificate.replicate() });
    node->policy = policy;
    node->permanent = permanent;
    // A permanent entry's date is not consulted, so it can stay as it was. A temporary one added
    // at 10:00 is live up to and including 11:00.
    if (!permanent)
        node->expires = QDateTime::currentDateTime().addSecs(temporaryLifetime);
    saveToDisk();
}

VSSLCertificateCache::Matcher VSSLCertificateCache::withSubject(const QString& subject)
{
    // The matcher refers to the caller's subject, so it must not be kept beyond the call. The same
    // holds for withCertificate.
    return [&subject](const VSSLCNode& node) { return node.certificate->getSubject() == subject; };
}

VSSLCertificateCache::Matcher VSSLCertificateCache::withCertificate(const VSSLCertificate& certificate)
{
    // Relies on each node having a certificate: loading skips null ones, and addCertificate makes
    // a copy.
    return [&certificate](const VSSLCNode& node) { return *node.certificate == certificate; };
}

const VSSLCertificateCache::VSSLCNode* VSSLCertificateCache::findLive(const Matcher& matches)
{
    Nodes::iterator node;
    // Each round either returns or removes an expired match, so the loop ends. If the first of two
    // matches has expired, it goes and the second is tried.
    while ((node = std::ranges::find_if(m_nodes, matches)) != m_nodes.end()) {
        if (node->isLive()) {
            // Splicing relinks the node without moving it in memory, so the iterator stays valid
            // for the return. The pointer holds until the node is removed.
            m_nodes.splice(m_nodes.begin(), m_nodes, node);
            return &*node;
        }
        takeOut(node);
    }
    return nullptr;
}

// The group must go before the node, whose certificate supplies its name. Saving is left to the
// caller or to the next saveToDisk.
void VSSLCertificateCache::takeOut(Nodes::iterator node)
{
    // An empty subject is filed in the default group.
    m_config.setGroup(node->certificate->getSubject());
    m_config.deleteGroup(m_config.group());
    m_nodes.erase(node);
}

VSSLCertificateCache::VSSLCertificatePolicy VSSLCertificateCache::getPolicyByCN(const QString& subject)
{
    const VSSLCNode* node = findLive(withSubject(subject));
    // NoPolicy can also be a stored value; seenCN tells that from having no entry.
    return node ? node->policy : NoPolicy;
}

VSSLCertificateCache::VSSLCertificatePolicy VSSLCertificateCache::getPolicyByCertificate(
    const VSSLCertificate& certificate)
{
    const VSSLCNode* node = findLive(withCertificate(certificate));
    return node ? node->policy : NoPolicy;
}

bool VSSLCertificateCache::seenCN(const QString& subject)
{
    return findLive(withSubject(subject)) != nullptr;
}

bool VSSLCertificateCache::seenCertificate(const VSSLCertificate& certificate)
{
    return findLive(withCertificate(certificate)) != nullptr;
}

bool VSSLCertificateCache::isPermanent(const VSSLCertificate& certificate)
{
    const VSSLCNode* node = findLive(withCertificate(certificate));
    return node && node->permanent;
}

// Expired entries match here too, since liveness is not tested.
bool VSSLCertificateCache::removeFirst(const Matcher& matches)
{
    const auto node = std::ranges::find_if(m_nodes, matches);
    if (node == m_nodes.end())
        return false;
    takeOut(node);
    saveToDisk();
    return true;
}

bool VSSLCertificateCache::removeByCN(const QString& subject)
{
    bool removed = false;
    // Each round removes and saves one entry. With two matches, the third round finds none and
    // ends the loop.
    while (removeFirst(withSubject(subject)))
        removed = true;
    return removed;
}

bool VSSLCertificateCache::removeByCertificate(const VSSLCertificate& certificate)
{
    return removeFirst(withCertificate(certificate));
}
