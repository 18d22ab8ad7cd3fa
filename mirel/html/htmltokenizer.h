// Feeds an HTML page to the scanner in the right order: text from the network, text that scripts write, and the
// pauses for external scripts.
#pragma once

#include "mirel/html/htmlparser.h"
#include "mirel/html/htmlscanner.h"
#include "mirel/html/scriptrequest.h"
#include "mirel/html/tokenizer.h"

#include <deque>
#include <vector>

class MirelPart;

namespace mirel {

class HTMLTokenizer final : public Tokenizer {
public:
    // Scripts that write scripts go no deeper.
    static constexpr int maxScriptLevel = 20;

    explicit HTMLTokenizer(DOM::DocumentPtr* document);
    // Builds into the fragment, at most `height` deep, for an element of tag `context`, and runs no script.
    HTMLTokenizer(DOM::DocumentFragmentImpl* fragment, TagId context, int height);

    void begin() override;
    void write(const QString& text, bool appendData) override;
    void end() override;
    void finish() override;
    void setOnHold(bool onHold) override;
    void flush() override;
    void passLines() override;
    void keepTabs() override { m_scanner.keepTabs(); }
    void runNoMoreScripts() override { m_runsScripts = false; }
    // Gives up the script that is awaited, and parses no more text.
    void reset();

private:
    struct Segment {
        QString text;
        size_t position = 0;
        int level = 0; // 0 for the page's own text, 1 for what its scripts write, and so on.
        bool fromPage = false; // Came with the page rather than from a script.
    };
    // Text waiting at one place in the page.
    struct InsertionPoint {
        std::deque<Segment> segments;
        int level = 0;
    };

    void stop() override;

    bool isExecutingScript() const { return m_insertionPoints.size() > 1; }
    bool canProceed() const;
    void resume();
    void pump();
    bool advance();
    void scanSegment();
    bool recoverAtEnd();
    void insertFirst(std::deque<Segment> segments);

    MirelPart* scriptingPart() const;
    void handleScript(const HTMLScanner::Script& script);
    void runScript(const QString& code);

    MirelParser m_parser;
    HTMLScanner m_scanner { m_parser };
    bool m_runsScripts;

    // The page's own first, then one for each running script. Only the last is read.
    std::vector<InsertionPoint> m_insertionPoints { 1 };
    // Written by event handlers or timers in the middle of a token, also one that the network cut; it goes in after
    // that token.
    std::deque<Segment> m_handlerText;
    int m_level = 0; // Of the text that was scanned last.
    bool m_pageScannedLast = false; // The text that was scanned last came with the page.
    ScriptRequest m_externalScript { [this] { resume(); } };

    bool m_active = false;
    bool m_scanning = false;
    bool m_onHold = false;
    bool m_inputEnded = false;
    bool m_announcedEnd = false;
};

} // namespace mirel
