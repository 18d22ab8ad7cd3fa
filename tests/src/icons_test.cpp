/*
 * Compares pixmaps asked repeatedly of one icon with images painted through a fresh one, then
 * checks that a new palette changes the picture but not its size.
 */
#include "src/icons.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage drawnAnew(Icon icon, int side, QIcon::Mode mode)
{
    QPixmap pixmap(side, side);
    // A new QPixmap starts with undefined pixels, which would spoil the comparison wherever the
    // icon paints nothing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    makeIcon(icon).paint(&painter, pixmap.rect(), Qt::AlignCenter, mode);
    painter.end();
    return pixmap.toImage();
}

} // namespace

// Pictures are kept once drawn; each must still be the one that its size, mode and palette give.
TEST(Icons, AKeptPictureIsTheOneThatWouldBeDrawnNow)
{
    const QIcon icon = makeIcon(Icon::Stop);
    // 16 returns after 22, and Normal after Disabled, so a picture kept without regard to size or
    // mode shows up as a mismatch.
    for (const int side : { 16, 22, 16 }) {
        for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Normal }) {
            EXPECT_EQ(icon.pixmap(side, mode).toImage(), drawnAnew(Icon::Stop, side, mode)) << side << " " << mode;
        }
    }

    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::ButtonText, Qt::red);
    const QIcon inked = makeIcon(Icon::Menu);
    const QImage before = inked.pixmap(16).toImage();
    QApplication::setPalette(changed);
    const QImage after = inked.pixmap(16).toImage();
    // The palette is shared by the whole application, so later tests need the original back.
    QApplication::setPalette(original);
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), before.size());
}
