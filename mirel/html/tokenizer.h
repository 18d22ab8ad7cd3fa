// What a document needs of the tokenizer that builds its tree, be it from HTML or from XML.
#pragma once

#include <QObject>
#include <QString>

namespace mirel {

class Tokenizer : public QObject {
    Q_OBJECT

public:
    virtual void begin() = 0;
    // Text from the network is appended; text written by a script goes in right after that script.
    virtual void write(const QString& text, bool appendData) = 0;
    // Ends the document now.
    virtual void end() = 0;
    // No more text will come: the document ends once all that is waiting has been parsed.
    virtual void finish() = 0;
    virtual void setOnHold(bool) {}
    // Passes on what has come and waits in the tokenizer for the rest of its token, for a page that is stopped.
    // Nothing while the tokenizer is its own caller.
    virtual void flush() {}
    // Passes on the whole lines of the text that waits for a tag, for text in which none comes.
    virtual void passLines() {}
    // Keeps the tabs of preformatted text, for text that is shown as it was sent.
    virtual void keepTabs() {}
    // The scripts in the text that comes from now on are not run, for a page that is stopped.
    virtual void runNoMoreScripts() {}

    // How the owner gives up a tokenizer, which may be its own caller: it stops parsing and signalling at once,
    // and is deleted as soon as its running calls have returned.
    void dispose();

signals:
    void finishedParsing();

protected:
    // Keeps the tokenizer alive for a scope. Every entry point that can run a script or emit the signal has one.
    class CallScope {
    public:
        explicit CallScope(Tokenizer& tokenizer);
        ~CallScope();
        Q_DISABLE_COPY_MOVE(CallScope)

    private:
        Tokenizer& m_tokenizer;
    };

    bool isStopped() const { return m_stopped; }
    bool isRunning() const { return m_runningCalls > 0; }
    // Called by dispose(): nothing may touch the document afterwards.
    virtual void stop() {}

private:
    int m_runningCalls = 0;
    bool m_stopped = false;
};

} // namespace mirel
