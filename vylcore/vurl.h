// A URL as a value: parsed into its parts, resolved against a base, compared, printed and streamed.
// The path is kept both decoded and as it was written, so that a URL prints as it was given.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>

class QDataStream;
class QUrl;

// An encoding hint is the number of a VCharSet and names the encoding of %-escapes; 0 means UTF-8.
class VURL {
public:
    class List;

    enum class TrailingSlash { Remove = -1, Keep = 0, Add = 1 };

    VURL() = default; // Empty and malformed.
    explicit VURL(const QString& text, int encodingHint = 0);
    explicit VURL(const char* latin1Text, int encodingHint = 0);
    explicit VURL(const QUrl& url);
    VURL(const VURL& base, const QString& reference, int encodingHint = 0);

    VURL& operator=(const QString& text) { return *this = VURL(text); }
    VURL& operator=(const char* latin1Text) { return *this = VURL(latin1Text); }
    VURL& operator=(const QUrl& url) { return *this = VURL(url); }

    void reset() { *this = VURL(); }

    bool isMalformed() const { return m_malformed; }
    bool isValid() const { return !m_malformed; }
    bool isEmpty() const { return m_path.isEmpty() && m_protocol.isEmpty(); }
    bool isLocalFile() const;

    // The protocol of a malformed URL is the whole text that failed to parse.
    QString protocol() const { return m_protocol; }
    QString user() const { return m_user; }
    QString pass() const { return m_pass; }
    QString host() const { return m_host; } // An IPv6 literal comes without its brackets.
    quint16 port() const { return m_port; } // 0 when the URL names none.
    QString path(TrailingSlash trailing = TrailingSlash::Keep) const; // Decoded.
    QString query() const { return m_query; } // Encoded, with its "?".
    QString ref() const { return m_ref; } // Encoded, without its "#".

    bool hasUser() const { return !m_user.isEmpty(); }
    bool hasPass() const { return !m_pass.isEmpty(); }
    bool hasHost() const { return !m_host.isEmpty(); }
    bool hasPath() const { return !m_path.isEmpty(); }
    bool hasRef() const { return !m_ref.isEmpty(); }

    void setProtocol(const QString& protocol); // Makes the URL valid.
    void setUser(const QString& user) { m_user = user; }
    void setPass(const QString& pass) { m_pass = pass; }
    void setHost(const QString& host) { m_host = host; }
    void setPort(quint16 port) { m_port = port; }
    void setPath(const QString& decodedPath); // Makes an empty URL a valid file URL.
    void setQuery(const QString& encodedQuery, int encodingHint = 0); // The "?" may be left out.
    void setRef(const QString& encodedRef) { m_ref = encodedRef; }
    void setEncodedPathAndQuery(const QString& text, int encodingHint = 0);

    // The exact text, password included.
    QString url(TrailingSlash trailing = TrailingSlash::Keep, int encodingHint = 0) const;
    // The text to show: no password, and a readable path.
    QString prettyURL(TrailingSlash trailing = TrailingSlash::Keep) const;
    // Printable ASCII without blanks, and so safe as the target of an HTTP request.
    QString encodedPathAndQuery(
        TrailingSlash trailing = TrailingSlash::Keep, bool noEmptyPath = false, int encodingHint = 0) const;

    // Resolves "." and ".." segments; with cleanSeparators, also drops empty ones.
    void cleanPath(bool cleanSeparators = true);
    // The path as a server serves it: "." and ".." segments, escaped ones too, are resolved; empty segments stay.
    void removeDotSegments();
    QString fileName(bool ignoreTrailingSlash = false) const;
    void setFileName(const QString& name);
    void addPath(const QString& text);
    QString directory(bool stripSlashFromResult = false, bool ignoreTrailingSlash = false) const;
    bool cd(const QString& dir);
    VURL upURL() const;

    // A chain such as "file:/a.tgz#gzip:/#tar:/d#x" nests URLs through their references. Its HTML reference
    // is that of the innermost URL, and split() hands it to every element.
    bool hasSubURL() const;
    static List split(const VURL& url);
    static List split(const QString& text);
    static VURL join(const List& chain);
    QString htmlRef() const; // Decoded.
    void setHTMLRef(const QString& decodedRef);
    bool hasHTMLRef() const;

    // A malformed URL equals nothing, not even itself.
    bool operator==(const VURL& other) const;
    bool operator==(const QString& text) const { return *this == VURL(text); }
    bool cmp(const VURL& other, bool ignoreTrailingSlash = false) const;
    bool isParentOf(const VURL& other) const;

    static bool isRelativeURL(const QString& text);
    static QString encode_string(const QString& text, int encodingHint = 0); // Leaves "/" alone.
    static QString encode_string_no_slash(const QString& text, int encodingHint = 0); // Escapes "/" too.
    static QString decode_string(const QString& text, int encodingHint = 0);

    friend QDataStream& operator<<(QDataStream& stream, const VURL& url);
    friend QDataStream& operator>>(QDataStream& stream, VURL& url);

private:
    void parse(const QString& text, int encodingHint);
    bool parseParts(QStringView text, int encodingHint);
    bool parseAuthority(QStringView authority, int encodingHint);
    void moveFileHostIntoPath();
    void setEncodedPath(QStringView encodedPath, int encodingHint);
    void resolveRelative(const VURL& base, const QString& reference, int encodingHint);
    void setEncodedHTMLRef(const QString& encodedRef);
    bool equalsApartFromPath(const VURL& other) const;

    QString m_protocol;
    QString m_user;
    QString m_pass;
    QString m_host;
    QString m_path;
    QString m_encodedPath; // Null once the path has been set in decoded form.
    QString m_query;
    QString m_ref;
    quint16 m_port = 0;
    bool m_malformed = true;
};

class VURL::List : public QList<VURL> {
public:
    using QList<VURL>::QList;
    List() = default;
    explicit List(const QStringList& texts);

    QStringList toStringList() const;
};

// Whether two texts name the same URL, sub-URL chains included. An empty text equals only an empty one.
bool urlcmp(const QString& a, const QString& b);
bool urlcmp(const QString& a, const QString& b, bool ignoreTrailingSlash, bool ignoreRef);

Q_DECLARE_METATYPE(VURL)
