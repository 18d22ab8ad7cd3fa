// Makes HTML parts, and keeps what all of them share. That state lives from the first reference to the last: each
// part holds one, and so does each factory made by init_libmirel().
#pragma once

#include "segmal/factory.h"

class MirelPart;
class MirelSettings;
class VInstance;

namespace Segmal {
class HistoryProvider;
}

class MirelFactory : public Segmal::Factory {
    Q_OBJECT

public:
    explicit MirelFactory(bool holdReference = false);
    ~MirelFactory() override;

    // Puts init_libmirel() and init_libmirelimage() into the library registry, where parts look for them to make their
    // frames.
    static void registerLibrary();

    static void ref();
    static void deref();
    static void registerPart(MirelPart* part);
    static void deregisterPart(MirelPart* part);

    // These two need a reference to be held.
    static VInstance* instance();
    static MirelSettings* defaultHTMLSettings();
    static Segmal::HistoryProvider* vLinks();

protected:
    Segmal::Part* createPartObject(QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name,
        const char* className, const QStringList& args) override;

private:
    bool m_holdsReference;
};

VLibFactory* init_libmirel();
