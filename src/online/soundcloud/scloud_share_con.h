#pragma once
// One sharing connection of a SoundCloud account (a linked service on which
// the account shares its tracks), as the API's connections list names it.
#include <QtCore/QString>

struct SCloudShareCon {
    int id = 0;            // "id"; 0 when it is no number or does not fit
    QString display_name;  // "display_name"
    QString type;          // "type"

    friend bool operator==(const SCloudShareCon&, const SCloudShareCon&) = default;
};
