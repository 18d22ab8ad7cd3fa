/*
 * Keeps a queue of texts for the user and, by file, the kinds of save failure already told, in one
 * object shared by the process. tell() queues a text only while a waker is set, and then calls it
 * so that it can fetch the text with takePending().
 */
#include "dropin/vfilenotices.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace VFileNotices {
namespace {

struct Notices {
    QHash<QString, QSet<QString>> failuresTold; // The kinds, by file.
    QStringList pending;
    std::function<void()> waker;
};

Notices& notices()
{
    static Notices instance;
    return instance;
}

void tell(const QString& text)
{
    Notices& all = notices();
    if (!all.waker)
        return;
    all.pending.append(text);
    all.waker();
}

} // namespace

void tellDamaged(const QString& path, const QString& copy)
{
    vdWarning() << path << " could not be read whole; it is kept as " << copy << "\n";
    tell(i18n("The file\n%1\ncould not be read whole. It has been kept as\n%2").arg(path, copy));
}

void tellNotSaved(const QString& text, const QString& path, const QString& reason)
{
    QSet<QString>& told = notices().failuresTold[path];
    if (!told.contains(reason)) {
        // Recorded before tell() and even when no waker is set, so a failure dropped then is not
        // told again until tellSaved() forgets it.
        told.insert(reason);
        tell(text);
    }
}

void tellSaved(const QString& path)
{
    notices().failuresTold.remove(path);
}

void setWaker(std::function<void()> waker)
{
    notices().waker = std::move(waker);
}

QStringList takePending()
{
    return std::exchange(notices().pending, {});
}

} // namespace VFileNotices
