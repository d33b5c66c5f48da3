// The version table against itself and against the tables of python3-qrcode,
// an independent implementation of the standard (run as a program).
#include "online/qr/qr_tables.h"
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace {

using dj::qr::QR_VersionInfo;

TEST(QrTables, EveryVersionAddsUp)
{
    // For each version, the data codewords plus a remainder of under 8 bits must fill the modules
    // left over. Example: side 25 with one listed coordinate gives points 2 and alignments 1, so
    // function = 192 + 31 + 18 + 25 = 266, leaving 359 modules; 44 codewords would leave 7 bits.
    for (int v = 1; v <= dj::qr::kMaxVersion; ++v) {
        const auto& info = QR_VersionInfo[v];
        EXPECT_EQ(info.nVersionNo, v);
        const int n = 4 * v + 17;
        // Modules left for data: all minus finders with separators and format areas,
        // timing lines, alignment patterns and version information.
        const int points = info.ncAlignPoint == 0 ? 0 : info.ncAlignPoint + 1;
        const int alignments = points == 0 ? 0 : points * points - 3;
        const int alignmentsOnTiming = points <= 2 ? 0 : 2 * (points - 2);
        const int function = 3 * 64 + 31 + 2 * (n - 16) + 25 * alignments - 5 * alignmentsOnTiming + (v >= 7 ? 36 : 0);
        const int remainder = n * n - function - 8 * info.ncAllCodeWord;
        EXPECT_TRUE(remainder >= 0 && remainder < 8) << "version " << v << " remainder bits " << remainder;
        // Coordinates rise past 6, and the last lies 7 from the far edge.
        for (int i = 0; i < info.ncAlignPoint; ++i)
            EXPECT_TRUE(i == 0 ? info.nAlignPoint[0] > 6 : info.nAlignPoint[i] > info.nAlignPoint[i - 1]);
        if (info.ncAlignPoint > 0) {
            EXPECT_EQ(info.nAlignPoint[info.ncAlignPoint - 1], n - 7) << "version " << v;
        }
        for (int level = 0; level < 4; ++level) {
            const auto& a = info.RS_BlockInfo1[level];
            const auto& b = info.RS_BlockInfo2[level];
            // The two block groups must add up to the version's totals. A second group is one
            // codeword longer in total and in data, and the longest block must fit the work
            // buffer.
            EXPECT_EQ(a.ncRSBlock * a.ncAllCodeWord + b.ncRSBlock * b.ncAllCodeWord, info.ncAllCodeWord)
                << "version " << v << " level " << level;
            EXPECT_EQ(a.ncRSBlock * a.ncDataCodeWord + b.ncRSBlock * b.ncDataCodeWord, info.ncDataCodeWord[level])
                << "version " << v << " level " << level;
            if (b.ncRSBlock != 0) {
                EXPECT_EQ(b.ncAllCodeWord, a.ncAllCodeWord + 1);
                EXPECT_EQ(b.ncDataCodeWord, a.ncDataCodeWord + 1);
            }
            EXPECT_LE(a.ncAllCodeWord + (b.ncRSBlock ? 1 : 0), dj::qr::kRSWorkSize);
        }
    }
    // Version 40 sets the largest totals, which are the buffer constants.
    EXPECT_EQ(QR_VersionInfo[40].ncAllCodeWord, dj::qr::kMaxAllCodeWords);
    EXPECT_EQ(QR_VersionInfo[40].ncDataCodeWord[0], dj::qr::kMaxDataCodeWords);
}

// Prints, per version, the alignment coordinates and, per level L M Q H, the
// blocks as "count,codewords,data" groups in order.
constexpr char kTablesScript[] = R"(
from qrcode import base, util, constants
levels = [constants.ERROR_CORRECT_L, constants.ERROR_CORRECT_M, constants.ERROR_CORRECT_Q, constants.ERROR_CORRECT_H]
for v in range(1, 41):
    print('A', v, *util.pattern_position(v))
    for i, level in enumerate(levels):
        groups = []
        for block in base.rs_blocks(v, level):
            key = (block.total_count, block.data_count)
            if groups and tuple(groups[-1][1:]) == key:
                groups[-1][0] += 1
            else:
                groups.append([1, *key])
        print('B', v, i, *['%d,%d,%d' % tuple(g) for g in groups])
)";

TEST(QrTables, EveryRowEqualsTheTablesOfAnIndependentEncoder)
{
    const QString python = qr_test::pythonWithQrcode();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-qrcode is not installed (apt-get install python3-qrcode); tables not cross-checked";
    QString error;
    // One empty input, so the script runs once.
    const auto output = qr_test::runPython(python, kTablesScript, {QByteArray()}, &error);
    ASSERT_TRUE(output) << error.toStdString();
    int rows = 0;
    for (const QByteArray& line : output->split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Skips the empty piece after the final line feed.
        if (f.size() < 2)
            continue;
        const int v = f[1].toInt();
        ASSERT_TRUE(v >= 1 && v <= 40) << line.constData();
        const auto& info = QR_VersionInfo[v];
        if (f[0] == "A") {
            std::vector<int> theirs;
            for (qsizetype i = 2; i < f.size(); ++i)
                if (f[i].toInt() != 6)
                    theirs.push_back(f[i].toInt());
            EXPECT_EQ(std::vector<int>(info.nAlignPoint, info.nAlignPoint + info.ncAlignPoint), theirs)
                << "alignment coordinates of version " << v;
        } else {
            const int level = f[2].toInt();
            // Built in the script's layout: count,codewords,data per group, groups joined by a
            // space.
            QByteArray ours = QByteArray::number(info.RS_BlockInfo1[level].ncRSBlock) + ',' +
                              QByteArray::number(info.RS_BlockInfo1[level].ncAllCodeWord) + ',' +
                              QByteArray::number(info.RS_BlockInfo1[level].ncDataCodeWord);
            if (info.RS_BlockInfo2[level].ncRSBlock != 0)
                ours += ' ' + QByteArray::number(info.RS_BlockInfo2[level].ncRSBlock) + ',' +
                        QByteArray::number(info.RS_BlockInfo2[level].ncAllCodeWord) + ',' +
                        QByteArray::number(info.RS_BlockInfo2[level].ncDataCodeWord);
            EXPECT_EQ(ours, f.mid(3).join(' ')) << "blocks of version " << v << " level " << qr_test::levelName(level);
        }
        ++rows;
    }
    // Each version gives one A line and four B lines: 200 rows.
    EXPECT_EQ(rows, 40 * 5);
}

}  // namespace
