#include "dropin/nuv/slaveinterface.h"

#include "dropin/connection.h"
#include "dropin/nuv/observer.h"
#include "dropin/ralkclient.h"
#include "dropin/vdebug.h"
#include "vylcore/datastream.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <list>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

template<typename Value>
Value take(QDataStream& stream)
{
    Value value {};
    stream >> value;
    return value;
}

using Waiter = std::pair<QPointer<SlaveInterface>, AuthInfo>;

// A password dialog that is open, and the slaves that have asked for the same login since.
struct OpenPrompt {
    QStringList login;
    std::vector<Waiter> waiting;
};

std::list<OpenPrompt>& openPrompts()
{
    static std::list<OpenPrompt> prompts;
    return prompts;
}

// What the user is asked for: the same prompt, server, realm and user. A server's name is the same in any case, and
// its port the same whether it is written out or not.
QStringList loginOf(const AuthInfo& info)
{
    const VURL& url = info.url;
    const int port = url.port() != 0 ? url.port() : (url.protocol() == "https"_L1 ? 443 : 80);
    return { url.protocol(), url.host().toLower(), QString::number(port), info.prompt, info.commentLabel, info.realm,
        info.userName, info.userReadOnly ? u"fixed"_s : QString() };
}

} // namespace

SlaveInterface::SlaveInterface(Connection* connection)
    : m_pConnection(connection)
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool SlaveInterface::dispatch()
{
    Q_ASSERT(m_pConnection);
    int code = 0;
    QByteArray payload;
    switch (m_pConnection->readArrived(&code, payload)) {
    case Connection::Arrival::Frame:
        return dispatch(static_cast<SlaveMessage>(code), payload);
    case Connection::Arrival::Incomplete:
        return true;
    case Connection::Arrival::Failed:
        break;
    }
    return false;
}

bool SlaveInterface::dispatch(SlaveMessage message, const QByteArray& payload)
{
    if (message == SlaveMessage::Data) {
        Q_EMIT data(payload);
        return true;
    }
    VDataStream stream(payload);
    if (dispatchProgress(message, stream) || dispatchRequest(message, stream) || dispatchNotice(message, stream))
        return true;
    vdWarning() << "Slave sends unknown command (" << static_cast<int>(message) << "), dropping slave\n";
    return false;
}

// The messages that move a job on.
bool SlaveInterface::dispatchProgress(SlaveMessage message, QDataStream& stream)
{
    switch (message) {
    case SlaveMessage::MetaData:
        Q_EMIT metaData(take<MetaData>(stream));
        return true;
    case SlaveMessage::TotalSize:
        Q_EMIT totalSize(take<quint32>(stream));
        return true;
    case SlaveMessage::ProcessedSize:
        Q_EMIT processedSize(take<quint32>(stream));
        return true;
    case SlaveMessage::InfoMessage:
        Q_EMIT infoMessage(take<QString>(stream));
        return true;
    case SlaveMessage::Redirection:
        Q_EMIT redirection(take<VURL>(stream));
        return true;
    case SlaveMessage::Finished:
        Q_EMIT finished();
        return true;
    case SlaveMessage::Error: {
        const auto code = take<qint32>(stream);
        Q_EMIT error(code, take<QString>(stream));
        return true;
    }
    default:
        return false;
    }
}

// The messages that are answered.
bool SlaveInterface::dispatchRequest(SlaveMessage message, QDataStream& stream)
{
    switch (message) {
    case SlaveMessage::DataRequest:
        Q_EMIT dataReq();
        return true;
    case SlaveMessage::NeedPassword: {
        auto info = take<AuthInfo>(stream);
        openPassDlg(info);
        return true;
    }
    case SlaveMessage::MessageBox: {
        const auto type = take<MessageBoxType>(stream);
        const auto text = take<QString>(stream);
        const auto caption = take<QString>(stream);
        const auto buttonYes = take<QString>(stream);
        messageBox(type, text, caption, buttonYes, take<QString>(stream));
        return true;
    }
    case SlaveMessage::MimeType:
        reportMimeType(take<QString>(stream));
        return true;
    case SlaveMessage::NetworkRequest: {
        const auto host = take<QString>(stream);
        requestNetwork(host, take<QString>(stream));
        return true;
    }
    default:
        return false;
    }
}

// The rest, which none of our handlers sends.
bool SlaveInterface::dispatchNotice(SlaveMessage message, QDataStream& stream)
{
    switch (message) {
    case SlaveMessage::Speed:
        Q_EMIT speed(take<quint32>(stream));
        return true;
    case SlaveMessage::ErrorPage:
        Q_EMIT errorPage();
        return true;
    case SlaveMessage::Warning:
        Q_EMIT warning(take<QString>(stream));
        return true;
    case SlaveMessage::GettingFile:
        Q_EMIT gettingFile(take<QString>(stream));
        return true;
    case SlaveMessage::Connected:
        Q_EMIT connected();
        return true;
    case SlaveMessage::StatEntry:
        Q_EMIT statEntry(take<UDSEntry>(stream));
        return true;
    case SlaveMessage::ListEntries:
        Q_EMIT listEntries(take<UDSEntryList>(stream));
        return true;
    case SlaveMessage::CanResume:
        Q_EMIT canResume(take<quint32>(stream));
        return true;
    case SlaveMessage::Resume:
        Q_EMIT canResume(0);
        return true;
    case SlaveMessage::SlaveStatus: {
        const auto pid = take<qint32>(stream);
        const QByteArray protocol = readCString(stream);
        const auto host = take<QString>(stream);
        Q_EMIT slaveStatus(pid, protocol, host, take<bool>(stream));
        return true;
    }
    case SlaveMessage::NetworkDrop: {
        const auto host = take<QString>(stream);
        dropNetwork(host, take<QString>(stream));
        return true;
    }
    case SlaveMessage::NeedSubURLData:
        Q_EMIT needSubURLData();
        return true;
    case SlaveMessage::AuthenticationKey:
        reportAuthenticationKey(stream);
        return true;
    case SlaveMessage::DeleteAuthorization:
        Q_EMIT delAuthorization(readCString(stream));
        return true;
    default:
        return false;
    }
}

void SlaveInterface::reportMimeType(const QString& type)
{
    const QPointer self(this);
    Q_EMIT mimeType(type);
    if (self && m_pConnection && !m_pConnection->suspended())
        answer(SlaveCommand::Cancel);
}

void SlaveInterface::reportAuthenticationKey(QDataStream& stream)
{
    const QByteArray key = readCString(stream);
    const QByteArray groupKey = readCString(stream);
    const QPointer self(this);
    Q_EMIT authenticationKey(key, groupKey);
    if (self)
        Q_EMIT authorizationKey(key, groupKey, take<bool>(stream));
}

// The resources of a page behind one login ask for it at once: the user answers once, for all of them.
void SlaveInterface::openPassDlg(AuthInfo& info)
{
    std::list<OpenPrompt>& prompts = openPrompts();
    const QStringList login = loginOf(info);
    if (const auto open = std::ranges::find(prompts, login, &OpenPrompt::login); open != prompts.end()) {
        open->waiting.emplace_back(this, info);
        return;
    }
    QPointer<SlaveInterface> asker(this);
    AuthInfo asked = info;
    std::vector<Waiter> waiting;
    for (;;) {
        const auto prompt = prompts.insert(prompts.end(), OpenPrompt { login, std::move(waiting) });
        const bool accepted = Observer::self()->openPassDlg(asked, asker);
        waiting = std::move(prompt->waiting);
        prompts.erase(prompt);
        std::erase_if(waiting, [](const Waiter& waiter) { return !waiter.first; });
        if (asker) {
            asker->answerPassword(asked, accepted);
            break;
        }
        // A dialog that closed with the job that opened it has had no answer from the user: the slave that waited
        // longest asks in its place, and the others go on waiting for that.
        if (waiting.empty())
            return;
        std::tie(asker, asked) = std::move(waiting.front());
        waiting.erase(waiting.begin());
    }
    for (auto& [waiter, waiterInfo] : waiting) {
        if (!waiter)
            continue;
        if (asked.dialogAccepted) {
            waiterInfo.userName = asked.userName;
            waiterInfo.password = asked.password;
        }
        waiterInfo.dialogAccepted = asked.dialogAccepted;
        waiter->answerPassword(waiterInfo, asked.dialogAccepted);
    }
}

void SlaveInterface::answerPassword(const AuthInfo& info, bool accepted)
{
    if (accepted)
        answer(SlaveCommand::PasswordAnswer, pack(info));
    else
        answer(SlaveCommand::Cancel);
}

void SlaveInterface::openPassDlg(const QString& prompt, const QString& user, bool readOnly)
{
    openPassDlg(prompt, user, {}, {}, {}, readOnly);
}

void SlaveInterface::openPassDlg(const QString& prompt, const QString& user, const QString& caption,
    const QString& comment, const QString& commentLabel, bool readOnly)
{
    AuthInfo info;
    info.prompt = prompt;
    info.userName = user;
    info.caption = caption;
    info.comment = comment;
    info.commentLabel = commentLabel;
    info.userReadOnly = readOnly;
    openPassDlg(info);
}

void SlaveInterface::messageBox(
    MessageBoxType type, const QString& text, const QString& caption, const QString& buttonYes, const QString& buttonNo)
{
    const QPointer self(this);
    Q_EMIT needProgressId();
    if (!self)
        return;
    const QString title = type == MessageBoxType::Silent ? QString::fromUtf8(RalkClient().appId()) : caption;
    const MessageBoxResult result
        = Observer::self()->messageBox(m_progressId, type, text, title, buttonYes, buttonNo, this);
    if (self)
        answer(SlaveCommand::MessageBoxAnswer, pack(result));
}

void SlaveInterface::requestNetwork(const QString& /*host*/, const QString& /*slaveId*/)
{
    answer(SlaveCommand::NetworkStatus, pack(true));
}

void SlaveInterface::sendResumeAnswer(bool resume)
{
    answer(resume ? SlaveCommand::ResumeAnswer : SlaveCommand::Cancel);
}

// Ahead of any queued frame, because the slave is blocked until it comes.
void SlaveInterface::answer(SlaveCommand command, const QByteArray& payload)
{
    if (m_pConnection)
        m_pConnection->sendnow(static_cast<int>(command), payload);
}

} // namespace Nuv
