// Array and Array.prototype (ES3 15.4).
#include "oxa/builtins/arraylike.h"
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <vector>

namespace Oxa {

namespace {

using Items = std::span<const OxaO>;

// A call with fewer arguments than `first` gives an empty span. The span refers into the list, so
// it must not outlive it.
Items itemsOf(const List& args, int first = 0)
{
    return { args.begin() + std::min(first, args.size()), args.end() };
}

// A negative position counts from the end.
int64_t toIndex(const OxaO& position, int64_t length)
{
    const double index = position.toInteger();
    // With length 5, -2 gives 3, -9 gives 0 and 9 gives 5. Clamping as a double also brings
    // infinities into range before the conversion to an integer.
    return int64_t(std::clamp(index < 0 ? index + double(length) : index, 0.0, double(length)));
}

// Replaces `count` elements at `start` with the items and shifts the tail to fit. For [a, b, c, d]
// with start 1, count 2 and the item x, d moves from 3 to 2, index 3 is deleted, x goes to 1 and
// the length becomes 3. The tail has to move before the items are written, as they could overwrite
// it.
void replaceRange(ArrayLike& array, int64_t start, int64_t count, Items items)
{
    const int64_t itemCount = std::ssize(items);
    const int64_t newLength = array.length() - count + itemCount;
    array.move(start + count, start + itemCount, array.length() - start - count);
    // An object that is not a real array may keep its surplus elements when its length shrinks, so
    // they are deleted one by one.
    for (int64_t index = array.length(); index > newLength && Runtime::mayContinue(); --index)
        array.set(index - 1, {});
    for (const OxaO& item : items)
        array.set(start++, item);
    array.setLength(newLength);
}

OxaO join(const OxaO& self, const List& args)
{
    const ArrayLike array(self);
    const UString separator = args[0].isDefined() ? args[0].toString() : ",";
    UString text = "";
    for (int64_t index = 0; index < array.length() && Runtime::mayContinue(); ++index) {
        if (index > 0)
            text.append(separator);
        // A hole, undefined or null adds no text but keeps its separator: [1, null, 3] gives
        // "1,,3".
        if (const OxaO element = array.at(index); !element.isUndefinedOrNull())
            text.append(element.toString());
    }
    return String(text);
}

OxaO toString(const OxaO& self, const List& args)
{
    if (self.isA(ObjectType) && self.imp()->getClass() == UndefClass)
        return Error::create(TypeError);
    return join(self, args);
}

void appendFlattened(ArrayLike& result, const OxaO& item)
{
    // Only real arrays are spread, and by one level. Anything else, even an object with a length,
    // is appended as one element.
    if (ArrayImp::cast(item)) {
        const ArrayLike array(item);
        array.appendTo(result, 0, array.length());
    } else {
        replaceRange(result, result.length(), 0, { &item, 1 });
    }
}

OxaO concat(const OxaO& self, const List& args)
{
    ArrayLike result(new ArrayImp);
    appendFlattened(result, self.toObject());
    for (const OxaO& item : args)
        appendFlattened(result, item);
    return result.object();
}

OxaO takeElement(ArrayLike& array, int64_t index)
{
    // This also keeps pop() from reaching index -1. The length is written even so, which gives an
    // object without one a length of 0.
    if (array.length() == 0) {
        array.setLength(0);
        return Undefined();
    }
    OxaO element = array.at(index);
    replaceRange(array, index, 1, {});
    return element;
}

OxaO pop(const OxaO& self, const List&)
{
    ArrayLike array(self);
    return takeElement(array, array.length() - 1);
}

OxaO shift(const OxaO& self, const List&)
{
    ArrayLike array(self);
    return takeElement(array, 0);
}

OxaO push(const OxaO& self, const List& args)
{
    ArrayLike array(self);
    replaceRange(array, array.length(), 0, itemsOf(args));
    return Number(array.length());
}

OxaO unshift(const OxaO& self, const List& args)
{
    ArrayLike array(self);
    replaceRange(array, 0, 0, itemsOf(args));
    return Number(array.length());
}

OxaO reverse(const OxaO& self, const List&)
{
    ArrayLike array(self);
    for (int64_t low = 0, high = array.length() - 1; low < high && Runtime::mayContinue(); ++low, --high) {
        // A hole reads as the empty value, and setting that deletes, so holes trade places like
        // elements. The middle one of an odd count stays.
        const OxaO lowElement = array.at(low);
        array.set(low, array.at(high));
        array.set(high, lowElement);
    }
    return array.object();
}

OxaO slice(const OxaO& self, const List& args)
{
    const ArrayLike array(self);
    const int64_t begin = toIndex(args[0], array.length());
    const int64_t end = args[1].isDefined() ? toIndex(args[1], array.length()) : array.length();
    ArrayLike result(new ArrayImp);
    // An end before the beginning, as in slice(3, 1), becomes an empty range; appendTo() would
    // otherwise set a length below zero.
    array.appendTo(result, begin, std::max(begin, end));
    return result.object();
}

OxaO splice(const OxaO& self, const List& args)
{
    ArrayLike array(self);
    const int64_t start = toIndex(args[0], array.length());
    // Pages expect a lone start to remove the rest, which ES3 leaves unsaid.
    const double wanted = args.size() == 1 ? Inf : args[1].toInteger();
    // With 5 elements and start 3, at most 2 are removed, and a negative count removes none.
    const auto count = int64_t(std::clamp(wanted, 0.0, double(array.length() - start)));
    ArrayLike removed(new ArrayImp);
    array.appendTo(removed, start, start + count);
    replaceRange(array, start, count, itemsOf(args, 2));
    return removed.object();
}

// A stable merge sort of the positions 0 to count - 1. Unlike the standard algorithms, it is safe with any comparison.
template<typename IsGreater>
std::vector<uint32_t> sortedOrder(size_t count, IsGreater isGreater)
{
    std::vector<uint32_t> order(count);
    std::vector<uint32_t> merged(count);
    std::iota(order.begin(), order.end(), 0);
    // Each pass merges neighbouring runs of `width` positions from `order` into `merged` and swaps
    // the two; 5 values take passes of width 1, 2 and 4. Positions are just moved, so even a
    // contradictory comparison leaves each of them in the result once.
    for (size_t width = 1; width < count && !hadException(); width *= 2) {
        for (size_t start = 0; start < count; start += 2 * width) {
            const size_t middle = std::min(start + width, count);
            const size_t end = std::min(middle + width, count);
            size_t left = start;
            size_t right = middle;
            for (size_t out = start; out < end; ++out) {
                // The right run wins only if the left value is strictly greater, so equal values
                // keep their order.
                const bool takesRight = left == middle || (right < end && isGreater(order[left], order[right]));
                merged[out] = order[takesRight ? right++ : left++];
            }
        }
        order.swap(merged);
    }
    return order;
}

std::vector<uint32_t> orderByFunction(const std::vector<OxaO>& values, FunctionImp& compare)
{
    return sortedOrder(values.size(), [&](uint32_t a, uint32_t b) {
        // NaN is not greater than 0, so it counts as equal.
        return compare.executeCall(Undefined(), { values[a], values[b] }).toNumber() > 0;
    });
}

// A lone value is compared with nothing, so its text is never asked for.
std::vector<uint32_t> orderByText(const std::vector<OxaO>& values)
{
    std::vector<UString> texts(values.size());
    for (size_t index = 0; values.size() > 1 && index < values.size() && Runtime::mayContinue(); ++index)
        texts[index] = values[index].toString();
    return sortedOrder(
        values.size(), [&](uint32_t a, uint32_t b) { return Runtime::mayContinue() && texts[b] < texts[a]; });
}

OxaO sort(const OxaO& self, const List& args)
{
    ArrayLike array(self);
    std::vector<OxaO> values;
    int64_t presentCount = 0;
    for (int64_t index = 0; index < array.length() && Runtime::mayContinue(); ++index) {
        OxaO element = array.at(index);
        // Undefined elements count as present but are not sorted. [3, hole, undefined, 1] has a
        // presentCount of 3 and the values 3 and 1, and ends as 1, 3, undefined, hole.
        presentCount += !element.isNull();
        if (element.isDefined())
            values.push_back(std::move(element));
    }

    FunctionImp* compare = FunctionImp::cast(args[0]);
    int64_t index = 0;
    for (const uint32_t position : compare ? orderByFunction(values, *compare) : orderByText(values))
        array.set(index++, values[position]);
    for (; index < array.length() && Runtime::mayContinue(); ++index)
        array.set(index, index < presentCount ? Undefined() : Value());
    return array.object();
}

Object construct(const List& args)
{
    ArrayLike array(new ArrayImp);
    // A lone number is a length, and put() raises the RangeError for one such as -1. Array("3")
    // makes one element instead.
    if (args.size() == 1 && args[0].isNumber())
        array.object().put(Names::length, args[0]);
    else
        replaceRange(array, 0, 0, itemsOf(args));
    return array.object();
}

OxaO call(const OxaO&, const List& args)
{
    return construct(args);
}

constexpr NativeMethod arrayMethods[] = {
    { "toString", toString },
    { "toLocaleString", toString },
    { "concat", concat },
    { "join", join },
    { "pop", pop },
    { "push", push },
    { "reverse", reverse },
    { "shift", shift },
    { "slice", slice },
    { "sort", sort },
    { "splice", splice },
    { "unshift", unshift },
};

} // namespace

void installArray(GlobalImp& global)
{
    defineClass(global, { "Array", ArrayClass, 1, call, construct, arrayMethods });
}

} // namespace Oxa
