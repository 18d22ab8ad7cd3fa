// The values that travel with a request to open a URL or a window.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

namespace Segmal {

class URLArgs {
public:
    URLArgs() = default;
    URLArgs(bool reload, int xOffset, int yOffset, const QString& serviceType = {})
        : reload(reload)
        , xOffset(xOffset)
        , yOffset(yOffset)
        , serviceType(serviceType)
    {
    }

    // The whole header line that describes postData.
    QString contentType() const { return m_contentType; }
    void setContentType(const QString& contentType) { m_contentType = contentType; }

    // Handed to the job that fetches the URL.
    QMap<QString, QString>& metaData() { return m_metaData; }
    const QMap<QString, QString>& metaData() const { return m_metaData; }

    bool doPost() const { return m_doPost; }
    void setDoPost(bool post) { m_doPost = post; }

    // The page replaces the current history entry instead of adding one.
    bool lockHistory() const { return m_lockHistory; }
    void setLockHistory(bool lock) { m_lockHistory = lock; }

    QStringList documentState; // Saved states of the form controls.
    bool reload = false;
    int xOffset = 0;
    int yOffset = 0;
    QString serviceType;
    QByteArray postData;
    QString frameName;
    bool extraFlag = false;

private:
    QString m_contentType;
    QMap<QString, QString> m_metaData;
    bool m_doPost = false;
    bool m_lockHistory = false;
};

struct WindowArgs {
    static constexpr int unset = -1;

    WindowArgs() = default;
    WindowArgs(int x, int y, int width, int height, bool fullscreen, bool menuBarVisible, bool toolBarsVisible,
        bool statusBarVisible, bool resizable)
        : x(x)
        , y(y)
        , width(width)
        , height(height)
        , fullscreen(fullscreen)
        , menuBarVisible(menuBarVisible)
        , toolBarsVisible(toolBarsVisible)
        , statusBarVisible(statusBarVisible)
        , resizable(resizable)
    {
    }
    WindowArgs(const QRect& geometry, bool fullscreen, bool menuBarVisible, bool toolBarsVisible, bool statusBarVisible,
        bool resizable)
        : WindowArgs(geometry.x(), geometry.y(), geometry.width(), geometry.height(), fullscreen, menuBarVisible,
            toolBarsVisible, statusBarVisible, resizable)
    {
    }

    int x = unset;
    int y = unset;
    int width = unset;
    int height = unset;
    bool fullscreen = false;
    bool menuBarVisible = true;
    bool toolBarsVisible = true;
    bool statusBarVisible = true;
    bool resizable = true;
    bool extraFlag = false;
};

} // namespace Segmal
