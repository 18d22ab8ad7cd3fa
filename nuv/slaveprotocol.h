// What the GUI process and a slave say to each other on the command pipes. Brackets list the values of a payload in
// the form of datastream.h; "raw" means that the payload is the bytes themselves.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace Nuv {

// From the GUI process. A job is SetConfig, SetMetaData (transfers only), SetHost, then Get or Special.
enum class SlaveCommand {
    SetHost = 48, // [QString host, qint32 port, QString user, QString password]
    Get = 67, // [VURL]
    Special = 77, // [SpecialCommand, ...]
    SetMetaData = 80, // [MetaData]
    SetConfig = 85, // [MetaData]

    // Answers to a slave that is waiting.
    NetworkStatus = 28, // [bool]
    Cancel = 65,
    PasswordAnswer = 78, // [AuthInfo]
    MessageBoxAnswer = 83, // [qint32 result]
    ResumeAnswer = 84,
    Data = 100, // raw; an empty block ends the upload
};

enum class SpecialCommand : qint32 {
    Post = 1, // followed by [VURL]
    UpdateCache = 2, // followed by [VURL, bool noCache, qint32 expiryDate]
};

// From a slave. A job ends with Finished or Error.
enum class SlaveMessage {
    TotalSize = 10, // [quint32]
    ProcessedSize = 11, // [quint32]
    Speed = 12, // [quint32 bytes per second]
    Redirection = 20, // [VURL]
    MimeType = 21, // [QString]
    ErrorPage = 22,
    Warning = 23, // [QString]
    GettingFile = 24, // [QString]
    NeedPassword = 25, // [AuthInfo]
    InfoMessage = 26, // [QString]
    MetaData = 27, // [MetaData]
    MessageBox = 29, // [qint32 type, QString text, QString caption, QString yes, QString no]
    Data = 100, // raw
    DataRequest = 101,
    Error = 102, // [qint32 code, QString text]
    Connected = 103,
    Finished = 104,
    StatEntry = 105, // [UDSEntry]
    ListEntries = 106, // [UDSEntryList]
    CanResume = 108, // [quint32 offset]
    SlaveStatus = 109, // [qint32 pid, CString, QString, bool]
    NetworkRequest = 111, // [QString, QString]
    NetworkDrop = 112, // [QString, QString]
    NeedSubURLData = 113,
    Resume = 114,
    AuthenticationKey = 115, // [CString key, CString groupKey, bool keepPassword]
    DeleteAuthorization = 116, // [CString key]
};

enum class MessageBoxType : qint32 {
    QuestionYesNo = 1,
    WarningYesNo = 2,
    WarningContinueCancel = 3,
    Information = 5,
    Silent = 6, // Answered with Ok, without showing anything.
};

// Continue is answered with Yes, Cancel with No.
enum class MessageBoxResult : qint32 { Ok = 1, Yes = 3, No = 4 };

// Sizes and dates have four bytes on the wire; values beyond that travel as the nearest one that fits.
constexpr quint32 toWireSize(quint64 size)
{
    return static_cast<quint32>(std::min<quint64>(size, std::numeric_limits<quint32>::max()));
}

constexpr qint32 toWireLong(qint64 value)
{
    using Limits = std::numeric_limits<qint32>;
    return static_cast<qint32>(std::clamp<qint64>(value, Limits::min(), Limits::max()));
}

// The slave program finds its pipes on these descriptors.
enum SlaveDescriptor : int { CommandInputFd = 3, CommandOutputFd, IpcInputFd, IpcOutputFd, FirstUnusedFd };

// Given this in place of a protocol, the slave program becomes the browser's slave factory: it reads requests from
// the socket on CommandInputFd, each a protocol's name with the slave's four pipe ends in that order, forks a slave
// for each and answers with the slave's process id, or 0 if there is none. It ends when the socket closes.
inline constexpr char SlaveFactoryArgument[] = "--factory";

} // namespace Nuv
