// The files of the secure-transport classes, and the keeping of passwords in them.
#pragma once

#include <QString>

namespace SslFiles {

// Registers the resource type "vssl". Doing so again gives a debug line, unless `quiet`.
void addResourceType(bool quiet = false);

// Creates the user's copy of the configuration file if need be, and closes it to everyone else.
void makePrivate(const QString& configName);

// Encrypts under a random key that lies in a private file of its own, so that a store alone gives no password away.
// Empty if there can be no key.
QString protectPassword(const QString& password);
// Text that is not in the protected form is the password itself.
QString recoverPassword(const QString& stored);

} // namespace SslFiles
