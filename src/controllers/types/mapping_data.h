#pragma once
// Everything read from one mapping file while it is edited on screen: the
// mapping files page fills it from the reader, hands it by pointer to the
// on-screen mapping editor (which does not own it) and deletes it when the
// edit ends.
#include "controllers/types/console_action.h"
#include "controllers/types/console_control.h"
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj {

class MappingData {
public:
    MappingData() = default;
    ~MappingData() = default;
    MappingData(const MappingData&) = default;
    MappingData& operator=(const MappingData&) = default;

    QString picture;
    // Handed to the reader and the writer; the reader leaves it as it is, so
    // the writer writes the identity's pattern while it stays empty.
    QString sysex;
    QStringList onStart;
    QStringList onExit;
    QHash<QString, ConsoleControl> controls;
    bool master = false;
    QList<ConsoleAction> actions;
    ConsoleMapping mappingInfo;
    console_id id;
};

}  // namespace dj
