// SIGTERM, SIGINT and SIGHUP end the browser as closing its window does: the cookies and settings are saved and the
// slaves are ended. The program quits without a user (see quitpolicy.h), and shows no box from then on. `saveFirst`
// runs before the windows close: it saves what must not be lost and stops the questions that are not boxes. Should
// the quit hang all the same, another signal ends the process at once.
#pragma once

#include <functional>

class QObject;

// Call once the application object exists. A signal that was ignored at start, as nohup does, stays ignored.
void quitOnTerminationSignals(QObject* parent, std::function<void()> saveFirst = {});

// Ends the browser as a termination signal does, from the event loop, after the caller has returned. For a window
// that has gone without being closed, as when another program on the display destroyed it.
void quitAsOnTerminationSignal();
