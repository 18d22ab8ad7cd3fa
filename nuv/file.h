// The handler of "file" URLs. It streams a regular file, or an HTML listing of a directory.
#pragma once

#include "nuv/slavebase.h"

namespace Nuv {

class File : public SlaveBase {
public:
    File();

    void get(const VURL& url) override;

private:
    Error sendFile(const QByteArray& name, const QString& path);
    Error sendListing(const QByteArray& name, const QString& path);
};

} // namespace Nuv
