// Makes up texts by the rules of a file in tests/fuzz/grammars.
//
// A rule is `name = one | another`, and goes on in lines that begin with `|`; `include FILE` takes in another file's.
// In an alternative, `$name` or `$(name)` stands for a text of that rule and `$name{9}` for up to nine of them; \n, \r,
// \s (a blank), \e (nothing) and \xHH are escapes. A rule's first alternative must lead to an end.
// The rule `input` makes a whole input, and `after:START` what may follow a line that begins with START.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <map>
#include <random>
#include <vector>

namespace Fuzz {

class Random {
public:
    explicit Random(unsigned seed)
        : m_engine(seed)
    {
    }

    qsizetype below(qsizetype limit) { return qsizetype(m_engine() % limit); }

private:
    std::minstd_rand m_engine;
};

class Grammar {
public:
    void read(const QByteArray& fileName);
    void add(const QByteArray& rule, const QByteArray& alternative);

    QByteArray makeInput(Random& random) const;
    QByteArray makeSequel(const QByteArray& line, Random& random) const;

private:
    struct Piece {
        QByteArray text; // Comes before the rule's.
        QByteArray rule;
        int maxRepeats = 0; // 0 for exactly once.
    };
    using Alternative = std::vector<Piece>;

    void expand(const QByteArray& rule, int depth, Random& random, QByteArray& text) const;

    std::map<QByteArray, std::vector<Alternative>> m_rules;
};

} // namespace Fuzz
