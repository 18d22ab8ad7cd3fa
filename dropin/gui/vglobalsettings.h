// The default fonts and the few fixed values of look and feel.
#pragma once

#include <QFont>

class VGlobalSettings {
public:
    VGlobalSettings() = delete;

    static QFont generalFont();
    static QFont fixedFont();
    static QFont windowTitleFont() { return generalFont(); }
    static QFont menuFont() { return generalFont(); }

    // How many pixels a pressed mouse must move before a drag starts.
    static constexpr int dndEventDelay() { return 5; }
    // How far the light and dark shades of a form control lie from its background.
    static constexpr int contrast() { return 7; }
};
