// The HTML component: loads one document or frameset at a time and shows it in its MirelView.
#pragma once

#include "dropin/segmal/part.h"

#include <QList>
#include <QVariant>

class MirelSettings;
class MirelView;

namespace DOM {
class DocumentImpl;
class HTMLDocumentImpl;
class Node;
} // namespace DOM

namespace Segmal {
class BrowserExtension;
}

namespace mirel {
class RenderPart;
}

class MirelPart : public Segmal::ReadOnlyPart {
public:
    enum GUIProfile { DefaultGUI, BrowserGUI };

    explicit MirelPart(QWidget* parentWidget = nullptr, const char* widgetName = nullptr, QObject* parent = nullptr,
        const char* name = nullptr, GUIProfile profile = DefaultGUI);
    ~MirelPart() override;

    MirelView* view() const;
    MirelSettings* settings() const;
    Segmal::BrowserExtension* browserExtension() const;
    DOM::DocumentImpl* xmlDocImpl() const; // The document, of any kind.
    DOM::HTMLDocumentImpl* docImpl() const; // Null unless it is an HTML document.

    // Loading.
    bool openURL(const VURL& url) override;
    bool closeURL() override;
    virtual void begin(const VURL& url = VURL(), int xOffset = 0, int yOffset = 0);
    virtual void write(const char* data, int length = -1);
    virtual void write(const QString& text);
    virtual void end();
    void scheduleRedirection(int delaySeconds, const QString& url);

    VURL baseURL() const; // The part's URL when the document sets none.
    void setBaseURL(const VURL& url);
    QString baseTarget() const;
    void setBaseTarget(const QString& target);
    VURL completeURL(const QString& url, const QString& target = {}) const;
    QString encoding() const;

    // Switches.
    bool jScriptEnabled() const;
    void setJScriptEnabled(bool on);
    bool javaEnabled() const;
    bool pluginsEnabled() const;
    bool metaRefreshEnabled() const;
    bool onlyLocalReferences() const;
    // The page came from the network, or was made by one that did. It gets no local images, scripts or sheets.
    bool isRemotePage() const;
    QList<int> fontSizes() const;

    // Scripts. The result is invalid when scripting is off.
    QVariant executeScript(const QString& script);
    QVariant executeScript(const DOM::Node& thisNode, const QString& script);

    // Links and forms.
    virtual void urlSelected(const QString& url, Qt::MouseButton button = Qt::NoButton,
        Qt::KeyboardModifiers modifiers = {}, const QString& target = {});
    virtual void submitForm(const char* action, const QString& url, const QByteArray& formData, const QString& target,
        const QString& contentType = {}, const QString& boundary = {});

    // Frames and embedded objects.
    MirelPart* parentPart() const;
    bool frameExists(const QString& name) const;
    QString requestFrameName();
    bool requestFrame(mirel::RenderPart* frame, const QString& url, const QString& frameName,
        const QStringList& params = {}, bool isIFrame = false);
    bool requestObject(
        mirel::RenderPart* frame, const QString& url, const QString& serviceType, const QStringList& params = {});
};
