// The numbers a track keeps beside its texts: every number column read as
// QString's own conversions read it, whatever wrote the text last (one
// column, several, all, the file columns), and whole values while another
// thread rewrites the texts.
#include "library/db/track/column_numbers.h"
#include "library/db/track/track.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

namespace track_kept_numbers_test {

using namespace dj::dbase;

// Columns whose kept number is whole and read as QString reads an int, except file size, which
// expectedWhole reads as a 64-bit number.
const int kWholeColumns[] = {COLUMN_match,  COLUMN_bitrate,    COLUMN_tracknumber, COLUMN_rating,
                             COLUMN_year,   COLUMN_play_count, COLUMN_key};
// Columns whose kept number is a float, compared with QString::toFloat of their text.
const int kDecimalColumns[] = {COLUMN_bpm, COLUMN_length};

// Texts written into every number column: null and empty, signs, a leading space, leading zeros,
// values at and past the int range, decimals, exponent, nan, inf, non-digit text and long digit
// runs. With 23 entries, `other` in the first test wraps at index 23 back to 0.
const QStringList kTexts = {QString(),    QStringLiteral(""),     QStringLiteral("0"),          QStringLiteral("7"),
                            QStringLiteral("007"), QStringLiteral("-3"), QStringLiteral("+4"),   QStringLiteral(" 5"),
                            QStringLiteral("2147483647"), QStringLiteral("2147483648"), QStringLiteral("8589934592"),
                            QStringLiteral("-9223372036854775808"), QStringLiteral("3.5"), QStringLiteral("128.00"),
                            QStringLiteral(".5"), QStringLiteral("5."), QStringLiteral("1e3"), QStringLiteral("nan"),
                            QStringLiteral("inf"), QStringLiteral("x"), QString::fromUtf8("١٢"),
                            QStringLiteral("123456789"), QStringLiteral("1234567890")};

// Returns the whole number QString's own conversion gives, or nullopt where it reports failure.
// For example "2147483648" fails toInt but passes toLongLong, so it is nullopt for Play count yet
// a value for file size.
std::optional<qint64> expectedWhole(int column, const QString& text)
{
    bool ok = false;
    // Only the file size column gets the 64-bit conversion; every other column goes through toInt,
    // including a text such as "3.5", which fails.
    const qint64 value = column == COLUMN_file_size ? text.toLongLong(&ok) : text.toInt(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Float values compared bit for bit, NaN equal to NaN.
bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Every number column of `track` against the texts it now holds.
void expectKeptNumbersFollowTexts(const Track& track)
{
    for (int column : kWholeColumns) {
        SCOPED_TRACE(column);
        // A whole column keeps exactly what toInt of its current text gives, failure included.
        EXPECT_EQ(track.keptWholeNumber(column), expectedWhole(column, track.column(column)));
        // A whole column never carries a decimal value, so it reads as 0.
        EXPECT_EQ(track.keptDecimal(column), 0.0f);
    }
    // File size is checked on its own because the 64-bit reading in expectedWhole applies only to
    // it.
    EXPECT_EQ(track.keptWholeNumber(COLUMN_file_size), expectedWhole(COLUMN_file_size, track.column(COLUMN_file_size)));
    for (int column : kDecimalColumns) {
        SCOPED_TRACE(column);
        // sameFloat is used because "nan" must compare equal to itself.
        EXPECT_TRUE(sameFloat(track.keptDecimal(column), track.column(column).toFloat()));
        // A decimal column never keeps a whole number.
        EXPECT_EQ(track.keptWholeNumber(column), std::nullopt);
    }
    // A text column, a date column and the two out-of-range indexes -1 and ColumnCount keep
    // neither kind of number.
    for (int column : {int(COLUMN_title), int(COLUMN_last_played), -1, int(ColumnCount)}) {
        EXPECT_EQ(track.keptWholeNumber(column), std::nullopt);
        EXPECT_EQ(track.keptDecimal(column), 0.0f);
    }
}

TEST(TrackKeptNumbers, EveryNumberColumnReadsAsQStringReadsItAfterEachKindOfWrite)
{
    Track track(true);
    // A new track is checked before any write, so its empty texts must already match the kept
    // numbers.
    expectKeptNumbersFollowTexts(track);
    // Each text goes through all three kinds of write, so a kept number left over from the
    // previous round would show up as a mismatch.
    for (qsizetype i = 0; i < kTexts.size(); ++i) {
        SCOPED_TRACE(kTexts.at(i).toStdString());
        // One column at a time, each read (and kept) before the next write.
        for (int column : kWholeColumns)
            track.setColumn(column, kTexts.at(i));
        track.setColumn(COLUMN_file_size, kTexts.at(i));
        for (int column : kDecimalColumns)
            track.setColumn(column, kTexts.at(i));
        expectKeptNumbersFollowTexts(track);
        // Several in one step, each column a different text.
        const auto other = [&](int k) { return kTexts.at((i + k) % kTexts.size()); };
        // Four columns of different kinds written in one call, each with its own text, so every
        // column must keep the number for its own text.
        track.setColumns({{COLUMN_play_count, other(1)}, {COLUMN_key, other(2)}, {COLUMN_bpm, other(3)},
                          {COLUMN_file_size, other(4)}});
        expectKeptNumbersFollowTexts(track);
        // All at once, as a load writes them.
        std::array<QString, ColumnCount> all;
        // Every column, number or not, gets a different text, shifted by i, so no two number
        // columns share a value.
        for (int column = 0; column < ColumnCount; ++column)
            all[std::size_t(column)] = other(column);
        // A load-style write replaces all texts at once, and the kept numbers must be rebuilt for
        // each of them.
        track.setAllColumns(std::move(all));
        expectKeptNumbersFollowTexts(track);
    }
}

TEST(TrackKeptNumbers, TheFileColumnsReplaceTheKeptSizeAndPlayCount)
{
    // A real 1234-byte file gives setFilename a size on disk that differs from the 99 written as
    // text.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("a.mp3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(1234, 'x')), 1234);
    file.close();
    Track track(true);
    track.setColumns({{COLUMN_file_size, QStringLiteral("99")}, {COLUMN_play_count, QStringLiteral("12")}});
    // These asserts confirm the text writes took effect, so the later changes can only come from
    // setFilename.
    ASSERT_EQ(track.keptWholeNumber(COLUMN_file_size), 99);
    ASSERT_EQ(track.keptWholeNumber(COLUMN_play_count), 12);
    // Setting the file name replaces size and play count: the size becomes the byte count on disk
    // and the play count becomes 0.
    track.setFilename(QFileInfo(file.fileName()));
    EXPECT_EQ(track.keptWholeNumber(COLUMN_file_size), 1234);
    EXPECT_EQ(track.keptWholeNumber(COLUMN_play_count), 0);
    // The texts were rewritten along with the kept numbers, so both still agree.
    expectKeptNumbersFollowTexts(track);
}

TEST(TrackKeptNumbers, ReadersBesideAWriterSeeOnlyWrittenValues)
{
    // The writer moves Play count and Bpm through n and 1000 + n together;
    // a reader's value is always one that was written (or the first).
    Track track(true);
    // Readers may start before the writer's first round, so the starting values 1 and 1001 already
    // lie inside the accepted ranges.
    track.setColumns({{COLUMN_play_count, QStringLiteral("1")}, {COLUMN_bpm, QStringLiteral("1001")}});
    constexpr int kRounds = 4000;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    const auto read = [&] {
        while (!stop.load()) {
            const std::optional<qint64> count = track.keptWholeNumber(COLUMN_play_count);
            const float bpm = track.keptDecimal(COLUMN_bpm);
            // A Play count read counts as written only if it is present and lies in 1..kRounds.
            const bool countWritten = count && *count >= 1 && *count <= kRounds;
            // A Bpm read counts as written only if it is a whole number in 1001..1000 + kRounds. A
            // value mixed from two writes or read half-parsed would fail one of these checks. The
            // pairing of count and Bpm is not checked.
            const bool bpmWritten = bpm >= 1001.0f && bpm <= 1000.0f + kRounds && bpm == std::floor(bpm);
            if (!countWritten || !bpmWritten)
                ++bad;
        }
    };
    std::thread first(read);
    std::thread second(read);
    for (int n = 1; n <= kRounds; ++n)
        track.setColumns({{COLUMN_play_count, QString::number(n)}, {COLUMN_bpm, QString::number(1000 + n)}});
    // Readers stop only after the writer has finished, so they run through every round.
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(bad.load(), 0);
    // The last round wrote n = kRounds, so both kept values must end there.
    EXPECT_EQ(track.keptWholeNumber(COLUMN_play_count), kRounds);
    EXPECT_EQ(track.keptDecimal(COLUMN_bpm), 1000.0f + kRounds);
}

TEST(TrackKeptNumbers, PlainDigitFastPathsAgreeWithQString)
{
    // Extra texts for the digit paths: a long fraction, a tiny one, a digit run that overflows,
    // two dots, and nine-digit runs with and without leading zeros.
    const QStringList texts = kTexts + QStringList{QStringLiteral("215.373"), QStringLiteral("0.0001"),
                                                   QStringLiteral("99999999999999999999"), QStringLiteral("1.2.3"),
                                                   QStringLiteral("000000001"), QStringLiteral("999999999")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        bool expectedOk = false;
        const int expected = text.toInt(&expectedOk);
        // ok starts opposite to the expected flag, so a function that never sets ok fails the next
        // check.
        bool ok = !expectedOk;
        EXPECT_EQ(textWholeNumber(text, &ok), expected);
        EXPECT_EQ(ok, expectedOk);
        // lengthFloat must agree with toFloat on every text, nan included.
        EXPECT_TRUE(sameFloat(lengthFloat(text), text.toFloat()));
    }
}

}  // namespace track_kept_numbers_test
