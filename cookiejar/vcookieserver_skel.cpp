// The cookie service's table of IPC calls.

#include "cookiejar/vcookieserver.h"

#include "vylcore/datastream.h"

#include <tuple>
#include <type_traits>

namespace {

// 8-bit text goes through readCString(), other types through their stream operator. The argument
// starts out value-initialized, so a number has a defined value even if the stream ends early.
template<typename Argument>
Argument readArgument(QDataStream& stream)
{
    Argument argument {};
    if constexpr (std::is_same_v<Argument, QByteArray>)
        argument = readCString(stream);
    else
        stream >> argument;
    return argument;
}

// Reads the operation's arguments, runs it and returns its packed result. A truncated call does nothing.
template<typename Result, typename... Parameters>
QByteArray unpackAndRun(VCookieServer& server, auto operation, const QByteArray& data)
{
    VDataStream stream(data);
    // The braces matter: they guarantee that the arguments are read from left to right, which a
    // call in parentheses would not. Decaying makes the tuple own its values, so const QString& is
    // stored as QString, while the server stays a reference.
    const std::tuple<VCookieServer&, std::decay_t<Parameters>...> arguments { server,
        readArgument<std::decay_t<Parameters>>(stream)... };
    // A read error sticks to the stream, so one test after the last argument covers them all.
    if (stream.status() != QDataStream::Ok)
        return {};
    // A void result cannot be handed to pack(), hence the separate branch. std::apply() uses the
    // server, first in the tuple, as the object to call the member on.
    if constexpr (std::is_void_v<Result>) {
        std::apply(operation, arguments);
        return {};
    } else {
        return pack(std::apply(operation, arguments));
    }
}

// Deduces result and parameter types from the member pointer. Const methods have a different
// pointer type and need the overload below.
template<typename Result, typename... Parameters>
QByteArray run(VCookieServer& server, Result (VCookieServer::*operation)(Parameters...), const QByteArray& data)
{
    return unpackAndRun<Result, Parameters...>(server, operation, data);
}

template<typename Result, typename... Parameters>
QByteArray run(VCookieServer& server, Result (VCookieServer::*operation)(Parameters...) const, const QByteArray& data)
{
    return unpackAndRun<Result, Parameters...>(server, operation, data);
}

// With the method as a template argument, each instance is a plain function of one common type,
// which the table can hold.
template<auto operation>
QByteArray call(VCookieServer& server, const QByteArray& data)
{
    return run(server, operation, data);
}

// findCookies is overloaded, so its bare address would be ambiguous as a template argument; these
// typed constants pick one each.
constexpr QString (VCookieServer::*findHeader)(const QString&) = &VCookieServer::findCookies;
constexpr QStringList (VCookieServer::*findFields)(const QList<int>&, const QString&, const QString&, const QString&,
    const QString&) const = &VCookieServer::findCookies;

// Signatures are matched as text. A "QCString" is 8-bit text, a "long int" has 32 bits.
constexpr struct {
    const char* replyType;
    const char* signature;
    // Reads by the C++ parameters, not by the signature text, so both must be kept in step:
    // "QString,QCString,long int" goes with QString, QByteArray and qint32.
    QByteArray (*run)(VCookieServer&, const QByteArray& data);
} VCookieServer_ftable[] = {
    { "QString", "findCookies(QString)", call<findHeader> },
    { "QStringList", "findDomains()", call<&VCookieServer::findDomains> },
    { "QStringList", "findCookies(QValueList<int>,QString,QString,QString,QString)", call<findFields> },
    { "QString", "findDOMCookies(QString)", call<&VCookieServer::findDOMCookies> },
    { "void", "addCookies(QString,QCString,long int)", call<&VCookieServer::addCookies> },
    { "void", "deleteCookie(QString,QString,QString,QString)", call<&VCookieServer::deleteCookie> },
    { "void", "deleteCookiesFromDomain(QString)", call<&VCookieServer::deleteCookiesFromDomain> },
    { "void", "deleteSessionCookies(long int)", call<&VCookieServer::deleteSessionCookies> },
    { "void", "deleteSessionCookiesFor(QString,long int)", call<&VCookieServer::deleteSessionCookiesFor> },
    { "void", "deleteAllCookies()", call<&VCookieServer::deleteAllCookies> },
    { "void", "addDOMCookies(QString,QCString,long int)", call<&VCookieServer::addDOMCookies> },
    { "void", "setDomainAdvice(QString,QString)", call<&VCookieServer::setDomainAdvice> },
    { "QString", "getDomainAdvice(QString)", call<&VCookieServer::getDomainAdvice> },
    { "void", "reloadPolicy()", call<&VCookieServer::reloadPolicy> },
    { "void", "shutdown()", call<&VCookieServer::shutdown> },
    { "void", "addScriptCookies(QString,QCString,long int)", call<&VCookieServer::addScriptCookies> },
};

} // namespace

bool VCookieServer::process(
    const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& replyData)
{
    for (const auto& row : VCookieServer_ftable) {
        if (function == row.signature) {
            // The type is set even when a truncated call leaves the data empty.
            replyType = row.replyType;
            replyData = row.run(*this, data);
            return true;
        }
    }
    // Names not in the table go to the base class, so a row here wins over a base function of the
    // same signature.
    return RalkObject::process(function, data, replyType, replyData);
}

QByteArrayList VCookieServer::functions()
{
    QByteArrayList list = RalkObject::functions();
    // Gives lines such as "void reloadPolicy()", after those of the base class.
    for (const auto& row : VCookieServer_ftable)
        list.append(QByteArray(row.replyType) + ' ' + row.signature);
    return list;
}

QByteArrayList VCookieServer::interfaces()
{
    return RalkObject::interfaces() << "VCookieServer";
}
