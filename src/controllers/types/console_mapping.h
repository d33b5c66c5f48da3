#pragma once
// Summary of one controller mapping file.
#include "controllers/types/console_id.h"

#include <QtCore/QString>

namespace dj {

struct ConsoleMapping {
    QString filePath = QStringLiteral("error");
    console_id id;
    QString mapName = QLatin1String("");
    QString description = QLatin1String("");
    QString version;  // null until read
};

} // namespace dj

Q_DECLARE_METATYPE(dj::ConsoleMapping)
