// The MIME probe of a request with URL arguments. With a part, it reports to that part's frame or object.
#pragma once

#include "dropin/nuv/vrun.h"
#include "segmal/urlargs.h"

class MirelPart;

namespace mirel {
struct ChildFrame;

// The job that fetches a page as the arguments ask.
Nuv::TransferJob* startPageJob(const VURL& url, const Segmal::URLArgs& args, bool reload);
} // namespace mirel

class MirelRun : public VRun {
    Q_OBJECT

public:
    // The child's record deletes its probe before it goes. Without a part there is no child.
    MirelRun(
        MirelPart* part, mirel::ChildFrame* child, const VURL& url, const Segmal::URLArgs& args, bool silentOnError);

    Segmal::URLArgs urlArgs() const { return m_args; }

protected:
    Nuv::TransferJob* createJob() override;
    void foundMimeType(const QString& mimeType) override;
    void foundNothing(Nuv::Job* job) override;

private:
    MirelPart* m_part;
    mirel::ChildFrame* m_child;
    Segmal::URLArgs m_args;
    bool m_silentOnError;
};
