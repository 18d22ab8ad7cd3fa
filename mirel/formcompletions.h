// The values that the user has typed into form fields, by field name. The views share one store, whose file is
// written when the last of them lets go.
#pragma once

#include "dropin/vconfig.h"

#include <QStringList>

#include <map>
#include <memory>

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
    // The values that are kept for the save.
    size_t heldCount() const;

private:
    struct Change {
        QStringList read; // As the file held them.
        QStringList typed; // Those of the field's values that were typed here.
        int maxItems; // The latest limit.
    };

    QString m_path;
    // Whether the file's folder was there when the store was opened; only such a folder is made again for the save.
    bool m_hadFolder;
    VConfig m_config;
    std::map<QString, Change> m_changed;
};

} // namespace mirel
