/*
 * Keeps the dispatcher's table in step with an object's id, unregistering before the id changes
 * because the dispatcher finds the entry through objId().
 */
#include "dropin/ralkobject.h"

#include "dropin/ralkdispatcher.h"

RalkObject::~RalkObject()
{
    setObjId({});
}

void RalkObject::setObjId(const QByteArray& id)
{
    if (!m_objId.isEmpty())
        RalkDispatcher::self()->unregisterObject(this);
    m_objId = id;
    if (!m_objId.isEmpty())
        RalkDispatcher::self()->registerObject(this);
}

bool RalkObject::process(
    const QByteArray& /*function*/, const QByteArray& /*data*/, QByteArray& /*replyType*/, QByteArray& /*replyData*/)
{
    return false;
}
