// The functions of the global object, and the installation of all built-ins.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/context.h"
#include "oxa/runtime.h"
#include "oxa/syntax/lexer.h"
#include "oxa/syntax/parser.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace Oxa {

namespace {

OxaO eval(const OxaO&, const List& args)
{
    // Anything but a string is returned as it is, without being converted or run.
    if (!args[0].isString())
        return args[0];
    const auto program = parseProgram(args[0].asString().view()).root;
    if (!program)
        return Error::create(SyntaxError);
    return Context::current()->runEval(*program);
}

std::u16string_view withoutLeadingSpace(std::u16string_view text)
{
    while (!text.empty() && isNumberSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

OxaO parseInt(const OxaO&, const List& args)
{
    const UString string = args[0].toString();
    // The radix is converted after the text, an order that script code in either conversion can
    // observe.
    int radix = args[1].toInt32();
    std::u16string_view text = withoutLeadingSpace(string.view());
    const bool isNegative = text.starts_with(u'-');
    if (isNegative || text.starts_with(u'+'))
        text.remove_prefix(1);
    // The prefix counts only where the radix is open or 16: "0x1f" gives 31, but with radix 10 the
    // number ends after the 0.
    if ((radix == 0 || radix == 16) && (text.starts_with(u"0x") || text.starts_with(u"0X"))) {
        text.remove_prefix(2);
        radix = 16;
    } else if (radix == 0) {
        radix = 10;
    }
    // At least one digit must fit the radix: "9" in radix 8 is NaN.
    if (radix < 2 || radix > 36 || text.empty() || Lexer::digitValue(text.front()) >= radix)
        return Number(NaN);
    const double value = Lexer::takeDigits(text, radix);
    // The sign is applied last, so "-0" gives negative zero.
    return Number(isNegative ? -value : value);
}

OxaO parseFloat(const OxaO&, const List& args)
{
    const UString string = args[0].toString();
    std::u16string_view text = withoutLeadingSpace(string.view());
    // The sign is left in the text for takeDecimal(), unlike in parseInt().
    return Number(takeDecimal(text));
}

OxaO isNotANumber(const OxaO&, const List& args)
{
    return Boolean(std::isnan(args[0].toNumber()));
}

OxaO isFinite(const OxaO&, const List& args)
{
    return Boolean(std::isfinite(args[0].toNumber()));
}

void appendHex(UString& text, UChar unit, int digits)
{
    // Starts with the highest digit: for 0x20ac and four digits the shifts are 12, 8, 4 and 0,
    // which gives "20ac".
    while (digits-- > 0)
        text.append(u"0123456789abcdef"[(unit >> (4 * digits)) & 0xf]);
}

OxaO escape(const OxaO&, const List& args)
{
    constexpr std::u16string_view unescaped = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@*_+-./";
    const UString text = args[0].toString();
    UString result = "";
    // Runtime::mayContinue() is asked for each unit, so a long text can be given up midway.
    for (int index = 0; index < text.size() && Runtime::mayContinue(); ++index) {
        const UChar unit = text[index];
        // Three forms: the euro sign, 0x20ac, becomes "%u20ac", a space becomes "%20", and a unit
        // from the list stays as it is.
        if (unit > 0xff)
            appendHex(result.append(u'%').append(u'u'), unit, 4);
        else if (unescaped.find(unit) == unescaped.npos)
            appendHex(result.append(u'%'), unit, 2);
        else
            result.append(unit);
    }
    return String(result);
}

// Removes one unit, or the escape sequence for one, from the text.
UChar takeUnescaped(std::u16string_view& text)
{
    const UChar first = text.front();
    text.remove_prefix(1);
    if (first != '%')
        return first;
    // After the percent sign come either "u" and four digits or just two digits.
    const size_t prefixSize = text.starts_with(u'u') ? 1 : 0;
    const size_t digits = prefixSize ? 4 : 2;
    const std::optional<UChar> unit = Lexer::convertHex(text.substr(prefixSize), digits);
    // A malformed sequence uses up only its percent sign, which is returned as a plain character;
    // what follows is then read as ordinary text. So "%zz" comes out unchanged.
    if (unit)
        text.remove_prefix(prefixSize + digits);
    return unit.value_or(first);
}

OxaO unescape(const OxaO&, const List& args)
{
    const UString string = args[0].toString();
    UString result = "";
    for (std::u16string_view text = string.view(); !text.empty() && Runtime::mayContinue();)
        result.append(takeUnescaped(text));
    return String(result);
}

OxaO debugPrint(const OxaO&, const List& args)
{
    const UString text = args[0].toString();
    // If the conversion to text threw, nothing is printed and the exception stays pending.
    if (!hadException())
        std::fprintf(stderr, "---> %s\n", text.ascii().constData());
    return Undefined();
}

constexpr NativeMethod globalFunctions[] = {
    { "eval", eval },
    { "parseInt", parseInt },
    { "parseFloat", parseFloat },
    { "isNaN", isNotANumber },
    { "isFinite", isFinite },
    { "escape", escape },
    { "unescape", unescape },
};

constexpr NativeMethod debugFunctions[] = { { "debug", debugPrint } };

} // namespace

void installBuiltins(GlobalImp& global)
{
    installObject(global);
    installFunction(global);
    installArray(global);
    installBoolean(global);
    installString(global);
    installNumber(global);
    installDate(global);
    installRegExp(global);
    installError(global);
    defineMethods(global, globalFunctions);
    installMath(global);
}

void installDebug(GlobalImp& global)
{
    // installBuiltins() doesn't include this function; a global object gets it through this
    // separate call.
    defineMethods(global, debugFunctions);
}

} // namespace Oxa
