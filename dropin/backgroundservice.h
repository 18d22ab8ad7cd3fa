// One named background service that runs in a forked copy of the process. It needs no application object, so protocol
// slaves use it directly.
#pragma once

#include <QString>
#include <QStringList>

namespace BackgroundService {

using Entry = int (*)(int argc, char** argv);

// What the entry function is called with; by default, no arguments.
void setArguments(int argc, char** argv);

// Replaces any earlier binding.
void setService(const QString& name, Entry entry);

// Forks a child that runs the bound entry function and exits with status 0. Nobody waits for it. Returns false if
// `path` is not the bound name or the fork fails.
bool startServiceByDesktopPath(const QString& path);

// Services asked for by name always run in the GUI process, so this starts nothing and returns false: "no error".
bool startServiceByDesktopName(const QString& name, const QStringList& arguments = {}, QString* error = nullptr);

} // namespace BackgroundService
