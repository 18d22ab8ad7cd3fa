// The ways in which a request can fail, and the sentences that tell the user. A failure travels as one of these codes
// and one text: usually the URL, file, host or protocol concerned.
#pragma once

#include <QString>

namespace Nuv {

// Codes are plain integers on the wire and in jobs, hence an unscoped enumeration.
enum Error : int {
    NoError = 0,
    ErrCannotOpenForReading = 1,
    ErrCannotOpenForWriting = 2,
    ErrCannotStartProcess = 3,
    ErrInternal = 4,
    ErrMalformedUrl = 5,
    ErrUnsupportedProtocol = 6,
    ErrOnlyFilterProtocol = 7,
    ErrUnsupportedAction = 8,
    ErrIsDirectory = 9,
    ErrIsFile = 10,
    ErrDoesNotExist = 11,
    ErrFileExists = 12,
    ErrDirectoryExists = 13,
    ErrUnknownHost = 14,
    ErrAccessDenied = 15,
    ErrWriteAccessDenied = 16,
    ErrCannotEnterDirectory = 17,
    ErrNoDirectoryService = 18,
    ErrCyclicLink = 19,
    ErrUserCanceled = 20, // Never shown.
    ErrCyclicCopy = 21,
    ErrCannotCreateSocket = 22,
    ErrCannotConnect = 23,
    ErrConnectionBroken = 24,
    ErrNotFilterProtocol = 25,
    ErrCannotMount = 26,
    ErrCannotUnmount = 27,
    ErrCannotRead = 28,
    ErrCannotWrite = 29,
    ErrCannotBind = 30,
    ErrCannotListen = 31,
    ErrCannotAccept = 32,
    ErrSlaveMessage = 33, // The text is the whole message.
    ErrCannotAccess = 34,
    ErrCannotEndListing = 35,
    ErrCannotMakeDirectory = 37,
    ErrCannotRemoveDirectory = 38,
    ErrCannotResume = 39,
    ErrCannotRename = 40,
    ErrCannotChangePermissions = 41,
    ErrCannotDelete = 42,
    ErrSlaveDied = 43,
    ErrOutOfMemory = 44,
    ErrUnknownProxyHost = 45,
    ErrUnsupportedAuthentication = 46,
    ErrAborted = 47,
    ErrInternalServer = 48,
    ErrServerTimeout = 49,
    ErrUnknown = 51,
    ErrUnknownInterrupt = 53,
    ErrCannotDeleteOriginal = 54,
    ErrCannotDeletePartial = 55,
    ErrCannotRenameOriginal = 56,
    ErrCannotRenamePartial = 57,
    ErrCannotSymlink = 59,
    ErrNoContent = 60, // The text is the whole message.
};

// The translated sentence for any code, known or not.
QString buildErrorString(int code, const QString& text);

} // namespace Nuv
