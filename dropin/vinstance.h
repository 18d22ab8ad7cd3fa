// A named program or component, with its standard directories and its rc file.
#pragma once

#include <QByteArray>

#include <memory>

class VAboutData;
class VConfig;
class VIconLoader;
class VStandardDirs;

class VInstance {
public:
    // Becomes VGlobal::instance() if there is none yet.
    explicit VInstance(const QByteArray& name);
    explicit VInstance(const VAboutData& aboutData);
    ~VInstance();
    Q_DISABLE_COPY_MOVE(VInstance)

    QByteArray instanceName() const { return m_name; }
    VStandardDirs* dirs() const { return m_dirs.get(); }

    // The file "<name>rc", loaded on first use. It is written only by sync(), never on destruction.
    VConfig* config() const;
    bool hasConfig() const { return m_config != nullptr; }

    VIconLoader* iconLoader() const; // Defined in the GUI half of the library.

private:
    QByteArray m_name;
    std::unique_ptr<VStandardDirs> m_dirs;
    mutable std::unique_ptr<VConfig> m_config;
};
