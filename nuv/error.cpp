/*
 * Turns the code and the text of a failure into a message for the user. Codes whose message is not
 * simply a sentence around the text are answered first, and the others are looked up in a table. A
 * code found in neither place gets a sentence that gives its number, so that only a cancelled
 * request is left without words of its own.
 */
#include "nuv/error.h"

#include "dropin/vlocale.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

// Passed to the sentences as an argument, which keeps it out of the strings that are translated.
constexpr auto reportAddress = "the Wanderlin issue tracker"_L1;

struct ErrorSentence {
    int code;
    // The untranslated sentence: i18n() is applied to it only when a message is built.
    const char* text;
};

// The order is free, since the table is searched by code, but the first entry would win if a code
// stood twice. Only one argument is filled in, so a sentence may use %1 and no other marker.
constexpr ErrorSentence sentences[] = {
    { ErrCannotOpenForReading, "Could not read\n%1" },
    { ErrCannotOpenForWriting, "Could not write to\n%1" },
    { ErrCannotStartProcess, "Could not start process\n%1" },
    { ErrMalformedUrl, "Malformed URL\n%1" },
    { ErrUnsupportedProtocol, "The protocol %1\n is not supported." },
    { ErrOnlyFilterProtocol, "The protocol %1\nis only a filter protocol.\n" },
    { ErrUnsupportedAction, "Unsupported action\n%1" },
    { ErrIsDirectory, "%1\n is a directory,\nbut a file was expected." },
    { ErrIsFile, "%1\n is a file,\nbut a directory was expected." },
    { ErrDoesNotExist, "The file or directory\n%1\ndoes not exist." },
    { ErrFileExists, "A file named\n%1\nalready exists." },
    { ErrDirectoryExists, "A directory named\n%1\nalready exists." },
    { ErrUnknownHost, "Unknown host\n%1" },
    { ErrAccessDenied, "Access denied to\n%1" },
    { ErrWriteAccessDenied, "Access denied\nCould not write to\n%1" },
    { ErrCannotEnterDirectory, "Could not enter directory\n%1" },
    { ErrNoDirectoryService, "The protocol %1\ndoes not implement a directory service." },
    { ErrCyclicLink, "Found a cyclic link in\n%1" },
    { ErrCyclicCopy, "Found a cyclic link while copying\n%1" },
    { ErrCannotCreateSocket, "Could not create socket for accessing\n%1" },
    { ErrCannotConnect, "Could not connect to host\n%1" },
    { ErrConnectionBroken, "Connection to host\n%1\nis broken" },
    { ErrNotFilterProtocol, "The protocol %1\nis not a filter protocol" },
    { ErrCannotMount, "Could not mount device.\nThe reported error was:\n\n%1" },
    { ErrCannotUnmount, "Could not unmount device.\nThe reported error was:\n\n%1" },
    { ErrCannotRead, "Could not read file\n%1" },
    { ErrCannotWrite, "Could not write to file\n%1" },
    { ErrCannotBind, "Could not bind\n%1" },
    { ErrCannotListen, "Could not listen\n%1" },
    { ErrCannotAccept, "Could not accept\n%1" },
    { ErrCannotAccess, "Could not access\n%1" },
    { ErrCannotEndListing, "Could not terminate listing\n%1" },
    { ErrCannotMakeDirectory, "Could not make directory\n%1" },
    { ErrCannotRemoveDirectory, "Could not remove directory\n%1" },
    { ErrCannotResume, "Could not resume file %1" },
    { ErrCannotRename, "Could not rename file %1" },
    { ErrCannotChangePermissions, "Could not change permissions for\n%1" },
    { ErrCannotDelete, "Could not delete file %1" },
    { ErrSlaveDied, "The process for the\n%1 protocol\ndied unexpectedly." },
    { ErrOutOfMemory, "Error. Out of Memory.\n%1" },
    { ErrUnknownProxyHost, "Unknown proxy host\n%1" },
    { ErrUnsupportedAuthentication, "Authorization failed, %1 authentication not supported" },
    { ErrAborted, "User canceled action\n%1" },
    { ErrInternalServer, "Internal error in server\n%1" },
    { ErrServerTimeout, "Timeout on server\n%1" },
    { ErrUnknown, "Unknown error\n%1" },
    { ErrUnknownInterrupt, "Unknown interrupt\n%1" },
    { ErrCannotDeleteOriginal, "Could not delete original file %1.\nPlease check permissions." },
    { ErrCannotDeletePartial, "Could not delete partial file %1.\nPlease check permissions." },
    { ErrCannotRenameOriginal, "Could not rename original file %1.\nPlease check permissions." },
    { ErrCannotRenamePartial, "Could not rename partial file %1.\nPlease check permissions." },
    { ErrCannotSymlink, "Could not create symlink %1.\nPlease check permissions." },
};

} // namespace

QString buildErrorString(int code, const QString& text)
{
    switch (code) {
    // A null string tells the caller that there is nothing to show. ErrAborted, in contrast, has a
    // sentence in the table.
    case ErrUserCanceled:
        return {};
    case ErrSlaveMessage:
    case ErrNoContent:
        return text;
    case ErrInternal:
        // One call fills both markers by number, so %1 takes the text although %2 comes first.
        // With two calls in a row, the "%2" of a text such as "a%2Fb" would be taken for a marker
        // and replaced by the address.
        return i18n("Internal Error\nPlease send a full bug report at %2\n\n%1").arg(text, reportAddress);
    }

    const auto* sentence = std::ranges::find(sentences, code, &ErrorSentence::code);
    if (sentence != std::end(sentences))
        return i18n(sentence->text).arg(text);
    // NoError comes here as well, having no entry, and so do the numbers that the enumeration
    // skips: 36 gives "Unknown error code 36" with the text on the next line.
    return i18n("Unknown error code %1\n%2\n\nPlease send a full bug report at %3.")
        .arg(QString::number(code), text, reportAddress);
}

} // namespace Nuv
