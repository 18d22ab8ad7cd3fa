/*
 * Calls a slot chosen at run time by its signature text, after checking that the variant holds
 * just what the slot takes.
 */
#include "dropin/segmal/browserinterface.h"

#include <QMetaMethod>

namespace Segmal {
namespace {

bool accepts(const QMetaMethod& slot, const QVariant& argument)
{
    switch (argument.typeId()) {
    case QMetaType::UnknownType:
        return slot.parameterCount() == 0;
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // The slot receives the variant's raw data, so nothing is converted: an Int does not fit a
        // uint parameter.
        return slot.parameterCount() == 1 && slot.parameterType(0) == argument.typeId();
    default:
        return false;
    }
}

} // namespace

BrowserInterface::BrowserInterface(QObject* parent, const char* name)
    : QObject(parent)
{
    setObjectName(QString::fromUtf8(name));
}

void BrowserInterface::callMethod(const char* signature, const QVariant& argument)
{
    const QMetaObject* meta = metaObject();
    // Starting at the offset leaves out inherited slots, so a script cannot reach QObject's
    // deleteLater().
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod slot = meta->method(index);
        if (slot.methodType() == QMetaMethod::Slot && slot.methodSignature() == signature && accepts(slot, argument)) {
            slot.invoke(this, Qt::DirectConnection, QGenericArgument(argument.typeName(), argument.constData()));
            return;
        }
    }
}

} // namespace Segmal
