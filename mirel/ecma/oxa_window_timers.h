// The timers that scripts have set on one page. The object stops them and deletes itself when the page is cleared.
#pragma once

#include <QHash>
#include <QObject>

class MirelPart;
class QTimer;

namespace Oxa {

class ScriptPage;

class WindowQObject final : public QObject {
public:
    explicit WindowQObject(ScriptPage& page); // The page must be shown.

    // Ids count from 1 and are not used again.
    int installTimeout(const QString& code, int milliseconds, bool singleShot);
    void clearTimeout(int id);

private:
    void pageCleared();

    MirelPart* m_part;
    QHash<int, QTimer*> m_timers;
    int m_lastId = 0;
};

} // namespace Oxa
