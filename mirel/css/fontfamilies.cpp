/*
 * Maps a font name from a style sheet to a configured font or an installed family. resolve() tries
 * the generic names, then the names it has looked up before, and only then search(), which
 * compares more and more loosely. Misses are remembered too, as empty strings, so a later change
 * to the available families does not affect a name already looked up.
 */
#include "mirel/css/fontfamilies.h"

#include "mirel/mirel_settings.h"

#include <QList>

#include <algorithm>

namespace mirel {

namespace {

constexpr struct {
    QStringView name;
    QString (MirelSettings::*family)() const;
} genericFamilies[] = {
    { u"serif", &MirelSettings::serifFontName },
    { u"sans-serif", &MirelSettings::sansSerifFontName },
    { u"cursive", &MirelSettings::cursiveFontName },
    { u"fantasy", &MirelSettings::fantasyFontName },
    { u"monospace", &MirelSettings::fixedFontName },
    { u"wand_default", &MirelSettings::stdFontName },
};

// "Foo [Bar]" and "Foo (Bar)" both give "Foo". Without such an ending start is -1, for which
// left() returns the whole text.
QStringView withoutFoundry(QStringView family)
{
    const qsizetype start = family.endsWith(u']') ? family.indexOf(u" [")
        : family.endsWith(u')')                   ? family.indexOf(u" (")
                                                  : -1;
    return family.left(start).trimmed();
}

bool containsWords(QStringView family, QStringView words)
{
    for (qsizetype start = 0; (start = family.indexOf(words, start, Qt::CaseInsensitive)) >= 0; ++start) {
        // Only whole words count: "sans" is not found at the start of "sansation sans", but the
        // search goes on and finds it at 10.
        const qsizetype end = start + words.size();
        if ((start == 0 || family[start - 1] == u' ') && (end == family.size() || family[end] == u' '))
            return true;
    }
    return false;
}

// Two passes, so that an exact match late in the list wins over a word match early in it. The
// result keeps its foundry.
QStringView findFamily(QStringView name, const QList<QStringView>& families)
{
    auto found = std::find_if(families.begin(), families.end(),
        [name](QStringView family) { return withoutFoundry(family).compare(name, Qt::CaseInsensitive) == 0; });
    if (found == families.end()) {
        found = std::find_if(families.begin(), families.end(),
            [name](QStringView family) { return containsWords(withoutFoundry(family), name); });
    }
    return found == families.end() ? QStringView() : *found;
}

} // namespace

QString FontFamilies::resolve(const QString& name, const MirelSettings& settings)
{
    // The configured names may be aliases that the font database does not list.
    for (const auto& generic : genericFamilies) {
        if (generic.name == name)
            return (settings.*generic.family)();
    }
    auto found = m_found.constFind(name);
    if (found == m_found.cend())
        found = m_found.insert(name, search(name, settings.availableFamilies()));
    return *found;
}

QString FontFamilies::search(QStringView name, QStringView available)
{
    name = withoutFoundry(name);
    if (name.isEmpty())
        return {};
    const QList<QStringView> families = available.split(u',', Qt::SkipEmptyParts);
    QStringView family = findFamily(name, families);
    if (const qsizetype blank = name.indexOf(u' '); family.isEmpty() && blank > 0)
        family = findFamily(name.size() - blank > blank ? name.sliced(blank + 1) : name.first(blank), families);
    return family.toString();
}

} // namespace mirel
