// Symbols decoded by an independent decoder (zbarimg of zbar-tools): for a
// table of inputs, every level and a range of versions, the decoded bytes
// equal the input.
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// One row of the decoder table: a label for messages, the bytes to encode, and how the expected
// decoder output is built.
struct Input {
    const char* name;
    QByteArray bytes;
    bool shiftJis = false;
    // Every level with every version; else every level with the automatic
    // version and each requested version with one level in turn (the short
    // segmentation examples, which would add many large pictures).
    bool everyCombination = true;
};

// Every value from 0 to 255 once. It includes the zero byte and bytes from 0x80, so in text mode
// expectedText gives nothing to compare.
QByteArray allByteValues()
{
    QByteArray bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Rows written as {name, bytes, false, false} are plain bytes limited to the reduced set of
// combinations described at everyCombination.
std::vector<Input> inputs()
{
    return {
        {"digits", "31415926535897932384626433832795028841971693993751058209749445923"},
        {"alphanumeric", "HELLO WORLD $%*+-./: 0123456789 QR CODE"},
        {"numeric, 8-bit and alphanumeric runs", "12345abcde67890FGHIJ", false, false},
        {"8-bit and alphanumeric runs", "abc123DEF456ghi789JKL", false, false},
        {"digits inside letters", "x12345y", false, false},
        {"more digits inside letters", "x123456y", false, false},
        {"alphanumeric joined", "ABC123", false, false},
        {"alphanumeric then numeric", "AB1234567", false, false},
        {"alphanumeric then 8-bit", "HELLO world", false, false},
        {"110 bytes of mixed runs", QByteArray("abc123DEF456ghi789JKL").repeated(6).left(110)},
        {"party link", "http://party.example.com/p/Xy7Qz2?code=4711&master=0815&lang=de"},
        {"URL with a query and a fragment", "https://example.org/search?q=qr+code%20test&page=2&sort=desc#results"},
        {"all 256 byte values", allByteValues()},
        {"Shift-JIS kanji and kana", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x58\x83\x67", true},
        {"Shift-JIS with ASCII", "QR\x83\x52\x81\x5B\x83\x68 2024 \x93\x5F\xE4\xAA", true},
    };
}

// The 0 entry asks for the automatic version, and the others are requested versions.
constexpr int kDecodedVersions[] = {0, 1, 2, 6, 7, 9, 10, 26, 27, 40};

// Keeps printable ASCII from the first 80 bytes and writes any other byte as \x with two lowercase
// hex digits. Example: a line feed becomes \x0a. The text ends in "..." when the input was longer
// than 80 bytes.
std::string printable(const QByteArray& bytes)
{
    std::string text;
    for (const char c : bytes.left(80)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            text += c;
        else
            text += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0').toStdString();
    }
    return bytes.size() > 80 ? text + "..." : text;
}

// What zbar gives back for `input`: the bytes themselves with -Sbinary; else
// text converted to UTF-8 (Shift-JIS input as Shift-JIS), or nothing to
// compare (an empty optional) for bytes beyond ASCII.
std::optional<QByteArray> expectedText(const Input& input, bool binary)
{
    // With -Sbinary zbar returns the raw bytes, so the input itself is the expectation.
    if (binary)
        return input.bytes;
    if (input.shiftJis) {
        QStringDecoder decoder("Shift_JIS");
        // Without a Shift_JIS codec in Qt the decoder is invalid, and the symbols count as not
        // comparable instead of failing.
        if (!decoder.isValid())
            return std::nullopt;
        return QString(decoder(input.bytes)).toUtf8();
    }
    // A zero byte is also excluded in text mode, besides bytes from 0x80.
    for (const char c : input.bytes)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0')
            return std::nullopt;
    return input.bytes;
}

struct Symbol {
    std::string what;
    QString picture;
    QByteArray expected;
};

// Per-input result of a task. The two counters feed the summary printed at the end, and written
// starts true and turns false after the first failed write.
struct InputSymbols {
    std::vector<Symbol> symbols;
    int notFitting = 0;
    int notComparable = 0;
    bool written = true;
};

// The pictures of one input in `folder`, at every level and version of the table.
InputSymbols symbolsOf(const Input& input, int number, const QString& folder, bool binary)
{
    InputSymbols done;
    // The expectation does not depend on level or version, so it is computed once per input.
    const auto expected = expectedText(input, binary);
    for (int level = 0; level < 4; ++level)
        for (std::size_t v = 0; v < std::size(kDecodedVersions); ++v) {
            const int version = kDecodedVersions[v];
            // Reduced rows keep the automatic version at every level and give each requested
            // version to one level, chosen by its index modulo 4. Example: level 1 gets index 1, 5
            // and 9, that is versions 1, 9 and 40. Level 2 gets index 2 and 6, versions 2 and 10.
            if (!input.everyCombination && version != 0 && int(v % 4) != level)
                continue;
            const qr_test::Encoded e = qr_test::encode(level, version, input.bytes);
            // A combination that does not fit is counted before comparability is checked, so it
            // never counts as not comparable.
            if (e.size < 0) {
                ++done.notFitting;
                continue;
            }
            if (!expected) {
                ++done.notComparable;
                continue;
            }
            // The input number is part of the name, so tasks running at the same time never write
            // the same file. The version is the one actually encoded.
            const QString picture = QStringLiteral("%1/qr-%2-%3-v%4.pgm")
                                        .arg(folder)
                                        .arg(number)
                                        .arg(QLatin1String(qr_test::levelName(level)))
                                        .arg(e.context->QR_m_nVersion);
            // The && short-circuits, so after one failed write no further picture of this input is
            // written. The symbols are still listed, and the test stops on written before
            // decoding.
            done.written = done.written && qr_test::writePgm(e, picture);
            done.symbols.push_back({std::string(input.name) + " \"" + printable(input.bytes) + "\", level " +
                                        qr_test::levelName(level) + ", version " +
                                        (version == 0 ? "automatic (" + std::to_string(e.context->QR_m_nVersion) + ")"
                                                      : std::to_string(version)),
                                    picture, *expected});
        }
    return done;
}

TEST(QrDecoderOracle, EverySymbolDecodesToItsInput)
{
    const auto zbar = qr_test::Zbar::find();
    if (!zbar)
        GTEST_SKIP() << "zbarimg is not installed (apt-get install zbar-tools); the decoder oracle did not run";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Each input's symbols are encoded and written in a task of their own.
    std::vector<std::future<InputSymbols>> tasks;
    const std::vector<Input> table = inputs();
    for (std::size_t i = 0; i < table.size(); ++i)
        tasks.push_back(std::async(std::launch::async, symbolsOf, table[i], int(i), folder.path(), zbar->binary()));
    std::vector<Symbol> symbols;
    int skippedNotFitting = 0;
    int skippedNotComparable = 0;
    for (auto& task : tasks) {
        // Results are collected in table order, so symbols keep the order of the inputs, and get()
        // rethrows anything a task threw.
        InputSymbols done = task.get();
        ASSERT_TRUE(done.written) << "a picture could not be written in " << folder.path().toStdString();
        symbols.insert(symbols.end(), done.symbols.begin(), done.symbols.end());
        skippedNotFitting += done.notFitting;
        skippedNotComparable += done.notComparable;
    }
    // A floor on the count, so that a table where most combinations are skipped cannot pass
    // quietly.
    ASSERT_GT(symbols.size(), 250u);

    QStringList pictures;
    std::vector<QByteArray> expected;
    for (const Symbol& s : symbols) {
        pictures << s.picture;
        expected.push_back(s.expected);
    }
    // The result at index k belongs to pictures[k], and the expectations are passed in the same
    // order.
    const std::vector<QByteArray> decoded = zbar->decodeAll(pictures, expected);
    // gtest evaluates the streamed message only when the comparison fails, so keepForInspection is
    // called just for the pictures that decoded wrongly.
    for (std::size_t k = 0; k < symbols.size(); ++k)
        EXPECT_EQ(decoded[k], symbols[k].expected)
            << symbols[k].what << " decoded as \"" << printable(decoded[k]) << "\"; picture kept as "
            << qr_test::keepForInspection(symbols[k].picture).toStdString();
    if (!zbar->binary())
        std::cout << "zbarimg without -Sbinary: " << skippedNotComparable
                  << " symbols of bytes beyond ASCII not compared\n";
    std::cout << symbols.size() << " symbols decoded, " << skippedNotFitting << " combinations do not fit\n";
}

}  // namespace
