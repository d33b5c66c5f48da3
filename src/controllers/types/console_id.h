#pragma once
// Identity of one controller: the port names it is seen under, its USB ids,
// its SysEx identity pattern and whether it is driven through HID reports.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj {

struct console_id {
    QStringList names;   // port or device names
    quint16 vid = 0;     // USB vendor id, 0 = none
    quint16 pid = 0;     // USB product id, 0 = none
    QString sysex;       // identity reply pattern, '?' matches any character
    bool hid = false;    // driven through HID reports instead of MIDI
    QString spareText1;  // copied along, ignored by the comparison
    QString spareText2;

    // Identity match: SysEx patterns decide when both are set and of equal
    // length; else USB ids and the HID flag when any id is set; else a shared
    // port name with equal HID flags. Symmetric, not transitive.
    bool operator==(const console_id& other) const;

    // Text form: the names joined by "@", then "&" and the vendor id, "&" and
    // the product id (lower-case hexadecimal), "&" and the SysEx pattern, "&"
    // and "1" for HID or "0"; for example "Pad One&0&0&&0".
    QString toString() const;

    // Reads the text form into this identity: at least four parts split at
    // "&", the second and third read as 16-bit hexadecimal numbers; the names
    // are the first part split at "@" (empty ones dropped), the fourth part is
    // the SysEx pattern, and a fifth part that is exactly the last one and
    // reads as 1 makes the identity HID (otherwise the flag stays). False,
    // with nothing changed, when the text is not an identity.
    bool loadFromString(const QString& text);
};

// Registers "console_id" and "dj::velocity_data" for queued signals.
void registerControllerMetaTypes();

}  // namespace dj

Q_DECLARE_METATYPE(dj::console_id)
