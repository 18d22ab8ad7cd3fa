// The state of a MirelPart, shared by the files that make up its body.
#pragma once

#include "mirel/childframe.h"
#include "mirel/dom-api/node.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/decoder.h"
#include "mirel/loader/imagebudget.h"
#include "mirel/mirel_pagecache.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/securityinfo.h"
#include "mirel/textselection.h"

#include <QCursor>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class MirelFind;
class VAction;
class VSelectAction;

namespace Nuv {
class TransferJob;
}

// The metadata key that marks the request for a plug-in's page.
inline constexpr QLatin1StringView pluginPageKey("plugin_page");

struct MirelPartPrivate {
    // A permission that follows the settings for the page's host unless the part's owner has forced it.
    struct Permission {
        bool allowed() const { return forced.value_or(byPolicy); }
        bool byPolicy = false;
        std::optional<bool> forced;
    };

    struct OpenRequest {
        VURL url;
        Segmal::URLArgs args;
    };

    struct FindState {
        QString text;
        bool caseSensitive = false;
        bool direction = false;
    };

    explicit MirelPartPrivate(const MirelSettings& settings)
        : m_settings(settings)
    {
    }

    MirelView* m_view = nullptr;
    MirelPartBrowserExtension* m_extension = nullptr;
    MirelSettings m_settings;
    int m_busyCount = 0;
    bool m_destroyWhenIdle = false;
    bool m_closeRequested = false;
    QPointer<MirelPart> m_formerParent;

    // Switches.
    Permission m_scripts;
    Permission m_java;
    Permission m_plugins;
    bool m_metaRefreshEnabled = true;
    bool m_onlyLocalReferences = false;
    bool m_dndEnabled = true;
    int m_fontBase = 0;
    QCursor m_linkCursor = Qt::PointingHandCursor;

    // The load.
    QPointer<Nuv::TransferJob> m_job;
    QPointer<Nuv::TransferJob> m_quietJob; // Fails without a box until its first data.
    // Unload handlers can open a dialog, during which another load can start and even finish.
    // Whoever runs them compares this number before and after.
    unsigned m_stopCount = 0;
    bool m_awaitingData = false;
    VURL m_workingURL; // What that data will come from.
    bool m_jobRedirected = false; // The server sent the load on to another place, to be fetched there by GET.
    VURL m_linkToTop; // A link to "#" of the page shown, asked of the host and not yet opened.
    bool m_complete = true;
    bool m_parsing = false;
    bool m_reloading = false;
    bool m_fillingCacheEntry = false;
    bool m_clearing = false;
    bool m_cleared = false;
    bool m_cutShort = false; // The shown document was closed before all of its text had been parsed.
    bool m_brokeOff = false; // The load of the shown document failed after its text had begun to come.

    // The shown document.
    DOM::Ref<DOM::DocumentImpl> m_doc;
    VURL m_shownURL;
    VURL m_creatorURL;
    VURL m_baseURL;
    VURL m_writerBaseURL; // Of the page whose script gave the document, which has no address of its own.
    QString m_baseTarget;
    QString m_referrer;
    MirelPageCache::Id m_cacheId = 0;
    mirel::ImageBudget m_imageBudget; // Of the page, in the outermost part.
    mirel::SecurityInfo m_security;
    bool m_focusRestored = false;
    int m_focusLinkNumber = 0;
    // From the start of a load until its page has completed, which takes it to the position that it came back for.
    bool m_scrollRestorePending = false;
    // The offsets of the arguments are a place that the reader left, even the top left corner, which a page that
    // begins at its right edge does not open at.
    bool m_scrollPositionSaved = false;
    // That place was the side where the page begins, which is where it goes back to in a view of another width: the
    // right edge of a page that begins there moves with the width of the view.
    bool m_scrollPositionAtStart = false;
    std::optional<QPoint> m_anchorJumpPosition; // Where the view went to the place that the address names.

    // Its encoding.
    std::unique_ptr<mirel::Decoder> m_decoder;
    QString m_encoding; // From the user or from the response.
    bool m_encodingForced = false;
    bool m_firstWrite = true;
    QString m_textBeforeParseMode; // The first text, until it decides the parse mode.
    DOM::DocumentImpl::ParseModeScan m_parseModeScan;
    bool m_plainText = false; // The reply was text that is no markup, and is shown as the text it is.
    bool m_xmlText = false; // The page is XML, which may name its encoding in its declaration.

    // The user style sheet on its way; a load completes only once it has been applied.
    QPointer<QObject> m_userSheetLoader;

    // Where it wants to go.
    QTimer m_redirectionTimer;
    int m_redirectDelay = 0;
    QString m_redirectURL;
    bool m_redirectFresh = false; // The redirection fetches its page anew, not from the cache.
    // What a stop of the page took from it; going back or forward to another place in the page takes it up again.
    struct StoppedRedirection {
        int delay;
        QString url;
        bool fresh;
    };
    std::optional<StoppedRedirection> m_stoppedRedirection;
    bool m_httpRefresh = false; // The next link that is followed bypasses the cache.
    std::optional<OpenRequest> m_pendingSubmit;

    // Its frames and objects.
    std::vector<DOM::Ref<mirel::ChildFrame>> m_frames;
    std::vector<DOM::Ref<mirel::ChildFrame>> m_objects;
    int m_frameNameCounter = 1;
    bool m_mayOpenPluginPage = true;
    bool m_mayTellRefusedLink = true; // Of the top part, for its load.
    Segmal::PartManager* m_partManager = nullptr;
    QPointer<Segmal::Part> m_activeFrame;

    // Scripts. A running script shares the proxy, which may so outlive the part.
    std::shared_ptr<OxaProxy> m_script;
    QString m_scheduledScript;
    DOM::Node m_scheduledScriptNode;
    QString m_scriptStatusBarText;
    QString m_scriptDefaultStatusBarText;
    QPointer<VJavaAppletContext> m_javaContext;
    std::unique_ptr<QObject> m_boxCloser; // The part's boxes close when this is destroyed.

    // Commands. The actions belong to the part's action collection.
    VAction* m_viewFrameSourceAction = nullptr;
    VAction* m_saveBackgroundAction = nullptr;
    VAction* m_saveFrameAction = nullptr;
    VAction* m_securityAction = nullptr;
    VSelectAction* m_setEncodingAction = nullptr;
    VAction* m_decFontSizesAction = nullptr;
    VAction* m_findAction = nullptr;
    VAction* m_printFrameAction = nullptr;
    VAction* m_selectAllAction = nullptr;
    VAction* m_loadImagesAction = nullptr; // Only while images are not loaded automatically.
    QPointer<MirelFind> m_findDialog;
    FindState m_findState;
    QString m_popupMenuXML;

    // Find, selection and the mouse.
    DOM::Ref<DOM::NodeImpl> m_findNode;
    qsizetype m_findPosition = -1; // Of the last match in that node.
    // What the find goes through in the last text that it met shown in another case than it was written in, and what
    // the text showed then: made once for all the searches in that text.
    QString m_findWritten;
    DOM::Ref<DOM::DOMStringImpl> m_findWrittenFrom;
    mirel::TextSelection m_selection;
    bool m_mousePressed = false;
    DOM::Node m_mousePressNode;
    QString m_pressedURL;
    QPoint m_pressPos;
    QString m_overURL;
    // The link under the pointer as the view gave it, and the place in a server-side map.
    DOM::DOMString m_overLink;
    QString m_overQuery;
    QTimer m_scrollTimer;
};
