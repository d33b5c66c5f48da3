/*
 * Compares, writes and reads controller identities, and registers the controller types for queued
 * signals. A comparison tries SysEx patterns first, then USB ids, then port names. toString writes
 * the text form that loadFromString reads back.
 */
#include "controllers/types/console_id.h"
#include "controllers/types/velocity_data.h"

namespace dj {

namespace {

// The caller passes two strings of equal size. A '?' on either side turns that position into '0'
// in both copies, so it matches any character; for example "F0?1" and "F021" both become "F001".
bool sysexPatternsMatch(QString a, QString b)
{
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == u'?' || b[i] == u'?') {
            a[i] = u'0';
            b[i] = u'0';
        }
    }
    return a == b;
}

bool shareAName(const QStringList& a, const QStringList& b)
{
    for (const QString& name : a) {
        if (b.contains(name))
            return true;
    }
    return false;
}

} // namespace

bool console_id::operator==(const console_id& other) const
{
    // When a pattern is empty or the sizes differ, the check falls through to the ids and names.
    if (!sysex.isEmpty() && !other.sysex.isEmpty() && sysex.size() == other.sysex.size())
        return sysexPatternsMatch(sysex, other.sysex);
    if (vid != 0 || pid != 0 || other.vid != 0 || other.pid != 0)
        return vid == other.vid && pid == other.pid && hid == other.hid;
    // Neither side has ids here, so the HID flags must be equal and the two identities must share
    // at least one name.
    return hid == other.hid && shareAName(names, other.names);
}

QString console_id::toString() const
{
    const QChar sep(u'&');
    return names.join(u'@') + sep + QString::number(vid, 16) + sep + QString::number(pid, 16) + sep + sysex + sep +
           (hid ? u'1' : u'0');
}

bool console_id::loadFromString(const QString& text)
{
    const QStringList parts = text.split(u'&');
    if (parts.size() < 4)
        return false;
    bool ok = false;
    // Both ids are parsed before anything is assigned, so a bad id leaves the identity unchanged.
    const ushort newVid = parts[1].toUShort(&ok, 16);
    if (!ok)
        return false;
    const ushort newPid = parts[2].toUShort(&ok, 16);
    if (!ok)
        return false;
    names = parts[0].split(u'@', Qt::SkipEmptyParts);
    vid = newVid;
    pid = newPid;
    sysex = parts[3];
    if (parts.size() == 5 && parts[4].toInt(&ok, 10) == 1 && ok)
        hid = true;
    return true;
}

void registerControllerMetaTypes()
{
    qRegisterMetaType<console_id>("console_id");
    qRegisterMetaType<velocity_data>("dj::velocity_data");
}

} // namespace dj
