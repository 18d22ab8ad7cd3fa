// A component that shows one image by itself, through an HTML part with a page of just that image.
#pragma once

#include "dropin/vinstance.h"
#include "segmal/browserextension.h"
#include "segmal/factory.h"

#include <QPointer>

class MirelImageBrowserExtension;
class MirelPart;

namespace mirel {
// Shows a page of just the image in the part, whatever its settings say about images. Returns the job that fetches
// the image, or null when the memory cache had it.
Nuv::Job* writeImagePage(MirelPart& part, const VURL& url, const Segmal::URLArgs& args);
} // namespace mirel

class MirelImage : public Segmal::ReadOnlyPart {
    Q_OBJECT

public:
    MirelImage(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name);
    ~MirelImage() override;

    MirelPart* htmlPart() const;

    bool openURL(const VURL& url) override;
    bool closeURL() override { return true; }
    // The picture under way tells no box if it fails before its first data.
    void quietenFailedLoad();

protected:
    virtual bool openFile() { return true; }

private:
    void slotPopupMenu(VXMLGUIClient* client, const QPoint& position, const VURL& url, const QString&, mode_t mode);
    void slotImageJobFinished(Nuv::Job* job);
    void updateWindowCaption();

    QPointer<MirelPart> m_htmlPart;
    MirelImageBrowserExtension* m_ext;
    QString m_mimeType;
    QPointer<Nuv::Job> m_job; // The picture's fetch, while it lasts.
    QPointer<Nuv::Job> m_quietJob;
};

class MirelImageBrowserExtension : public Segmal::BrowserExtension {
    Q_OBJECT

public:
    explicit MirelImageBrowserExtension(MirelImage* image, const char* name = nullptr);

    int xOffset() override;
    int yOffset() override;

public slots:
    void print();
    void reparseConfiguration();

private:
    MirelImage* m_image;
};

class MirelImageFactory : public Segmal::Factory {
public:
    MirelImageFactory();
    ~MirelImageFactory() override;

    static VInstance* instance(); // Null while there is no factory.

protected:
    Segmal::Part* createPartObject(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name,
        const char* className, const QStringList& args) override;

private:
    VInstance m_instance { "mirelimage" };
};

VLibFactory* init_libmirelimage();
