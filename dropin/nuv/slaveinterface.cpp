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

// A dialog that is open, and the slaves that have asked the user the same since, each with what it asked.
template<typename Question>
struct OpenDialog {
    using Waiters = std::vector<std::pair<QPointer<SlaveInterface>, Question>>;
    QStringList key;
    Waiters waiting;
};

template<typename Question>
std::list<OpenDialog<Question>>& openDialogs()
{
    static std::list<OpenDialog<Question>> dialogs;
    return dialogs;
}

// The loads of a page ask the user the same at once: a slave whose question is open already waits for the answer, and
// the user answers once, for all of them. `ask` shows the dialog and gives what the user did; `answer` hands that to a
// slave with what it asked and what was shown. A dialog that closed with the job that opened it has had no answer from
// the user: the slave that waited longest asks in its place, and the others go on waiting for that.
template<typename Question, typename Ask, typename Answer>
void askOnce(const QStringList& key, SlaveInterface* slave, Question question, const Ask& ask, const Answer& answer)
{
    std::list<OpenDialog<Question>>& dialogs = openDialogs<Question>();
    if (const auto open = std::ranges::find(dialogs, key, &OpenDialog<Question>::key); open != dialogs.end()) {
        open->waiting.emplace_back(slave, std::move(question));
        return;
    }
    QPointer<SlaveInterface> asker(slave);
    typename OpenDialog<Question>::Waiters waiting;
    for (;;) {
        const auto dialog = dialogs.insert(dialogs.end(), OpenDialog<Question> { key, std::move(waiting) });
        const auto result = ask(asker.data(), question);
        waiting = std::move(dialog->waiting);
        dialogs.erase(dialog);
        if (asker) {
            answer(asker.data(), question, result, question);
            for (auto& [waiter, asked] : waiting) {
                if (waiter)
                    answer(waiter.data(), asked, result, question);
            }
            return;
        }
        std::erase_if(waiting, [](const auto& waiter) { return !waiter.first; });
        if (waiting.empty())
            return;
        std::tie(asker, question) = std::move(waiting.front());
        waiting.erase(waiting.begin());
    }
}

// What a message box asks.
struct MessageQuestion {
    MessageBoxType type;
    QString text;
    QString caption;
    QString buttonYes;
    QString buttonNo;
};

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
    askOnce(
        loginOf(info), this, info,
        [](SlaveInterface* asker, AuthInfo& asked) { return Observer::self()->openPassDlg(asked, asker); },
        [](SlaveInterface* slave, AuthInfo& asked, bool accepted, const AuthInfo& shown) {
            if (accepted) {
                asked.userName = shown.userName;
                asked.password = shown.password;
            }
            asked.dialogAccepted = accepted;
            slave->answerPassword(asked, accepted);
        });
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

// As for a login, a question that several loads ask at once, such as whether to try again after a refused login, is
// asked once.
void SlaveInterface::messageBox(
    MessageBoxType type, const QString& text, const QString& caption, const QString& buttonYes, const QString& buttonNo)
{
    const QPointer self(this);
    Q_EMIT needProgressId();
    if (!self)
        return;
    const QString title = type == MessageBoxType::Silent ? QString::fromUtf8(RalkClient().appId()) : caption;
    const MessageQuestion question { type, text, title, buttonYes, buttonNo };
    askOnce(
        { QString::number(static_cast<int>(type)), text, title, buttonYes, buttonNo }, this, question,
        [](SlaveInterface* asker, const MessageQuestion& asked) {
            return Observer::self()->messageBox(
                asker->m_progressId, asked.type, asked.text, asked.caption, asked.buttonYes, asked.buttonNo, asker);
        },
        [](SlaveInterface* slave, const MessageQuestion& /*asked*/, MessageBoxResult result,
            const MessageQuestion& /*shown*/) { slave->answer(SlaveCommand::MessageBoxAnswer, pack(result)); });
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
