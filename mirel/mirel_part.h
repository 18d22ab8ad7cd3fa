// The HTML component: loads one document or frameset at a time and shows it in its MirelView. Every load ends in
// `completed`, after `canceled` if it failed. The body is spread over the files mirel_part_*.cpp by concern.
#pragma once

#include "dropin/segmal/part.h"
#include "mirel/dom-core/domshared.h"
#include "segmal/urlargs.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <vector>

class MirelPartBrowserExtension;
class MirelSettings;
class MirelView;
class OxaProxy;
class QCursor;
class QPainter;
class QRect;
class QRegularExpression;
class VJavaAppletContext;
struct MirelPartPrivate;

namespace DOM {
class Document;
class DocumentImpl;
class HTMLDocument;
class HTMLDocumentImpl;
class Node;
class NodeImpl;
class Range;
} // namespace DOM

namespace Oxa {
class List;
class OxaO;
} // namespace Oxa

namespace mirel {
class CachedObject;
class DocLoader;
class DrawContentsEvent;
class ImageBudget;
class MouseDoubleClickEvent;
class MouseEvent;
class MouseMoveEvent;
class MousePressEvent;
class MouseReleaseEvent;
class RenderPart;
struct ChildFrame;
struct PartState;

// Splits "target://name/#url" and returns the URL; "%23" and "%25" in the name stand for "#" and "%". Any other text
// is returned as it is.
QString splitUrlTarget(const QString& url, QString* target = nullptr);
// The URL of a refresh in the form that splitUrlTarget() takes apart, with no name: an address of the page's own that
// looks like that form stays whole instead of naming a frame.
QString refreshURL(const QString& url);
// The script of a "javascript:" URL; a null string for any other URL.
QString scriptOfUrl(const QString& url);
// "about:blank", in any case and with any query or reference: the empty page, which no protocol fetches.
bool isBlankPage(const VURL& url);
// "http://host" becomes "http://host/".
VURL withRootPath(VURL url);
} // namespace mirel

class MirelPart : public Segmal::ReadOnlyPart {
    Q_OBJECT
    Q_PROPERTY(bool javaScriptEnabled READ jScriptEnabled WRITE setJScriptEnabled)
    Q_PROPERTY(bool javaEnabled READ javaEnabled WRITE setJavaEnabled)
    Q_PROPERTY(bool autoloadImages READ autoloadImages WRITE setAutoloadImages)
    Q_PROPERTY(bool dndEnabled READ dndEnabled WRITE setDNDEnabled)
    Q_PROPERTY(bool pluginsEnabled READ pluginsEnabled WRITE setPluginsEnabled)
    Q_PROPERTY(bool onlyLocalReferences READ onlyLocalReferences WRITE setOnlyLocalReferences)

public:
    enum GUIProfile { DefaultGUI, BrowserGUI };

    // Held by code of the part or its view that can run a script or a dialog, and with that an event loop in which
    // someone may want the part gone. See destroyWhenIdle(). The part may be null.
    class BusyScope {
    public:
        explicit BusyScope(MirelPart* part);
        ~BusyScope();
        Q_DISABLE_COPY_MOVE(BusyScope)

    private:
        QPointer<MirelPart> m_part;
    };

    explicit MirelPart(QWidget* parentWidget = nullptr, const char* widgetName = nullptr, QObject* parent = nullptr,
        const char* name = nullptr, GUIProfile profile = DefaultGUI);
    // Takes over a view that has no part yet.
    explicit MirelPart(
        MirelView* view, QObject* parent = nullptr, const char* name = nullptr, GUIProfile profile = DefaultGUI);
    ~MirelPart() override;

    // Deletes the part and its view: at once, or if it is busy, after emptying it and taking it off the screen.
    // `withHost` tells that the widget that holds the view is being destroyed itself.
    void destroyWhenIdle(bool withHost = false);
    bool isClosing() const; // It is being destroyed, or will be once it is idle.
    bool isUnloading() const; // The page that it is leaving runs its unload handlers.
    // A script has asked for the window to close, which happens once the running scripts have ended. From then on it
    // answers to no name, so that a page that opens a window of that name again gets a new one.
    void setCloseRequested();
    bool isCloseRequested() const; // Also while it is closing.
    // For the user who stops the page or closes it: the scripts of the page and of its frames that wait for an
    // answer in a dialog end, and the boxes of those pages close.
    void endWaitingScripts();
    // For a page that ends: the scripts of the page and of its frames that wait for an answer end, in whichever
    // window's dialog they wait. A dialog that a script of another page shows over them stays.
    void endScriptsOfPage();
    // For the user's Stop: besides, nothing that the scripts of the page and of its frames have set for later runs, nor
    // a navigation of theirs that waits for its turn, takes place.
    void stopScripts();
    // A refresh or a change of location that the page or one of its frames has asked for waits for its time, or a
    // frame waits to learn what its next page is.
    bool hasWaitingNavigation() const;
    // Lives until the waiting scripts are ended: the part's own boxes close, giving No, with it. See
    // MirelPartBrowserExtension::showPageBox().
    QObject* boxCloser();

    MirelView* view() const; // Null once the view is being destroyed.
    MirelSettings* settings() const;
    MirelPartBrowserExtension* browserExtension() const;
    DOM::Document document() const;
    DOM::HTMLDocument htmlDocument() const; // Null unless it is an HTML document.
    DOM::DocumentImpl* xmlDocImpl() const; // The document, of any kind.
    DOM::HTMLDocumentImpl* docImpl() const; // Null unless it is an HTML document.

    // Switches. Once set, the first three no longer follow the settings for the page's host.
    bool jScriptEnabled() const;
    void setJScriptEnabled(bool on);
    void enableJScript(bool on) { setJScriptEnabled(on); }
    bool javaEnabled() const;
    void setJavaEnabled(bool on);
    void enableJava(bool on) { setJavaEnabled(on); }
    bool pluginsEnabled() const;
    void setPluginsEnabled(bool on);
    void enablePlugins(bool on) { setPluginsEnabled(on); }
    bool metaRefreshEnabled() const;
    void enableMetaRefresh(bool on);
    bool autoloadImages() const;
    void setAutoloadImages(bool on);
    void autoloadImages(bool on) { setAutoloadImages(on); }
    bool onlyLocalReferences() const;
    void setOnlyLocalReferences(bool on);
    bool dndEnabled() const;
    void setDNDEnabled(bool on);
    const QCursor& urlCursor() const;
    void setURLCursor(const QCursor& cursor);

    // Fonts.
    QList<int> fontSizes() const;
    void setFontSizes(const QList<int>& sizes);
    void resetFontSizes();
    void setStandardFont(const QString& family);
    void setFixedFont(const QString& family);
    // Makes all text larger by a number of steps, which stays from page to page.
    void setFontBaseInternal(int base, bool absolute);

    // Loading. url() is the requested URL from openURL() on, while the old document is still shown.
    bool openURL(const VURL& url) override;
    bool closeURL() override;
    // Whether openURL() would only scroll the shown page.
    bool isReferenceJump(const VURL& url, const Segmal::URLArgs& args) const;
    // Whether a load that a script or the page asked for is due at once, other than a jump within this page.
    bool loadIsWaiting() const;
    bool isComplete() const;
    // The load under way tells no box if it fails before its first data: it fails in its place, as that of an
    // inline frame or object whose type had to be found out does.
    virtual void quietenFailedLoad();
    virtual void begin(const VURL& url = VURL(), int xOffset = 0, int yOffset = 0);
    virtual void write(const char* data, int length = -1);
    virtual void write(const QString& text);
    virtual void end();
    // Of several redirections the one with the shortest delay wins. The time runs from the page's completion. One
    // that fetches anew asks past the cache for its page when it is followed.
    void scheduleRedirection(int delaySeconds, const QString& url, bool fetchAnew = false);
    // A refresh that the page or its server asks for. It fetches the page anew, since a copy kept in the cache would
    // show nothing new.
    void scheduleRefresh(int delaySeconds, const QString& url);

    // The URL that the shown document has its rights from: its own or, if it has none, that of the page that made it.
    VURL originURL() const;
    void setCreator(const MirelPart& creator);
    // The page came from the network, or was made by one that did. It gets no local images, scripts or sheets.
    bool isRemotePage() const;
    // Whether the page may open the link. A remote page's link to a local file is refused or, when there is a message
    // (rich text, "%1" for the link), put to the user. The first refusal without a message in each load of the top
    // page is told in an alert; the others are silent. Either box is shown on behalf of the running script if there
    // is one. This can run an event loop.
    bool checkLinkSecurity(const VURL& link, const QString& message = {}, const QString& buttonText = {});

    VURL baseURL() const; // The part's URL when the document sets none.
    void setBaseURL(const VURL& url);
    // What a BASE of the document resolves against: the part's URL, or for markup that a page's script gave, the base
    // that page had then.
    VURL baseElementOrigin() const;
    QString baseTarget() const;
    void setBaseTarget(const QString& target);
    VURL completeURL(const QString& url, const QString& target = {}) const;
    bool gotoAnchor(const QString& name);

    QString encoding() const;
    bool setEncoding(const QString& name, bool override = false); // Loads the page again.
    bool setCharset(const QString& name, bool override = false);
    // There is one user style sheet in the process.
    void setUserStyleSheet(const VURL& url);
    void setUserStyleSheet(const QString& styleSheet);

    // History.
    virtual void saveState(QDataStream& stream);
    virtual void restoreState(QDataStream& stream);

    // Scripts. The proxy is null, and the results are invalid, when scripting is off.
    OxaProxy* jScript();
    OxaProxy& scriptProxy(); // Even with scripting off: other frames' scripts can reach the part's window.
    QVariant executeScript(const QString& script);
    QVariant executeScript(const DOM::Node& thisNode, const QString& script);
    // An event handler's code: the result is what it returned, and invalid when it did not end by a return.
    QVariant executeHandler(const DOM::Node& thisNode, const QString& script);
    QVariant executeOxaFunctionCall(Oxa::OxaO& thisObject, Oxa::OxaO& function, Oxa::List& arguments);
    bool scheduleScript(const DOM::Node& thisNode, const QString& script);
    QVariant executeScheduledScript();
    QString jsStatusBarText() const;
    void setJSStatusBarText(const QString& text);
    QString jsDefaultStatusBarText() const;
    void setJSDefaultStatusBarText(const QString& text);
    VJavaAppletContext* javaContext() const;
    VJavaAppletContext* createJavaContext();

    // Links and forms. overURL() describes a link in the status bar; with the third argument a script's text comes
    // first.
    virtual void overURL(const QString& url, const QString& target);
    void overURL(const QString& url, const QString& target, bool shiftPressed);
    virtual void urlSelected(const QString& url, Qt::MouseButton button = Qt::NoButton,
        Qt::KeyboardModifiers modifiers = {}, const QString& target = {});
    void urlSelected(const QString& url, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QString& target,
        Segmal::URLArgs args);
    virtual void submitForm(const char* action, const QString& url, const QByteArray& formData, const QString& target,
        const QString& contentType = {}, const QString& boundary = {});

    // Frames and embedded objects.
    MirelPart* parentPart() const;
    // The part that this one lay in until it was taken out to be destroyed, while its script may still run.
    MirelPart* formerParentPart() const;
    // That of the outermost part, which the decoded pictures of its documents and its frames' share.
    mirel::ImageBudget& imageBudget();
    // What the scripts have put into the documents of the outermost part and of all its frames and objects, by the
    // measure of DOM::DocumentImpl::admitScriptText().
    qsizetype scriptTextOfPage() const;
    MirelPart* findFrame(const QString& name) const;
    // Whether this is a frame that still shows the empty page that it wrote for "about:blank".
    bool showsBlankPage() const;
    // Whether a frame of the name is shown, by another renderer than the one given.
    bool frameExists(const QString& name, const mirel::RenderPart* besides = nullptr) const;
    QStringList frameNames() const;
    QList<Segmal::ReadOnlyPart*> frames() const; // Null for a frame that has no part.
    Segmal::PartManager* partManager();
    QString requestFrameName();
    bool requestFrame(mirel::RenderPart* renderer, const QString& url, const QString& frameName,
        const QStringList& params = {}, bool isIFrame = false);
    bool requestObject(
        mirel::RenderPart* renderer, const QString& url, const QString& serviceType, const QStringList& params = {});
    // Offers the page of a missing plug-in in a new window: once for each top page, and never from such a window.
    void openPluginPage(const QString& url);
    // Both load the URL in the frame that the arguments name, and are false when there is none. The first looks among
    // this part's own frames, the second in the whole window.
    bool openURLInFrame(const VURL& url, const Segmal::URLArgs& args);
    bool recursiveFrameRequest(const VURL& url, const Segmal::URLArgs& args, bool callParent = true);

    // Find and selection. A search goes on from the last match and scrolls to the next; a plain text is also selected.
    void findTextBegin();
    bool findTextNext(const QString& text, bool forward, bool caseSensitive);
    bool findTextNext(const QRegularExpression& expression, bool forward);
    void selectAll();
    void clearSelection();
    bool hasSelection() const;
    // While the button is down the mouse handling owns the selection, and its next move sets the end again.
    bool isSelectingWithMouse() const;
    virtual QString selectedText() const;
    DOM::Range selection() const; // Throws a DOMException when there is none.
    void setSelection(const DOM::Range& range);

    DOM::Node activeNode() const; // The one with the focus.
    DOM::Node nodeUnderMouse() const;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void paint(QPainter* painter, const QRect& rect, int yOffset = 0, bool* more = nullptr);
    void show();
    void hide();

public slots:
    void setActiveNode(const DOM::Node& node);
    void stopAnimations();
    void reparseConfiguration();
    void slotDebugDOMTree();
    void slotDebugRenderTree();

signals:
    void onURL(const QString& url);
    void popupMenu(const QString& url, const QPoint& position);
    void selectionChanged();
    void nodeActivated(const DOM::Node& node);

protected:
    void guiActivateEvent(Segmal::GUIActivateEvent* event) override;
    virtual bool openFile() { return true; }
    virtual void popupMenu(const QString& url);
    // Makes the part of a frame or an object, and says which component it is and which types that can show.
    virtual Segmal::ReadOnlyPart* createPart(QWidget* parentWidget, const char* widgetName, QObject* parent,
        const char* name, const QString& mimeType, QString& serviceName, QStringList& serviceTypes,
        const QStringList& params);

    virtual void mirelMousePressEvent(mirel::MousePressEvent* event);
    virtual void mirelMouseDoubleClickEvent(mirel::MouseDoubleClickEvent*) {}
    virtual void mirelMouseMoveEvent(mirel::MouseMoveEvent* event);
    virtual void mirelMouseReleaseEvent(mirel::MouseReleaseEvent* event);
    virtual void mirelDrawContentsEvent(mirel::DrawContentsEvent*) {}

    virtual void slotViewDocumentSource();
    virtual void slotViewFrameSource();
    virtual void slotSaveBackground();
    virtual void slotSaveDocument();
    virtual void slotSaveFrame();
    virtual void slotSecurity();
    virtual void slotSetEncoding();
    virtual void slotFind();

private:
    friend class MirelRun;
    friend class MirelView;

    // mirel_part.cpp
    void inheritFrom(const MirelPart& outer);
    void leaveParents(bool withView = true);
    void forgetView(); // For the view's destructor.
    void takeHostPolicies();
    void applyFontBase();
    void restyleDocument();
    void adoptDefaultSettings();

    // mirel_part_loading.cpp
    void jumpToReference(const VURL& url);
    void setShownURL(const VURL& url);
    void startJob(const VURL& url, const Segmal::URLArgs& args);
    void restoreURL(const VURL& url, qint32 cacheId, const QString& encoding, bool plainText);
    void awaitPage(const VURL& url);
    void stopLoading();
    void cancelUnfinishedCacheEntry();
    void revertToShownPage();
    void clear();
    void createDocument(const Segmal::URLArgs& args);
    bool beginAwaitedPage();
    void readResponseMetaData();
    void takeDeclaredEncoding(const QString& encoding);
    void writeDecoded(QString text, bool last = false);
    void slotData(Nuv::Job* job, const QByteArray& data);
    void slotRestoreData(const QByteArray& data);
    void slotFinished(Nuv::Job* job);
    void finishCacheEntries();
    void slotFinishedParsing();
    void slotLoaderRequestDone(mirel::DocLoader* docLoader, mirel::CachedObject* object);
    bool isWaitingForAnything() const;
    void checkCompleted();
    void announceShortcutIcon();
    std::optional<QPoint> scrollPositionToRestore() const;
    void restoreScrollPosition();

    // mirel_part_navigation.cpp
    void scheduleRefresh(const QString& header);
    void startRedirectionTimer();
    void cancelRedirection();
    // Once the page completes again, the refresh that a stop took from it waits anew for its whole time.
    void resumeStoppedRedirection();
    // Tells the host through the outermost part's extension.
    void announceWaitingNavigationChanged();
    void slotRedirect();
    void slotRedirection(Nuv::Job* job, const VURL& url);
    void submitFormAgain();

    // mirel_part_history.cpp
    void restoreSamePage(const mirel::PartState& state);
    void restoreOtherPage(const mirel::PartState& state);
    void restoreFrame(mirel::ChildFrame* child, const mirel::PartState& state, qsizetype index);
    int focusLinkNumber() const;
    void restoreFocus();

    // mirel_part_frames.cpp
    mirel::ChildFrame* frameNamed(const QString& name) const;
    bool isFrameOfPage(const mirel::ChildFrame& child) const;
    void forEachHtmlFrame(void (MirelPart::*operation)());
    std::vector<DOM::Ref<mirel::ChildFrame>> allChildren() const;
    void adoptRenderer(mirel::ChildFrame* child, mirel::RenderPart* renderer);
    bool hasRoomForChild() const;
    int countChildren() const;
    qsizetype scriptTextWithFrames() const;
    bool requestEmbedded(mirel::ChildFrame* child, const VURL& url, const Segmal::URLArgs& args);
    bool requestObject(mirel::ChildFrame* child, const VURL& url, const Segmal::URLArgs& args);
    bool processObjectRequest(mirel::ChildFrame* child, VURL url, const QString& mimeType);
    bool providePart(mirel::ChildFrame* child, const QString& mimeType);
    void connectChildPart(mirel::ChildFrame* child);
    void destroyChildPart(mirel::ChildFrame* child);
    void dropEmptyChild(mirel::ChildFrame* child);
    void settleChild(mirel::ChildFrame* child);
    void stopChildren();
    void abandonChildProbe(mirel::ChildFrame* child);
    void removeChildren();
    void slotChildStarted(mirel::ChildFrame* child, Nuv::Job* job);
    void slotChildCompleted(mirel::ChildFrame* child);
    void slotChildURLRequest(mirel::ChildFrame* child, const VURL& url, const Segmal::URLArgs& args);
    void requestForTarget(const VURL& url, Segmal::URLArgs args);
    void followLinkInFrame(mirel::ChildFrame* child, const VURL& url, const Segmal::URLArgs& args);
    Segmal::ReadOnlyPart* activeFrame() const;
    void slotActiveFrameChanged(Segmal::Part* part);

    // mirel_part_scripts.cpp
    QVariant executeScript(const DOM::Node& thisNode, const QString& script, bool isHandler);
    void slotShowDocument(const QString& url, const QString& target);

    // mirel_part_commands.cpp
    void createActions();
    void offerLoadImagesAction(bool offer);
    void updateActions();
    void updateSecurityAction();
    MirelPart* commandTarget();
    void slotFindDone();
    void slotPrintFrame();
    void slotSelectAll();
    void slotIncFontSizes() { setFontBaseInternal(1, false); }
    void slotDecFontSizes() { setFontBaseInternal(-1, false); }
    void slotLoadImages();

    // mirel_part_selection.cpp
    DOM::NodeImpl* textRoot() const;
    template<typename Search>
    bool findNext(bool forward, Search search, const qsizetype& length);
    void showSelection();
    void emitSelectionChanged();
    void emitSelectionChanged(const QString& text);

    // mirel_part_mouse.cpp
    void initInteraction();
    void resetInteraction(); // Forgets all that belongs to the document: find position, selection, press and hover.
    bool startsDrag(const mirel::MouseEvent& event) const;
    void startDrag();
    void reportHover(const mirel::MouseEvent& event);
    void openPastedURL();
    void finishSelection();
    void startAutoScroll();
    void stopAutoScroll();
    void slotAutoScroll();

    std::unique_ptr<MirelPartPrivate> d;
};
