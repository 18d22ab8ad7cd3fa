// Character sets and encodings: their names, their text codecs, and the conversion of HTML entities.
// What concerns fonts is in dropin/gui/vfontcharsets.h. The one instance is VGlobal::charsets().
#pragma once

#include "vylcore/entities.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QTextCodec;
class VConfig;

// The numbers are stored in settings and history, and serve as the encoding hints of VURL.
enum class VCharSet : int {
    Latin1 = 0,
    Any = 1,
    Iso8859_2 = 2,
    Iso8859_3 = 3,
    Iso8859_4 = 4,
    Iso8859_5 = 5,
    Iso8859_6 = 6,
    Iso8859_7 = 7,
    Iso8859_8 = 8,
    Iso8859_9 = 9,
    Iso8859_10 = 10,
    Iso8859_11 = 11,
    Iso8859_12 = 12,
    Iso8859_13 = 13,
    Iso8859_14 = 14,
    Iso8859_15 = 15,
    Koi8R = 16,
    Japanese = 17,
    Korean = 18,
    Thai = 19,
    Chinese = 20,
    ChineseTaiwan = 21,
    Unicode = 22,
    Gbk = 23,
    Big5 = 24,
    Tscii = 25,
    Koi8U = 26,
    Cp1251 = 27,
    Pt154 = 28,
};

class VCharsets {
public:
    VCharsets();
    virtual ~VCharsets();
    Q_DISABLE_COPY_MOVE(VCharsets)

    // Never null: an empty name means the locale's encoding, and an unknown one gives Latin-1 with ok false.
    QTextCodec* codecForName(const QString& name) const;
    QTextCodec* codecForName(const QString& name, bool& ok) const;

    // The preferred character set of an encoding; Unicode when it has none.
    VCharSet charsetForEncoding(const QString& encoding, bool noUnicode = false) const;
    static VCharSet charsetForLocale();

    static QString name(VCharSet charSet); // "any" for an unknown number.
    static QString xCharsetName(VCharSet charSet); // As X font names spell it: "iso8859-1".
    static VCharSet nameToID(const QString& name); // Takes either spelling; Any when unknown.
    static VCharSet xNameToID(const QString& xName);

    // Fonts are addressed through Unicode, so every family offers every known character set.
    static bool isAvailable(VCharSet charSet);
    static bool isAvailable(const QString& name);
    static QList<VCharSet> availableCharsets(const QString& family = {});
    static QStringList availableCharsetNames(const QString& family = {}); // X names.

    QStringList availableEncodingNames() const;
    QString languageForEncoding(const QString& encoding) const;
    QStringList descriptiveEncodingNames() const; // "Western European ( iso-8859-1 )", sorted.
    static QString encodingForName(const QString& descriptiveName);

    // The character for "amp", "&amp", "#38" or "&#x26" (no ";"), or the null character.
    static QChar fromEntity(const QString& text);
    // The same for the longest leading part of the text that is an entity; length is 0 when there is none.
    static QChar fromEntity(const QString& text, int& length);
    static QString toEntity(QChar character);

private:
    QTextCodec* findCodec(const QString& lowerCaseName) const;
    VConfig& configGroup(const char* group) const;
    QString configEntry(const char* group, const QString& key) const;
    QList<VCharSet> listedCharsets(const QString& lowerCaseEncoding) const;

    mutable std::unique_ptr<VConfig> m_config; // Read on first need.
    mutable QHash<QString, QTextCodec*> m_codecs; // Null for a name that is known to fail.
};
