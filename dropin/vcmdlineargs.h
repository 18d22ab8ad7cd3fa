// The command line of the auxiliary programs. It is never parsed: every option is unset.
#pragma once

#include <QString>

struct VCmdLineOptions {
    const char* name;
    const char* description;
};

class VCmdLineArgs {
public:
    static void init(int /*argc*/, char** /*argv*/, const char* /*appName*/, const char* /*description*/,
        const char* /*version*/, bool /*noVApp*/ = false)
    {
    }
    static void addCmdLineOptions(const VCmdLineOptions* /*options*/) {}

    static VCmdLineArgs* parsedArgs()
    {
        static VCmdLineArgs arguments;
        return &arguments;
    }

    bool isSet(const QString& /*option*/) const { return false; }
    QString getOption(const QString& /*option*/) const { return {}; }
};
