/*
 * Connects libFuzzer's entry points to Fuzz::setUp and Fuzz::run. The grammar that setUp returns
 * is kept for the whole process, and the mutator draws on it to write new inputs or to change
 * whole lines of an old one. Randomness comes from the seed that libFuzzer passes, so the same
 * seed and input give the same result.
 */
#include "tests/fuzz/fuzzer.h"

#include "tests/support/environment.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

enum class Mutation { StartAnew, InsertLines, RemoveLines, MoveLine, ChangeBytes };

// New text finds the most, above all in the programs that run only a few pages a second.
constexpr Mutation mutations[] = { Mutation::StartAnew, Mutation::StartAnew, Mutation::StartAnew, Mutation::InsertLines,
    Mutation::InsertLines, Mutation::RemoveLines, Mutation::MoveLine, Mutation::ChangeBytes, Mutation::ChangeBytes };

// Filled by LLVMFuzzerInitialize before a mutation needs it; without its rules, expanding "input"
// would end the program.
Fuzz::Grammar grammar;

QByteArray withLinesChanged(const QByteArray& input, Mutation mutation, Fuzz::Random& random)
{
    // Splitting gives at least one line, even for an empty input, so below() never divides by
    // zero.
    QByteArrayList lines = input.split('\n');
    const qsizetype index = random.below(lines.size());
    if (mutation == Mutation::InsertLines) {
        const QByteArray sequel = grammar.makeSequel(lines[index], random);
        // The join puts a newline after this entry, so the sequel's own last one goes; otherwise a
        // blank line would follow.
        lines.insert(index + 1, sequel.endsWith('\n') ? sequel.chopped(1) : sequel);
    } else if (mutation == Mutation::RemoveLines) {
        // Takes one to four lines, but no more than are left: at index 3 of 5 lines, at most two.
        lines.remove(index, std::min(1 + random.below(4), lines.size() - index));
    } else {
        lines.move(index, random.below(lines.size()));
    }
    return lines.join('\n');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static, so the directory lasts until the process exits and is removed then.
    static const QTemporaryDir root;
    Test::isolateFromUser(root);
    grammar = Fuzz::setUp(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

// Changing bytes alone would seldom get past a parser. Inputs stay plain text, so a finding can be read and cut down.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    Fuzz::Random random(seed);
    const Mutation mutation = mutations[random.below(std::ssize(mutations))];
    if (mutation == Mutation::ChangeBytes)
        return LLVMFuzzerMutate(data, size, maxSize);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray result
        = mutation == Mutation::StartAnew ? grammar.makeInput(random) : withLinesChanged(input, mutation, random);
    // The buffer has room for maxSize bytes only, so a longer text is cut, perhaps in the middle
    // of a line.
    size = std::min(size_t(result.size()), maxSize);
    std::copy_n(result.constData(), size, data);
    return size;
}
