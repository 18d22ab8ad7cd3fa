// The values that the user has typed into form fields, by field name. The views share one store, whose file is
// written when the last of them lets go.
#pragma once

#include "dropin/vconfig.h"

#include <QStringList>

#include <memory>

namespace mirel {

class FormCompletions {
public:
    static std::shared_ptr<FormCompletions> shared();
    explicit FormCompletions(const QString& path);
    // Saves, and tells the user of a failure.
    ~FormCompletions();
    Q_DISABLE_COPY_MOVE(FormCompletions)

    // Newest first.
    QStringList items(const QString& name) const;
    // Names and values that the file's format cannot hold are not remembered.
    void add(const QString& name, const QString& value, int maxItems);

private:
    QString m_path;
    VConfig m_config;
    bool m_changed = false;
};

} // namespace mirel
