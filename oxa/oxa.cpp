/*
 * Passes the embedder's calls on to an interpreter held by shared pointer, which does the work and
 * keeps the state. The constructor makes it ready, evaluations, calls and syntax checks go through
 * it, and the accessors read the outcome it has stored. The destructor cuts the link back and
 * clears it.
 */
#include "oxa/oxa.h"

#include "oxa/builtins/builtins.h"
#include "oxa/interpreter.h"

using namespace Oxa;

OxaScript::OxaScript()
    : m_imp(std::make_shared<OxaScriptImp>(this))
{
    init();
}

OxaScript::~OxaScript()
{
    // Must come first: the interpreter may live on under a running script, and current() then
    // gives null instead of a destroyed owner.
    m_imp->disown();
    clear();
}

OxaScript* OxaScript::current()
{
    return OxaScriptImp::current() ? OxaScriptImp::current()->owner() : nullptr;
}

void OxaScript::init()
{
    m_imp->init();
}

void OxaScript::clear()
{
    m_imp->clear();
}

GlobalImp* OxaScript::globalObject() const
{
    return m_imp->global();
}

void OxaScript::enableDebug()
{
    // Held until the function ends, so it covers the installation.
    const Entry entry(*this);
    installDebug(*globalObject());
}

bool OxaScript::evaluate(const UString& code)
{
    return evaluate({}, code);
}

bool OxaScript::evaluate(const OxaO& thisObject, const UString& code)
{
    return m_imp->evaluate(code.view(), thisObject);
}

bool OxaScript::evaluate(const OxaO& thisObject, const QChar* code, unsigned length)
{
    // The view covers the caller's characters without copying them; length counts UTF-16 units,
    // and no terminator is needed.
    return m_imp->evaluate({ reinterpret_cast<const UChar*>(code), length }, thisObject);
}

bool OxaScript::checkSyntax(const UString& code)
{
    return m_imp->checkSyntax(code.view());
}

bool OxaScript::call(const UString& functionName, const List& args)
{
    return call({}, functionName, args);
}

bool OxaScript::call(const OxaO& scope, const UString& functionName, const List& args)
{
    return m_imp->callByName(scope, functionName, args);
}

bool OxaScript::callFunction(const OxaO& function, const OxaO& thisValue, const List& args)
{
    return m_imp->callFunction(function, thisValue, args);
}

int OxaScript::recursion() const
{
    return m_imp->recursion();
}

OxaO OxaScript::returnValue() const
{
    return m_imp->outcome().value;
}

int OxaScript::errorType() const
{
    return m_imp->outcome().errorType;
}

int OxaScript::errorLine() const
{
    return m_imp->outcome().errorLine;
}

UString OxaScript::errorMsg() const
{
    return m_imp->outcome().errorMessage;
}

bool OxaScript::ranOutOfTime() const
{
    return m_imp->outcome().ranOutOfTime;
}

bool OxaScript::returned() const
{
    return m_imp->outcome().returned;
}
