// The browser's HTML part, for whole pages and for their frames. It also shows an image by itself, in a page that it
// writes around it.
#pragma once

#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"

#include <QPointer>

class HTMLView : public MirelPart {
    Q_OBJECT

public:
    HTMLView(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name);

    // The service type of the URL arguments chooses between page and image; without one, the choice stays.
    bool openURL(const VURL& url) override;
    void saveState(QDataStream& stream) override;
    void restoreState(QDataStream& stream) override;
    void quietenFailedLoad() override;

    using MirelPart::slotSecurity;

protected:
    Segmal::ReadOnlyPart* createPart(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name,
        const QString& mimeType, QString& serviceName, QStringList& serviceTypes, const QStringList& params) override;

private:
    void openImage(const VURL& url, const Segmal::URLArgs& args);
    void slotImageJobFinished(Nuv::Job* job);

    bool m_imageMode = false;
    QMetaObject::Connection m_imageJobResult;
    QPointer<Nuv::Job> m_imageJob; // The image's fetch, while it lasts.
    QPointer<Nuv::Job> m_quietImageJob; // Fails without a box until its first data.
};

// Paints nothing before its part has taken it over, or after that is gone.
class HTMLWidget : public MirelView {
    Q_OBJECT

public:
    HTMLWidget(QWidget* parent, const char* name);

protected:
    void drawContents(QPainter* painter, int x, int y, int width, int height) override;
};
