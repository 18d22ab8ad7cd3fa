// The MIME probe that goes before each load of a view.
#pragma once

#include "mirel/mirel_run.h"

class View;

class Run : public MirelRun {
public:
    // The view deletes its probe before it goes.
    Run(View* view, const VURL& url, const Segmal::URLArgs& args);

protected:
    Nuv::TransferJob* createJob() override;
    void foundMimeType(const QString& mimeType) override;

private:
    View* m_view;
    VURL m_finalURL;
};
