#pragma once
// One fuzz input for the stored controller lists, shared by the libFuzzer
// target and the corpus replay test. The bytes are read (as Latin-1, the way
// the store's text reaches the page, and as UTF-8) as a stored "midi-devices"
// value and as a stored "midi-device-map-pairs" value. Promises: the merged
// configured list never holds two equal identities, it survives being stored
// and read back field by field, and the merged pairs never hold two equal
// identities.
#include "controllers/editor/controller_list_texts.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

namespace controller_lists_fuzz {

inline bool sameFields(const dj::console_id& a, const dj::console_id& b)
{
    return a.names == b.names && a.vid == b.vid && a.pid == b.pid && a.sysex == b.sysex && a.hid == b.hid;
}

template <typename K>
bool noLaterEqualsEarlier(const QList<K>& keys)
{
    for (qsizetype j = 1; j < keys.size(); ++j) {
        for (qsizetype i = 0; i < j; ++i) {
            if (keys[i] == keys[j])
                return false;
        }
    }
    return true;
}

inline bool checkText(const QString& stored)
{
    using namespace dj::controller_lists;
    QList<dj::console_id> configured = builtInControllers();
    mergeConfigured(decodeStored(stored), configured);
    if (!noLaterEqualsEarlier(configured))
        return false;

    QList<dj::console_id> readBack;
    mergeConfigured(decodeStored(encodeConfigured(configured)), readBack);
    if (readBack.size() != configured.size())
        return false;
    for (qsizetype i = 0; i < configured.size(); ++i) {
        if (!sameFields(configured[i], readBack[i]))
            return false;
    }

    dj::SlowMap<dj::console_id, QString> files;
    mergeMappingFiles(stored, files);  // fields are decoded after splitting
    return noLaterEqualsEarlier(files.keys()) && files.size() <= stored.count(u'|') + 1;
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    return checkText(QString::fromLatin1(bytes, qsizetype(size))) &&
           checkText(QString::fromUtf8(bytes, qsizetype(size)));
}

}  // namespace controller_lists_fuzz
