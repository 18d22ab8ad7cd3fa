// RegExp, RegExp.prototype and their instances.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/builtins/regexpimp.h"
#include "oxa/runtime.h"

#include <optional>
#include <utility>

namespace Oxa {

namespace {

const Identifier globalName = "global";
const Identifier ignoreCaseName = "ignoreCase";
const Identifier multilineName = "multiline";
const Identifier sourceName = "source";
const Identifier lastIndexName = "lastIndex";

bool hasFlag(const UString& flags, UChar letter)
{
    return flags.view().find(letter) != std::u16string_view::npos;
}

// A global expression searches from its "lastIndex", and moves that on.
std::optional<RegExp::Match> nextMatch(const OxaO& self, const UString& subject)
{
    RegExpImp* object = RegExpImp::cast(self);
    if (!object) {
        Error::create(TypeError);
        return std::nullopt;
    }
    // Without "g", lastIndex is neither read nor written.
    if (!object->isGlobal())
        return object->regExp().match(subject);

    // The range is tested on the double, before the cast to int, so a huge or negative lastIndex
    // just counts as no match. The size itself is allowed, as an empty match may stand at the end.
    const double offset = object->get(lastIndexName).toInteger();
    std::optional<RegExp::Match> match;
    if (offset >= 0 && offset <= subject.size())
        match = object->regExp().match(subject, int(offset));
    // No match sets lastIndex back to 0, so a loop over exec() can start afresh. For /a/g on
    // "banana" the calls leave 2, 4 and 6; the fourth searches from 6, finds nothing and leaves 0.
    if (!hadException())
        object->put(lastIndexName, Number(match ? match->end : 0));
    return match;
}

OxaO exec(const OxaO& self, const List& args)
{
    const UString subject = args[0].toString();
    if (const std::optional<RegExp::Match> match = nextMatch(self, subject))
        return String(subject.substr(match->start, match->length()));
    return Null();
}

OxaO test(const OxaO& self, const List& args)
{
    // Moves lastIndex just as exec() does, so mixed calls of the two continue one search.
    return Boolean(nextMatch(self, args[0].toString()).has_value());
}

// Reads the properties, which a script can write, so the text may differ from the expression that
// exec() runs.
OxaO toString(const OxaO& self, const List&)
{
    if (!self.isObject() || self.imp()->getClass() != RegExpClass)
        return Error::create(TypeError);
    const auto flag
        = [&](const Identifier& name, const char* letter) { return self.get(name).toBoolean() ? letter : ""; };
    const UString source = self.get(sourceName).toString();
    return String("/" + source + "/" + flag(globalName, "g") + flag(ignoreCaseName, "i") + flag(multilineName, "m"));
}

// A RegExp given alone is copied, with its flags; flags of its own may not be added to it.
Object copy(const RegExpImp& original, const Value& flags)
{
    if (flags.isDefined()) {
        Error::create(TypeError, "Cannot supply flags when constructing one RegExp from another");
        return Object();
    }
    // The pattern and the "i" and "m" flags come from the compiled expression, but "g" from the
    // property. The copy's lastIndex starts at 0.
    const RegExp& regExp = original.regExp();
    const UString letters = UString(original.isGlobal() ? "g" : "") + (regExp.flags().ignoreCase ? "i" : "")
        + (regExp.flags().multiline ? "m" : "");
    std::shared_ptr<const RegExp> compiled;
    return createRegExp(regExp.pattern(), letters, compiled);
}

Object construct(const List& args)
{
    if (const RegExpImp* original = RegExpImp::cast(args[0]))
        return copy(*original, args[1]);
    const UString pattern = args[0].toString();
    const UString flags = args[1].isDefined() ? args[1].toString() : "";
    std::shared_ptr<const RegExp> compiled;
    // Either conversion above can throw, and then nothing is compiled.
    return hadException() ? Object() : createRegExp(pattern, flags, compiled);
}

OxaO call(const OxaO&, const List&)
{
    return Undefined();
}

constexpr NativeMethod regExpMethods[] = {
    { "exec", exec },
    { "test", test },
    { "toString", toString },
};

} // namespace

RegExpImp::RegExpImp(std::shared_ptr<const RegExp> regExp, bool isGlobal)
    : ObjectImp(RegExpClass, {}, Global::current().prototypeFor(RegExpClass))
    , m_regExp(std::move(regExp))
{
    // Matching does not read "ignoreCase" or "multiline" again, so writing to them alters only
    // what toString() shows; writing to "global" takes effect.
    properties().add(globalName, Boolean(isGlobal), NoAttributes);
    properties().add(ignoreCaseName, Boolean(m_regExp->flags().ignoreCase), NoAttributes);
    properties().add(multilineName, Boolean(m_regExp->flags().multiline), NoAttributes);
    properties().add(sourceName, String(m_regExp->pattern()), NoAttributes);
    properties().add(lastIndexName, Number(0), DontEnum | DontDelete);
}

std::shared_ptr<const RegExp> RegExpImp::regExpFromSource() const
{
    // An unchanged source reuses the expression at hand. A changed one keeps the "i" and "m" that
    // the object was made with.
    const UString source = get(sourceName).toString();
    return source == m_regExp->pattern() ? m_regExp : RegExp::compile(source, m_regExp->flags());
}

bool RegExpImp::isGlobal() const
{
    return get(globalName).toBoolean();
}

// A caller that passes an expression in skips compiling, and then only "g" is read from the flags.
// An empty pointer is filled, so the caller can keep it for the next call. If compiling fails, it
// stays empty and the object is null.
Object createRegExp(const UString& pattern, const UString& flags, std::shared_ptr<const RegExp>& compiled)
{
    if (!compiled)
        compiled = RegExp::compile(pattern, { hasFlag(flags, 'i'), hasFlag(flags, 'm') });
    return compiled ? new RegExpImp(compiled, hasFlag(flags, 'g')) : nullptr;
}

void installRegExp(GlobalImp& global)
{
    global.prototypeFor(RegExpClass)->setInternalValue(String());
    defineClass(global, { "RegExp", RegExpClass, 2, call, construct, regExpMethods });
}

} // namespace Oxa
