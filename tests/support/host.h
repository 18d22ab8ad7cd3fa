// What a browser would hear from a part, recorded.
#pragma once

#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/job.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_part.h"
#include "vylcore/datastream.h"

#include <QStringList>

namespace Test {

// Subscribes in its constructor and afterwards only records. The part is not owned and must
// outlive calls that save or restore state.
class Host : public QObject {
public:
    struct Request {
        VURL url;
        Segmal::URLArgs args;
    };

    explicit Host(MirelPart* part)
        : m_part(part)
        , m_responder([this](const VMessageBox::Box& box) {
            // `answer` is read when a box appears, so a test sets it before the action that asks.
            boxes << box.caption + u':' + box.text;
            return answer;
        })
    {
        using Segmal::BrowserExtension;
        const auto log = [this](const char* name) { return [this, name] { events << QString::fromLatin1(name); }; };
        connect(part, &MirelPart::started, this, log("started"));
        connect(part, qOverload<>(&MirelPart::completed), this, log("completed"));
        // Logged as "redirecting" whatever the value of the signal's argument.
        connect(part, qOverload<bool>(&MirelPart::completed), this, log("redirecting"));
        connect(part, &MirelPart::canceled, this, log("canceled"));
        connect(part->browserExtension(), &BrowserExtension::openURLNotify, this, log("notify"));
        // Keeps only the latest location. Neither this nor a delayed request appears in `events`.
        connect(part->browserExtension(), &BrowserExtension::setLocationBarURL, this,
            [this](const QString& url) { location = url; });
        connect(part->browserExtension(), &BrowserExtension::openURLRequestDelayed, this,
            [this](const VURL& url, const Segmal::URLArgs& args) {
                requests << Request { url, args };
            });
    }

    // The signals since the last call.
    QString takeEvents() { return std::exchange(events, {}).join(u' '); }

    // Returns the state as bytes, which `restoreState` can feed to the same part or to another
    // host's.
    QByteArray saveState() const
    {
        QByteArray state;
        VDataStream stream(&state);
        m_part->browserExtension()->saveState(stream);
        return state;
    }

    void restoreState(const QByteArray& state) const
    {
        VDataStream stream(state);
        m_part->browserExtension()->restoreState(stream);
    }

    QStringList events;
    QList<Request> requests;
    QString location;
    QStringList boxes; // "caption:text"
    VMessageBox::ButtonCode answer = VMessageBox::No;

private:
    MirelPart* m_part;
    // Declared after `boxes` and `answer`, which its function uses, so it is created after them
    // and destroyed before them.
    VMessageBox::Responder m_responder;
};

} // namespace Test
