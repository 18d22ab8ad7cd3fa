// Static access to the process's instance and to the services that exist once per process.
#pragma once

#include <QString>

class VCharsets;
class VConfig;
class VInstance;
class VLocale;
class VStandardDirs;

class VGlobal {
public:
    VGlobal() = delete;

    // The application object's instance or, in a program without one, the first VInstance made. Null once that is gone.
    static VInstance* instance();
    static void setInstance(VInstance* instance);

    // The instance of the component that has the user's attention, or null.
    static VInstance* activeInstance();
    static void setActiveInstance(VInstance* instance);

    // The instance's or, for objects that outlive it, the default ones.
    static VStandardDirs* dirs();
    // Needs an instance.
    static VConfig* config();

    static VLocale* locale();
    static VCharsets* charsets();

    // An interned copy that stays valid for the life of the process.
    static const QString& staticQString(const char* latin1);
    static const QString& staticQString(const QString& text);
};
