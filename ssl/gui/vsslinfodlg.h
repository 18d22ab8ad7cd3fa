// The notice that says whether a page's connection is secured.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class VSSLInfoDlg {
public:
    VSSLInfoDlg(bool secured, QWidget* parent, const char* /* name */ = nullptr, bool /* modal */ = false)
        : m_secured(secured)
        , m_parent(parent)
    {
    }

    // The notice shows no details.
    void setup(const QString& /* subject */, const QString& /* issuer */, const QString& /* peerAddress */,
        const QString& /* url */, const QString& /* cipher */, const QString& /* cipherDescription */,
        const QString& /* cipherVersion */, int /* usedBits */, int /* bits */, int /* certificateState */,
        const QString& /* goodFrom */, const QString& /* goodUntil */)
    {
    }

    // Shows the notice and then deletes it.
    void exec();

private:
    ~VSSLInfoDlg() = default;

    bool m_secured;
    QPointer<QWidget> m_parent;
};
