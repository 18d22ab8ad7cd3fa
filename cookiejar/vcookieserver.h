// The cookie service of the GUI process. Slaves and documents reach it as the IPC object "vcookiejar"; whoever creates
// it gives it that id. It asks the user about new cookies where the policy says so, one dialog at a time, and keeps
// slaves waiting for their Cookie header while a cookie that belongs in it is undecided.
#pragma once

#include "cookiejar/vcookiejar.h"
#include "dropin/gui/vuniqueapplication.h"

#include <QPointer>
#include <QTimer>

#include <vector>

class VCookieWin;

class VCookieServer : public VUniqueApplication {
    Q_OBJECT

public:
    enum class Mode {
        Persistent,
        AcceptAllInMemory, // Neither reads nor writes the user's cookie file and policy.
    };

    // What findCookies() can report of a cookie. The numbers travel in calls.
    enum Field { Domain, Path, Name, Host, Value, ExpireDate, ProtocolVersion, Secure };

    explicit VCookieServer(Mode mode = Mode::Persistent);
    ~VCookieServer() override;

    // A slave's reply may be held back; a caller within the process gets what the jar has now.
    QString findCookies(const QString& url);
    QString findDOMCookies(const QString& url);

    // These may run the confirmation dialog, during which anything of the caller's can be destroyed.
    void addCookies(const QString& url, const QByteArray& headers, qint32 windowId);
    void addDOMCookies(const QString& url, const QByteArray& text, qint32 windowId);
    // Set-Cookie lines that a page's script wrote, which may neither make nor replace an HttpOnly cookie.
    void addScriptCookies(const QString& url, const QByteArray& headers, qint32 windowId);

    // The keys that have cookies.
    QStringList findDomains() const;
    // The fields of the named cookie or, without a name, of all under the key: `domain`, or else the host's home key.
    QStringList findCookies(const QList<int>& fields, const QString& domain, const QString& fqdn, const QString& path,
        const QString& name) const;

    void deleteCookie(const QString& domain, const QString& fqdn, const QString& path, const QString& name);
    void deleteCookiesFromDomain(const QString& domain);
    void deleteSessionCookies(qint32 windowId);
    void deleteSessionCookiesFor(const QString& fqdn, qint32 windowId);
    void deleteAllCookies();

    void setDomainAdvice(const QString& url, const QString& advice);
    QString getDomainAdvice(const QString& url) const;
    void reloadPolicy();
    void shutdown();
    // No user is there to answer from now on: a cookie that the policy would ask about is rejected, as a dialog
    // that is cancelled rejects it, and the policy stays as it is. A question that is open is put away unanswered.
    void stopAsking();

    bool process(
        const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& replyData) override;
    QByteArrayList functions() override;
    QByteArrayList interfaces() override;

    // Acts on the options of the command line.
    int newInstance();
    int newInstance(const QByteArrayList& /*arguments*/) { return 0; }

public Q_SLOTS:
    void slotSave();

private:
    // A slave that waits for its cookies.
    struct CookieRequest {
        RalkClientTransaction* transaction;
        QString url;
        bool DOM;
    };

    void loadCookieJar();
    void saveCookieJar();
    bool writeCookieFile();

    QString findOrHoldBack(const QString& url, bool useDOMFormat);
    bool cookiesPending(const QString& url) const;
    void answerRequests();

    void decide(const VHttpCookieGroup& cookies);
    void checkCookies(VHttpCookieGroup cookies, bool queue);
    VCookieAdvice askUser(const VHttpCookieGroup& cookies);
    VHttpCookieGroup takePendingCookies(const QString& host);

    const Mode m_mode;
    VCookieJar m_cookieJar;
    QList<VHttpCookieGroup> m_pendingCookies; // While a dialog is open, its group is the first.
    std::vector<CookieRequest> m_requestList;
    QTimer m_timer { this };
    bool m_advicePending = false;
    bool m_asking = true;
    QPointer<VCookieWin> m_question; // The dialog that is open.
};
