// Where a page's applets would reach their part. Applets never run, so it stays silent.
#pragma once

#include <QObject>

class VJavaAppletContext : public QObject {
    Q_OBJECT

signals:
    void showStatus(const QString& text);
    void showDocument(const QString& url, const QString& target);
};
