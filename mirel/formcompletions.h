// The values that the user has typed into form fields, by field name. The views share one store, whose file is
// written when the last of them lets go.
#pragma once

#include "dropin/vconfig.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace mirel {

class FormCompletions {
public:
    static std::shared_ptr<FormCompletions> shared();
    explicit FormCompletions(const QString& path);
    // Saves what was added to what the file holds by then, and tells the user of a failure.
    ~FormCompletions();
    Q_DISABLE_COPY_MOVE(FormCompletions)

    // Newest first.
    QStringList items(const QString& name) const;
    // Names and values that the file's format cannot hold are not remembered.
    void add(const QString& name, const QString& value, int maxItems);
    // The additions that the save will bring to the file.
    size_t unsavedCount() const;

private:
    struct Addition {
        QString name;
        QString value;
        int maxItems;
    };

    void store(const Addition& addition);

    QString m_path;
    VConfig m_config;
    std::vector<Addition> m_added; // Each value once.
};

} // namespace mirel
