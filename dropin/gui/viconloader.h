// The process's pixmaps by name. It holds what was registered and reads no files.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

class VIconLoader {
public:
    static VIconLoader* self();

    void registerIcon(const QString& name, const QPixmap& pixmap) { m_pixmaps.insert(name, pixmap); }
    // A null pixmap for a name that was never registered.
    QPixmap loadIcon(const QString& name, int /*group*/ = 0, int /*size*/ = 0, int /*state*/ = 0) const
    {
        return m_pixmaps.value(name);
    }

private:
    VIconLoader() = default;

    QHash<QString, QPixmap> m_pixmaps;
};
