// Module for module against an independent encoder (python3-qrcode, run as a
// program): data that the encoder keeps in one 8-bit segment, built there in
// 8-bit mode with the same version, level and the mask read from our format
// information, must give the identical matrix. This catches placement,
// masking, format and version information faults that a decoder forgives.
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads "version level mask hex-data" lines; prints each matrix as one line
// of 0 and 1, rows from the top.
constexpr char kMatrixScript[] = R"(
import sys
import qrcode
from qrcode import constants, util
levels = [constants.ERROR_CORRECT_L, constants.ERROR_CORRECT_M, constants.ERROR_CORRECT_Q, constants.ERROR_CORRECT_H]
for line in sys.stdin:
    if not line.strip():
        continue
    version, level, mask, data = line.split()
    qr = qrcode.QRCode(version=int(version), error_correction=levels[int(level)], mask_pattern=int(mask), border=0)
    qr.add_data(util.QRData(bytes.fromhex(data), mode=util.MODE_8BIT_BYTE))
    qr.make(fit=False)
    print(''.join('1' if module else '0' for row in qr.modules for module in row))
)";

std::vector<QByteArray> texts()
{
    return {
        "ok",
        "hello world",
        "the quick brown fox jumps over the lazy dog",
        QByteArray("party playlist, tonight only; ").repeated(9),
        QByteArray("abcdefghijklmnopqrstuvwxyz").repeated(40).left(1000),
    };
}

constexpr int kComparedVersions[] = {1, 2, 3, 5, 7, 9, 10, 14, 26, 27, 40};

TEST(QrBitOracle, MatricesEqualThoseOfAnIndependentEncoder)
{
    const QString python = qr_test::pythonWithQrcode();
    if (python.isEmpty())
        GTEST_SKIP()
            << "python3-qrcode is not installed (apt-get install python3-qrcode); the bit-for-bit oracle did not run";

    struct Symbol {
        std::string what;
        QByteArray modules;
        QByteArray request;
    };
    std::vector<Symbol> symbols;
    std::set<int> masks;
    const auto add = [&](const QByteArray& text, int level, int version) {
        const qr_test::Encoded e = qr_test::encode(level, version, text);
        if (e.size < 0)
            return false;
        const std::string what = "\"" + text.left(40).toStdString() + "\" (" + std::to_string(text.size()) +
                                 " bytes), level " + qr_test::levelName(level) + ", version " +
                                 std::to_string(e.context->QR_m_nVersion) + ", mask " +
                                 std::to_string(e.context->m_nMaskingNo);
        EXPECT_EQ(e.context->m_ncDataBlock, 1) << what;
        EXPECT_EQ(e.context->segmentModes[0], dj::qr::QR_MODE_8BIT) << what;
        const int format = e.formatData();
        EXPECT_NE(format, -1) << what << ": the two format information copies differ";
        EXPECT_EQ(format & 7, e.context->m_nMaskingNo) << what;
        masks.insert(format & 7);
        symbols.push_back({what, e.modulesText(),
                           QByteArray::number(e.context->QR_m_nVersion) + ' ' + QByteArray::number(level) + ' ' +
                               QByteArray::number(format & 7) + ' ' + text.toHex() + '\n'});
        return true;
    };
    // Every text at every level in the version it needs; every requested
    // version at every level with the texts in turn (the next one that fits).
    const std::vector<QByteArray> table = texts();
    for (const QByteArray& text : table)
        for (int level = 0; level < 4; ++level)
            add(text, level, 0);
    for (int level = 0; level < 4; ++level)
        for (std::size_t v = 0; v < std::size(kComparedVersions); ++v)
            for (std::size_t t = 0; t < table.size(); ++t)
                if (add(table[(v + std::size_t(level) + t) % table.size()], level, kComparedVersions[v]))
                    break;
    ASSERT_EQ(symbols.size(), table.size() * 4 + std::size(kComparedVersions) * 4);
    EXPECT_GE(masks.size(), 6u) << "the symbols cover most data masks";

    // Two runs side by side, each with half of the symbols.
    QList<QByteArray> requests(2);
    for (std::size_t k = 0; k < symbols.size(); ++k)
        requests[k < symbols.size() / 2 ? 0 : 1] += symbols[k].request;
    QString error;
    const auto output = qr_test::runPython(python, kMatrixScript, requests, &error);
    ASSERT_TRUE(output) << error.toStdString();
    const QList<QByteArray> theirs = output->trimmed().split('\n');
    ASSERT_EQ(std::size_t(theirs.size()), symbols.size());
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const QByteArray& ours = symbols[k].modules;
        if (ours == theirs[qsizetype(k)])
            continue;
        qsizetype first = 0;
        while (first < ours.size() && first < theirs[qsizetype(k)].size() && ours[first] == theirs[qsizetype(k)][first])
            ++first;
        const int n = int(std::sqrt(double(ours.size())) + 0.5);
        ADD_FAILURE() << symbols[k].what << ": first differing module at column " << first % n << ", row " << first / n;
    }
}

}  // namespace
