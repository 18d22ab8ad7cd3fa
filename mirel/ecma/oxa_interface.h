// The tables of fixed names from which the objects of the bindings answer scripts.
//
// A row names a function of one of three forms: a member of a DOM handle, a member of the script object's own class,
// or a free function whose first parameter is either. Further parameters are filled by fromScript(), in order, or one
// `const List&` takes all arguments; the result goes through toScript(), and void gives undefined.
#pragma once

#include "mirel/ecma/oxa_convert.h"
#include "oxa/runtime.h"

#include <functional>
#include <initializer_list>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Oxa {

// A property has `get` and perhaps `set`; a method has only `call`.
struct Member {
    using Getter = OxaO (*)(Imp& self);
    using Setter = void (*)(Imp& self, const OxaO& value);
    using Method = OxaO (*)(Imp& self, const List& args);

    const char* name;
    Getter get = nullptr;
    Setter set = nullptr;
    Method call = nullptr;
};

// The name and the members of one kind of object. Its own rows hide those of its base.
class Interface {
public:
    Interface(const char* name, const Interface* base, std::initializer_list<Member> members = {});
    Q_DISABLE_COPY_MOVE(Interface)

    const TypeInfo* typeInfo() const { return &m_typeInfo; }
    const Member* find(const Identifier& name) const;

private:
    TypeInfo m_typeInfo;
    const Interface* m_base;
    std::vector<Member> m_members;
    mutable std::unordered_map<Identifier, const Member*> m_index; // With the inherited rows; built on first use.
};

namespace Detail {

template<class Self>
decltype(auto) receiver(Imp& self)
{
    if constexpr (DOMHandle<Self>)
        return Self(Family<typename Self::RootImpl>::handleOf(self));
    else
        return static_cast<Self&>(self);
}

template<class Parameter>
decltype(auto) argument(const List& args, size_t index)
{
    if constexpr (std::same_as<Parameter, List>)
        return args;
    else
        return fromScript<Parameter>(args[int(index)]);
}

template<class Result, class Self, class... Parameters>
struct Call {
    template<auto function, size_t... index>
    static OxaO run(Imp& self, [[maybe_unused]] const List& args, std::index_sequence<index...>)
    {
        // The braces convert from left to right.
        const std::tuple<decltype(argument<Parameters>(args, index))...> values { argument<Parameters>(
            args, index)... };
        if (hadException())
            return Undefined();
        auto&& target = receiver<Self>(self);
        if constexpr (std::is_void_v<Result>) {
            std::invoke(function, target, std::get<index>(values)...);
            return Undefined();
        } else {
            return toScript(std::invoke(function, target, std::get<index>(values)...));
        }
    }

    using Indexes = std::index_sequence_for<Parameters...>;
};

template<class Result, class Self, class... Parameters>
Call<Result, Self, std::remove_cvref_t<Parameters>...> callOf(Result (Self::*)(Parameters...) const);
template<class Result, class Self, class... Parameters>
Call<Result, Self, std::remove_cvref_t<Parameters>...> callOf(Result (Self::*)(Parameters...));
template<class Result, class Self, class... Parameters>
Call<Result, std::remove_cvref_t<Self>, std::remove_cvref_t<Parameters>...> callOf(Result (*)(Self, Parameters...));

template<auto function>
OxaO call(Imp& self, const List& args)
{
    using Signature = decltype(callOf(function));
    return Signature::template run<function>(self, args, typename Signature::Indexes());
}

template<auto function>
OxaO callForText(Imp& self, const List& args)
{
    const OxaO text = call<function>(self, args);
    return text.isA(NullType) ? String() : text;
}

template<Member::Method method>
OxaO get(Imp& self)
{
    return method(self, List::empty());
}

template<auto function>
constexpr Member::Setter setter()
{
    if constexpr (std::is_null_pointer_v<decltype(function)>)
        return nullptr;
    else
        return [](Imp& self, const OxaO& value) { call<function>(self, List { value }); };
}

} // namespace Detail

// Without a setter, a write stores a plain property that reads never see.
template<auto getter, auto setter = nullptr>
constexpr Member property(const char* name)
{
    return { name, Detail::get<Detail::call<getter>>, Detail::setter<setter>() };
}

template<auto function>
constexpr Member method(const char* name)
{
    return { name, nullptr, nullptr, Detail::call<function> };
}

// In these two a null string gives "", not null.
template<auto getter, auto setter = nullptr>
constexpr Member textProperty(const char* name)
{
    return { name, Detail::get<Detail::callForText<getter>>, Detail::setter<setter>() };
}

template<auto function>
constexpr Member textMethod(const char* name)
{
    return { name, nullptr, nullptr, Detail::callForText<function> };
}

template<auto value>
constexpr Member constant(const char* name)
{
    return { name, [](Imp&) { return toScript(value); } };
}

} // namespace Oxa
