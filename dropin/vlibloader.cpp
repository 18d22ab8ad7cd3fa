/*
 * Finds components by name in tables held in memory: the loader makes a library on first request,
 * and the library makes its factory by calling a registered symbol. That symbol must be registered
 * before factory() is called.
 */
#include "dropin/vlibloader.h"

VLibFactory::VLibFactory(QObject* parent, const char* name)
    : QObject(parent)
{
    setObjectName(QString::fromUtf8(name));
}

QObject* VLibFactory::create(QObject* parent, const char* name, const char* className, const QStringList& arguments)
{
    return createObject(parent, name, className, arguments);
}

VLibrary::VLibrary(const QByteArray& name)
    : m_name(name)
{
}

void* VLibrary::symbol(const QByteArray& name) const
{
    void* address = m_symbols.value(name);
    if (!address)
        qFatal("ASSERT: \"res\" in dropin/vlibloader: no symbol %s in %s", name.constData(), m_name.constData());
    return address;
}

VLibFactory* VLibrary::factory()
{
    // A library named "foo" calls "init_foo" and keeps the result for later calls.
    if (!m_factory)
        m_factory = reinterpret_cast<VLibFactory* (*)()>(symbol("init_" + m_name))();
    return m_factory;
}

VLibLoader* VLibLoader::self()
{
    static auto* const loader = new VLibLoader;
    return loader;
}

VLibrary* VLibLoader::library(const QByteArray& name)
{
    // A reference into the hash, where a new name starts as null, so the assignment below stores
    // the library.
    VLibrary*& library = m_libraries[name];
    if (!library)
        library = new VLibrary(name);
    return library;
}
