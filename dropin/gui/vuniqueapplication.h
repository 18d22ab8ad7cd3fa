// The base of an IPC service that behaves as an application of its own but lives in the GUI process.
#pragma once

#include "dropin/gui/vapplication.h"
#include "dropin/ralkobject.h"

class VUniqueApplication : public RalkObject {
    Q_OBJECT

public:
    RalkClient* ralkClient() const { return VApplication::self()->ralkClient(); }
    void quit() { VApplication::quit(); }
};
