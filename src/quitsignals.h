// SIGTERM, SIGINT and SIGHUP end the browser as closing its window does: the cookies and settings are saved and the
// slaves are ended. Should that quit hang, a second one of them ends the process at once.
#pragma once

class QObject;

// Call once the application object exists. A signal that was ignored at start, as nohup does, stays ignored.
void quitOnTerminationSignals(QObject* parent);
