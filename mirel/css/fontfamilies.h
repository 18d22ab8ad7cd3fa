// Finds the installed font family for a name in a style sheet.
#pragma once

#include <QHash>
#include <QString>

class MirelSettings;

namespace mirel {

class FontFamilies {
public:
    // Generic names give the configured fonts; empty when no family fits.
    QString resolve(const QString& name, const MirelSettings& settings);

    // Looks in a comma-separated list for the whole name, then for a family that has the name among its words, then
    // likewise for the longer part of a name of several words. Letter case and foundries are ignored.
    static QString search(QStringView name, QStringView available);

private:
    QHash<QString, QString> m_found;
};

} // namespace mirel
