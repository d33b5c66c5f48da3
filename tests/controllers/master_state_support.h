#pragma once
// Reading master-state messages back from the frames the fake MIDI back end
// recorded: F0 7D 00 00 7F, up to 122 bytes of checksum and payload, F7.
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_song_pos.h"
#include "controllers/midi_utils.h"
#include "platform/midi/fake_backend.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QList>
#include <QtCore/QVariant>

#include <vector>

namespace orvane::test {

// The engine's payloads: the decks' play positions, and a track's facts.
inline QVariant songPositions(double deck1, double deck2)
{
    dj::AudioSongPos pos;
    pos.decks[0] = deck1;
    pos.decks[1] = deck2;
    return QVariant::fromValue(pos);
}

inline QVariant mediaInfo(const QString& title, float bpm, double length)
{
    dj::AudioMediaInfo info;
    info.title = title;
    info.bpm = bpm;
    info.length = length;
    return QVariant::fromValue(info);
}

inline bool isMasterFrame(const ::midi::FakeBackend::Write& write)
{
    const std::vector<unsigned char>& b = write.bytes;
    return write.sysex && b.size() >= 6 && b[1] == 0x7D && b[2] == 0x00 && b[3] == 0x00 && b[4] == 0x7F;
}

// A frame's bytes are the controller's SysEx: none above 7F but F0 and F7.
inline void expectSevenBitFrame(const ::midi::FakeBackend::Write& write)
{
    const std::vector<unsigned char>& b = write.bytes;
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b.front(), 0xF0);
    EXPECT_EQ(b.back(), 0xF7);
    for (std::size_t i = 1; i + 1 < b.size(); ++i)
        EXPECT_LT(b[i], 0x80) << "byte " << i;
}

// The payloads (without their checksum) of the master-state messages among
// the writes, each checked: its checksum, its frames, and that it parses as
// a JSON object.
inline QList<QByteArray> masterPayloads(const std::vector<::midi::FakeBackend::Write>& writes)
{
    QList<QByteArray> payloads;
    QByteArray pending;
    auto finish = [&] {
        const QByteArray payload = pending.mid(4);
        EXPECT_EQ(QString::fromLatin1(pending.left(4)), dj::midi::generateCheckSum(payload));
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(payload, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << payload.toStdString();
        EXPECT_TRUE(json.isObject()) << payload.toStdString();
        payloads << payload;
        pending.clear();
    };
    for (const ::midi::FakeBackend::Write& write : writes) {
        if (!isMasterFrame(write))
            continue;
        expectSevenBitFrame(write);
        const QByteArray content(reinterpret_cast<const char*>(write.bytes.data()) + 5, qsizetype(write.bytes.size()) - 6);
        pending += content;
        // A full frame ends the message only when what came so far is whole.
        if (content.size() < 122 || QJsonDocument::fromJson(pending.mid(4)).isObject())
            finish();
    }
    EXPECT_TRUE(pending.isEmpty()) << "a message without its last frame";
    return payloads;
}

}  // namespace orvane::test
