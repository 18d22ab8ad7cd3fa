// String and String.prototype.
#include "oxa/arrayimp.h"
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/builtins/regexpimp.h"
#include "oxa/builtins/thisvalue.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace Oxa {

namespace {

using Match = RegExp::Match;

// What replace() and split() look for: a regular expression, or else a text.
class Needle {
public:
    // Conversion happens once, here, so a script's toString() does not run again for each search.
    // A null m_regExp tells findIn() to look for m_text.
    explicit Needle(const OxaO& value)
    {
        if (const RegExpImp* object = RegExpImp::cast(value))
            m_regExp = object->regExpFromSource();
        else
            m_text = value.toString();
    }

    std::optional<Match> findIn(const UString& text, int offset) const
    {
        // An empty result here also ends the loops of replace() and split(), which go on only
        // while something is found.
        if (!Runtime::mayContinue())
            return std::nullopt;
        if (m_regExp)
            return m_regExp->match(text, offset);
        const int start = text.find(m_text, offset);
        return start < 0 ? std::nullopt : std::optional(Match { start, start + m_text.size() });
    }

private:
    std::shared_ptr<const RegExp> m_regExp;
    UString m_text;
};

// Any `this` will do: a string or its wrapper gives its text, and other values are converted.
// valueOf() is stricter.
UString textOf(const OxaO& self)
{
    return self.isString() ? self.asString() : unwrapped(self, StringClass).toString();
}

// Clamps as a double, since infinity or a huge number does not fit an int. NaN must not come in,
// because the clamp would pass it through to the cast. For five units, -3 gives 0 and infinity
// gives 5.
int clampedTo(const UString& text, double position)
{
    return int(std::clamp(position, 0.0, double(text.size())));
}

std::optional<UChar> unitAt(const OxaO& self, const OxaO& position)
{
    const UString text = textOf(self);
    const double index = position.toInteger();
    return index >= 0 && index < text.size() ? std::optional(text[int(index)]) : std::nullopt;
}

// Converts nothing: a `this` that is neither a string nor a String object raises a TypeError. It
// serves as toString() too.
OxaO valueOf(const OxaO& self, const List&)
{
    const Value value = unwrapped(self, StringClass);
    return value.isString() ? OxaO(value) : Error::create(TypeError);
}

OxaO charAt(const OxaO& self, const List& args)
{
    const std::optional<UChar> unit = unitAt(self, args[0]);
    return unit ? String(UString(*unit)) : String();
}

OxaO charCodeAt(const OxaO& self, const List& args)
{
    const std::optional<UChar> unit = unitAt(self, args[0]);
    return unit ? Number(*unit) : Number(NaN);
}

OxaO indexOf(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    const UString part = args[0].toString();
    return Number(text.find(part, clampedTo(text, args[1].toInteger())));
}

OxaO lastIndexOf(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    const UString part = args[0].toString();
    // toNumber() keeps NaN apart from 0. A missing position is NaN and means the whole text, while
    // toInteger() would turn it into 0 and search only at the start.
    const double position = args[1].toNumber();
    return Number(text.rfind(part, clampedTo(text, std::isnan(position) ? Inf : position)));
}

OxaO refuseNonRegExp()
{
    std::fputs("Match/Search. Argument is not a RegExp - returning Undefined\n", stdout);
    return Undefined();
}

OxaO match(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    if (!RegExpImp::cast(args[0]))
        return refuseNonRegExp();
    if (const std::optional<Match> found = Needle(args[0]).findIn(text, 0))
        return String(text.substr(found->start, found->length()));
    return Null();
}

OxaO search(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    if (!RegExpImp::cast(args[0]))
        return refuseNonRegExp();
    const std::optional<Match> found = Needle(args[0]).findIn(text, 0);
    return Number(found ? found->start : -1);
}

OxaO replace(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    const Needle needle(args[0]);
    std::optional<Match> found = needle.findIn(text, 0);
    if (!found)
        return String(text);

    const RegExpImp* object = RegExpImp::cast(args[0]);
    const bool replacesAll = object && object->isGlobal();
    const UString replacement = args[1].toString();
    UString result;
    int copied = 0;
    while (found) {
        result.append(text.view().substr(copied, found->start - copied)).append(replacement);
        copied = found->end;
        found = replacesAll ? needle.findIn(text, std::max(found->end, found->start + 1)) : std::nullopt;
    }
    return String(result.append(text.view().substr(copied)));
}

// An empty match separates nothing at the start of a piece or at the end of the text (ES3 15.5.4.14).
std::optional<Match> nextSeparator(const Needle& separator, const UString& text, int pieceStart)
{
    std::optional<Match> found = separator.findIn(text, pieceStart);
    if (found && found->end == pieceStart)
        found = separator.findIn(text, pieceStart + 1);
    return found && found->start < text.size() ? found : std::nullopt;
}

OxaO split(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    const uint32_t limit = args[1].isDefined() ? args[1].toUInt32() : UINT32_MAX;
    // Needle would turn undefined into the text "undefined" and search for that, so a missing
    // separator is noted first; the whole text is then one piece.
    const bool hasSeparator = args[0].isDefined();
    const Needle separator(args[0]);
    auto* pieces = new ArrayImp;
    if (hasSeparator && text.isEmpty() && separator.findIn(text, 0))
        return pieces;

    // The limit is tested before each piece, so 0 gives an empty array, and "a,b,c" split at ","
    // with limit 2 gives "a" and "b" without the rest.
    for (int start = 0; pieces->length() < limit;) {
        const std::optional<Match> found = hasSeparator ? nextSeparator(separator, text, start) : std::nullopt;
        pieces->append(String(text.substr(start, (found ? found->start : text.size()) - start)));
        if (!found)
            break;
        start = found->end;
    }
    return pieces;
}

OxaO substr(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    const double position = args[0].toInteger();
    // A negative position counts from the end, and one too far back becomes 0. For "hello", -3
    // gives 2, so a length of 2 yields "ll"; -9 gives -4, then 0.
    const int start = clampedTo(text, position < 0 ? position + text.size() : position);
    return String(text.substr(start, args[1].isDefined() ? clampedTo(text, args[1].toInteger()) : text.size()));
}

OxaO substring(const OxaO& self, const List& args)
{
    const UString text = textOf(self);
    const int start = clampedTo(text, args[0].toInteger());
    const int end = args[1].isDefined() ? clampedTo(text, args[1].toInteger()) : text.size();
    // The ends may come in either order: on "hello", 4 and 1 give start 1 and length 3, "ell".
    return String(text.substr(std::min(start, end), std::abs(end - start)));
}

OxaO toLowerCase(const OxaO& self, const List&)
{
    return String(textOf(self).toLower());
}

OxaO toUpperCase(const OxaO& self, const List&)
{
    return String(textOf(self).toUpper());
}

UString quoted(const UString& value)
{
    UString result = "\"";
    // A quote mark would close the attribute early, so it is written as an entity. The loop stops
    // part way when the script may not continue.
    for (int index = 0; index < value.size() && Runtime::mayContinue(); ++index) {
        if (value[index] == '"')
            result.append("&quot;");
        else
            result.append(value[index]);
    }
    return result + "\"";
}

OxaO wrap(const OxaO& self, const char* tag, const char* attribute = nullptr, const OxaO& value = {})
{
    const UString text = textOf(self);
    UString startTag = UString("<") + tag;
    if (attribute)
        startTag += UString(" ") + attribute + "=" + quoted(value.toString());
    return String(startTag + ">" + text + "</" + tag + ">");
}

OxaO fromCharCode(const OxaO&, const List& args)
{
    UString text = "";
    // toUInt16() wraps, so 65601 gives 65, the letter A.
    for (const OxaO& code : args)
        text.append(UChar(code.toUInt16()));
    return String(text);
}

OxaO call(const OxaO&, const List& args)
{
    // Counts the arguments, since String() gives an empty text but String(undefined) gives
    // "undefined".
    return args.isEmpty() ? String() : String(args[0].toString());
}

Object construct(const List& args)
{
    return Object::create(StringClass, call({}, args));
}

constexpr NativeMethod stringMethods[] = {
    { "toString", valueOf },
    { "valueOf", valueOf },
    { "charAt", charAt },
    { "charCodeAt", charCodeAt },
    { "indexOf", indexOf },
    { "lastIndexOf", lastIndexOf },
    { "match", match },
    { "replace", replace },
    { "search", search },
    { "split", split },
    { "substr", substr },
    { "substring", substring },
    { "toLowerCase", toLowerCase },
    { "toUpperCase", toUpperCase },
    { "big", [](const OxaO& self, const List&) { return wrap(self, "BIG"); } },
    { "small", [](const OxaO& self, const List&) { return wrap(self, "SMALL"); } },
    { "blink", [](const OxaO& self, const List&) { return wrap(self, "BLINK"); } },
    { "bold", [](const OxaO& self, const List&) { return wrap(self, "B"); } },
    { "fixed", [](const OxaO& self, const List&) { return wrap(self, "TT"); } },
    { "italics", [](const OxaO& self, const List&) { return wrap(self, "I"); } },
    { "strike", [](const OxaO& self, const List&) { return wrap(self, "STRIKE"); } },
    { "sub", [](const OxaO& self, const List&) { return wrap(self, "SUB"); } },
    { "sup", [](const OxaO& self, const List&) { return wrap(self, "SUP"); } },
    { "fontcolor", [](const OxaO& self, const List& args) { return wrap(self, "FONT", "COLOR", args[0]); } },
    { "fontsize", [](const OxaO& self, const List& args) { return wrap(self, "FONT", "SIZE", args[0]); } },
    { "anchor", [](const OxaO& self, const List& args) { return wrap(self, "a", "name", args[0]); } },
    { "link", [](const OxaO& self, const List& args) { return wrap(self, "a", "href", args[0]); } },
};

constexpr NativeMethod constructorMethods[] = { { "fromCharCode", fromCharCode } };

} // namespace

void installString(GlobalImp& global)
{
    global.prototypeFor(StringClass)->setInternalValue(String());
    defineMethods(
        defineClass(global, { "String", StringClass, 1, call, construct, stringMethods }), constructorMethods);
}

} // namespace Oxa
