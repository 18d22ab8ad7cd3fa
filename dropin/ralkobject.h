// The base of IPC service objects. One is reachable from setObjId() until its id is cleared or it is destroyed.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>

class RalkObject : public QObject {
    Q_OBJECT

public:
    RalkObject() = default;
    ~RalkObject() override;

    QByteArray objId() const { return m_objId; }
    void setObjId(const QByteArray& id);

    // Handles the function with that normalised signature, or returns false.
    virtual bool process(
        const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& replyData);
    virtual QByteArrayList functions() { return {}; }
    virtual QByteArrayList interfaces() { return {}; }

private:
    QByteArray m_objId;
};
