// What the user is told of the files that the program keeps for them: that one could not be read whole, and was
// copied aside before it was written over, or that one could not be saved. A failure to save is told once for each
// file and kind of failure until a save of that file succeeds, however often it recurs meanwhile. The notices wait
// until something shows them (the GUI process's application object does); without that, they are dropped, and only
// the lines on standard error remain.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace VFileNotices {

// Also writes a line to standard error.
void tellDamaged(const QString& path, const QString& copy);
// `text` names the file; `reason` is the kind of failure. The caller writes to standard error what it likes.
void tellNotSaved(const QString& text, const QString& path, const QString& reason);
// From then on, each kind of failure to save that file is told again.
void tellSaved(const QString& path);

// Called after each new notice, which it is to show. Empty, as it is at first, it keeps no notice.
void setWaker(std::function<void()> waker);
// The notices that have not been shown yet, oldest first.
QStringList takePending();

} // namespace VFileNotices
