// The description of a program or component, from which its VInstance takes its name.
#pragma once

#include <QByteArray>

// Nothing shows credits, so only the name is kept.
class VAboutData {
public:
    explicit VAboutData(const char* appName, const char* /*programName*/ = nullptr, const char* /*version*/ = nullptr,
        const char* /*description*/ = nullptr, int /*licence*/ = 0)
        : m_appName(appName)
    {
    }

    void addAuthor(const char* /*name*/, const char* /*task*/ = nullptr, const char* /*address*/ = nullptr) {}
    QByteArray appName() const { return m_appName; }

private:
    QByteArray m_appName;
};
