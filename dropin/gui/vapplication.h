// The GUI process's application object, which is also its global instance.
#pragma once

#include "dropin/backgroundservice.h"
#include "dropin/ralkclient.h"
#include "dropin/vinstance.h"

#include <QApplication>

#include <memory>

class VApplication : public QApplication, public VInstance {
    Q_OBJECT

public:
    // With a null name no window system is used.
    VApplication(int& argc, char** argv, const QByteArray& name);
    ~VApplication() override;

    // Null while there is no application object.
    static VApplication* self();

    RalkClient* ralkClient() const { return m_ralkClient.get(); }

    // See BackgroundService.
    static void setService(const QString& name, BackgroundService::Entry entry);
    static bool startServiceByDesktopPath(const QString& path);
    static bool startServiceByDesktopName(
        const QString& name, const QStringList& arguments = {}, QString* error = nullptr);

    static int random();

    // Shows, each in a box, what there is to tell of the user's files (VFileNotices). Notices that come while the
    // event loop runs wait for it; at other times they are shown at once.
    static void tellFileNotices();

Q_SIGNALS:
    void vdisplayPaletteChanged();

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<RalkClient> m_ralkClient;
};
