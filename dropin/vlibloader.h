// A registry through which lower layers reach components by name. Nothing is loaded from disk: a "library" is a table
// of the entry points that the program registered at start-up.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

// The base of component factories.
class VLibFactory : public QObject {
    Q_OBJECT

public:
    explicit VLibFactory(QObject* parent = nullptr, const char* name = nullptr);

    QObject* create(QObject* parent = nullptr, const char* name = nullptr, const char* className = "QObject",
        const QStringList& arguments = {});

Q_SIGNALS:
    // Emitted by implementations for each object they make.
    void objectCreated(QObject* object);

protected:
    virtual QObject* createObject(
        QObject* parent, const char* name, const char* className, const QStringList& arguments)
        = 0;
};

class VLibrary {
public:
    explicit VLibrary(const QByteArray& name);
    ~VLibrary() = delete; // Libraries live as long as the process.
    Q_DISABLE_COPY_MOVE(VLibrary)

    void registerSymbol(const QByteArray& name, void* address) { m_symbols.insert(name, address); }
    template<typename Result, typename... Arguments>
    void registerSymbol(const QByteArray& name, Result (*function)(Arguments...))
    {
        registerSymbol(name, reinterpret_cast<void*>(function));
    }

    // Asking for a symbol that was never registered stops the process.
    void* symbol(const QByteArray& name) const;
    // Null for a symbol that was never registered.
    void* findSymbol(const QByteArray& name) const { return m_symbols.value(name); }

    // Made on first use by the symbol "init_<library name>", which must be a `VLibFactory* ()`.
    VLibFactory* factory();

private:
    QByteArray m_name;
    QHash<QByteArray, void*> m_symbols;
    VLibFactory* m_factory = nullptr;
};

class VLibLoader {
public:
    static VLibLoader* self();

    // Never null: an unknown name gets an empty library.
    VLibrary* library(const QByteArray& name);
    VLibFactory* factory(const QByteArray& name) { return library(name)->factory(); }

private:
    VLibLoader() = default;

    QHash<QByteArray, VLibrary*> m_libraries;
};
