// Automatic logins from files in the netrc format, with one entry on each line.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QIODevice;
class VURL;

namespace Nuv {

class NetRC {
public:
    enum LookupMode { ExactMatch = 2, DefaultMatch = 4, PresetMatch = 8 };

    struct AutoLogin {
        QString type; // Usually a protocol.
        QString machine; // A host, "default" or "preset".
        QString login;
        QString password;
        QMap<QString, QStringList> macdef;
    };

    static NetRC* self();

    // Overwrites `login` with the matching entry; a user name in it restricts the search. An empty type means the
    // URL's protocol, and `mode` is a set of LookupMode bits. True whenever the type has entries, even without a match.
    // The files are read once: "nuvnetrc" and, with `useRealNetrc`, ~/.netrc.
    bool lookup(const VURL& url, AutoLogin& login, bool useRealNetrc = false, const QString& type = {},
        int mode = ExactMatch | DefaultMatch);

private:
    void readFile(const QString& path);
    void parse(QIODevice& file);

    QHash<QString, QList<AutoLogin>> m_logins; // By type.
};

} // namespace Nuv
