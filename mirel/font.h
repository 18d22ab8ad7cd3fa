// A font described by a list of families.
#pragma once

#include <QFont>
#include <QStringList>

class QPainter;

namespace mirel {

class Font : public QFont {
public:
    enum Style { Upright, Italic, Oblique };
    enum Variant { NormalVariant, SmallCapsVariant };

    void setFamilies(const QStringList& families) { m_families = families; }
    void setStyle(Style style) { m_style = style; }
    void setVariant(Variant variant) { m_variant = variant; }
    void setWeight(QFont::Weight weight) { m_weight = weight; }
    void setSize(int size) { m_size = size; }

    // Makes the QFont part the first family's font in the described style. Without a family it stays as it is.
    void setDefaultFont();

    // A description neither measures nor draws.
    int width(const QString&) const { return 0; }
    void drawText(QPainter*, int /* x */, int /* y */, const QString&, bool /* reversed */) const {}
    bool complexText(const QString&) const { return true; }

private:
    QStringList m_families;
    Style m_style = Upright;
    Variant m_variant = NormalVariant;
    QFont::Weight m_weight = QFont::Normal;
    int m_size = 0;
};

} // namespace mirel
