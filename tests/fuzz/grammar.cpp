/*
 * Reads grammar files into a map from rule names to alternatives, each a list of pieces: literal
 * text followed by an optional reference to another rule. Making a text walks that map
 * recursively, picking alternatives at random and appending to one shared buffer. Rules must have
 * been read or added before a text is made, as a reference to an unknown rule ends the program.
 */
#include "tests/fuzz/grammar.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Fuzz {
namespace {

// Beyond either, a text is brought to its end.
constexpr int maxDepth = 14;
// Tested on entry to a rule, so a finished text can be somewhat longer than this.
constexpr qsizetype maxSize = 8000;

QByteArray unescaped(QByteArray text)
{
    // Real percent signs are protected first, so that only those made from \x are decoded:
    // "50%\x41" becomes "50%25%41" and then "50%A". The other order would escape the new signs
    // too.
    text.replace("%", "%25").replace("\\x", "%");
    text.replace("\\n", "\n").replace("\\r", "\r").replace("\\s", " ").replace("\\e", "");
    return QByteArray::fromPercentEncoding(text);
}

} // namespace

void Grammar::read(const QByteArray& fileName)
{
    QFile file(QFile::decodeName(WAND_GRAMMARS + fileName));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the grammar %s", fileName.constData());
    // Outlives the loop's turns, so a line that begins with `|` adds to the rule last named. An
    // included file has its own in the recursive call.
    QString rule;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine().trimmed());
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith("include "_L1)) {
            read(line.section(u' ', 1).toLatin1());
            continue;
        }
        const bool continues = line.startsWith(u'|');
        if (!continues)
            rule = line.section(u' ', 0, 0);
        // In "a = b | c" the alternatives start at the third word, in "| d" at the second.
        for (const QString& alternative : line.section(u' ', continues ? 1 : 2).split(" | "_L1))
            add(rule.toLatin1(), alternative.toLatin1());
    }
}

void Grammar::add(const QByteArray& rule, const QByteArray& alternative)
{
    // The (?|...) group numbers both spellings alike, so the name is capture 1 and the count
    // capture 2 in either.
    static const QRegularExpression reference(uR"(\$(?|([a-zA-Z]+)|\(([a-zA-Z]+)\))(?:\{(\d+)\})?)"_s);
    Alternative pieces;
    qsizetype end = 0;
    // Latin-1 gives one character for each byte, so the match positions also index the byte array.
    for (const QRegularExpressionMatch& match : reference.globalMatch(QString::fromLatin1(alternative))) {
        const QByteArray text = unescaped(alternative.sliced(end, match.capturedStart() - end));
        pieces.push_back({ text, match.captured(1).toLatin1(), match.captured(2).toInt() });
        end = match.capturedEnd();
    }
    // The text after the last reference, with no rule: "x$a{9}y" gives the pieces x with a and 9,
    // then y alone.
    pieces.push_back({ unescaped(alternative.sliced(end)), {} });
    m_rules[rule].push_back(pieces);
}

QByteArray Grammar::makeInput(Random& random) const
{
    QByteArray text;
    expand("input", 0, random, text);
    return text;
}

QByteArray Grammar::makeSequel(const QByteArray& line, Random& random) const
{
    const QByteArray key = "after:" + line;
    // A prefix sorts before the longer names that start with it, so going backwards meets the
    // longest first: for "<abc", "after:<ab" before "after:<a".
    const auto longestStart
        = std::find_if(m_rules.rbegin(), m_rules.rend(), [&](const auto& rule) { return key.startsWith(rule.first); });
    QByteArray text;
    expand(longestStart == m_rules.rend() ? "input" : longestStart->first, 0, random, text);
    return text;
}

void Grammar::expand(const QByteArray& rule, int depth, Random& random, QByteArray& text) const
{
    const auto found = m_rules.find(rule);
    if (found == m_rules.end())
        qFatal("the grammar has no rule %s", rule.constData());
    // Past a limit, the first alternative is taken and optional repeats are dropped, but a plain
    // reference is still expanded.
    const bool mustEnd = depth > maxDepth || text.size() > maxSize;
    for (const Piece& piece : found->second[mustEnd ? 0 : random.below(std::ssize(found->second))]) {
        text += piece.text;
        if (piece.rule.isEmpty())
            continue;
        qsizetype count = 1;
        // With {3}, below(4) gives 0 to 3, so the reference may also vanish.
        if (piece.maxRepeats > 0)
            count = mustEnd ? 0 : random.below(piece.maxRepeats + 1);
        while (count-- > 0)
            expand(piece.rule, depth + 1, random, text);
    }
}

} // namespace Fuzz
