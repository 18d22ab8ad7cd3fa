// The Function constructor, which compiles a function from text.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/syntax/parser.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace Oxa {

namespace {

bool isDigit(UChar unit)
{
    return unit >= '0' && unit <= '9';
}

bool isNamePart(UChar unit)
{
    // Only ASCII letters count, so a parameter name with any other letter is a syntax error.
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || unit == '$' || unit == '_' || isDigit(unit);
}

// Cuts the longest accepted start off the caller's view and returns it. The result points into the
// same text and may be empty.
std::u16string_view takeWhile(std::u16string_view& text, bool (*accepts)(UChar))
{
    const std::u16string_view taken(text.begin(), std::ranges::find_if_not(text, accepts));
    text.remove_prefix(taken.size());
    return taken;
}

// Names between commas. Keywords are names here, and a comma may end the list.
std::optional<std::vector<Identifier>> scanParameters(std::u16string_view text)
{
    std::vector<Identifier> names;
    for (takeWhile(text, isNumberSpace); !text.empty(); takeWhile(text, isNumberSpace)) {
        const std::u16string_view name = takeWhile(text, isNamePart);
        // No name where one is due, as in "a,,b", or a leading digit, as in "1a", spoils the whole
        // list.
        if (name.empty() || isDigit(name.front()))
            return std::nullopt;
        names.emplace_back(name);
        takeWhile(text, isNumberSpace);
        // After a name only a comma or the end will do, so "a b" is refused.
        if (text.starts_with(u','))
            text.remove_prefix(1);
        else if (!text.empty())
            return std::nullopt;
    }
    return names;
}

Object construct(const List& args)
{
    UString parameterText;
    // All arguments but the last are parameters, and each may hold several: "a" and "b,c" join to
    // "a,b,c".
    for (int index = 0; index < args.size() - 1; ++index)
        parameterText.append(index > 0 ? "," : "").append(args[index].toString());
    const UString bodyText = args.isEmpty() ? "" : args[args.size() - 1].toString();
    // Converting an argument to text may run script code that throws; nothing is parsed then.
    if (hadException())
        return {};

    const auto parameters = scanParameters(parameterText.view());
    // The body is parsed even when the parameter list is bad, with no parameters in that case, so
    // an error in the body is the one reported if both are wrong.
    const auto body = parseFunctionBody(parameters.value_or(std::vector<Identifier>()), bodyText.view()).root;
    if (!body)
        return Error::create(SyntaxError, "Syntax error in function body");
    if (!parameters)
        return Error::create(SyntaxError, "Syntax error in parameter list");
    // The scope holds the global object alone: the new function doesn't see the local variables of
    // the code that calls the constructor.
    return new DeclaredFunctionImp({}, *body, new Scope(&Global::current(), nullptr));
}

OxaO call(const OxaO&, const List& args)
{
    return construct(args);
}

} // namespace

void installFunction(GlobalImp& global)
{
    global.functionPrototype()->setInternalValue(Null());
    defineClass(global, { "Function", FunctionClass, 1, call, construct, {} });
}

} // namespace Oxa
