// Which component can show a MIME type: the image part for an image, and the HTML part for anything else.
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QStringList>

using VShared = QSharedData;
template<typename T>
using VSharedPtr = QExplicitlySharedDataPointer<T>;

// The description of a component.
class VService : public VShared {
public:
    VService(const QString& name, const QString& library, const QStringList& serviceTypes)
        : m_name(name)
        , m_library(library)
        , m_serviceTypes(serviceTypes)
    {
    }

    QString name() const { return m_name; }
    QString library() const { return m_library; } // Its name in the library registry.
    QStringList serviceTypes() const { return m_serviceTypes; }

private:
    QString m_name;
    QString m_library;
    QStringList m_serviceTypes;
};

class VTrader {
public:
    using OfferList = QList<VSharedPtr<VService>>;

    static VTrader* self();
    OfferList query(const QString& serviceType, const QString& genericServiceType = {}, const QString& constraint = {},
        const QString& preferences = {}) const;
};
