/*
 * Helpers that run the encoder and check its output from outside: encode fills an Encoded through
 * EncodeData, and the Encoded readers take the packed module bits back apart into single modules,
 * both format copies, the version block or a text of zeros and ones. writePgm turns a symbol into
 * a picture for zbarimg. Zbar::find probes whether zbarimg returns raw bytes, and decodeAll and
 * run then decode pictures in parallel batches with that setting. pythonWithQrcode finds an
 * interpreter once per process, and runPython feeds scripts to it, one process per input.
 * kProcessTimeoutMs bounds every wait on a child process.
 */
#include "online/qr/qr_test_support.h"

#include "online/qr/qr_encoder.h"
#include "online/qr/qr_symbol.h"
#include "support/test_environment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <algorithm>

namespace qr_test {

namespace {

// Two minutes for any one child process; a run still going after that counts as failed.
constexpr int kProcessTimeoutMs = 120000;

// The level and mask bits of a 15-bit format information word, or -1 when it is no code word.
int formatWordData(int word)
{
    // Tries all 32 level and mask pairs. On a match, XOR with 0x5412 and a shift past the 10
    // correction bits leave the 5 data bits. Any 15-bit word that no pair produces gives -1.
    for (int level = 0; level < 4; ++level)
        for (int mask = 0; mask < 8; ++mask)
            if (dj::qr::FormatInformation(level, mask) == word)
                return (word ^ 0x5412) >> 10;
    return -1;
}

}  // namespace

bool Encoded::dark(int x, int y) const
{
    // The output is packed row by row, most significant bit first. Example: side 21, module (3, 1)
    // is bit 24, which is byte 3 shifted right by 7.
    const int k = y * size + x;
    return (output[std::size_t(k / 8)] >> (7 - k % 8)) & 1;
}

int Encoded::formatData() const
{
    // The first copy runs down column 8 over rows 0 to 5, then to row 7 and row 8 (k 6 and 7),
    // then left along row 8 from column 7 to column 0 (k 8 to 14; k 9 gives column 5). The second
    // copy runs left along row 8 from the right edge for k 0 to 7, then down column 8 from row
    // size - 7 to the last row.
    int first = 0;
    int second = 0;
    for (int k = 0; k < 15; ++k) {
        const int x1 = k < 6 ? 8 : k == 6 ? 8 : k == 7 ? 8 : k == 8 ? 7 : 14 - k;
        const int y1 = k < 6 ? k : k == 6 ? 7 : 8;
        first |= int(dark(x1, y1)) << k;
        const bool bit2 = k < 8 ? dark(size - 1 - k, 8) : dark(8, size - 15 + k);
        second |= int(bit2) << k;
    }
    // Copies that disagree give -1, and so does a word that is no code word.
    return first == second ? formatWordData(first) : -1;
}

int Encoded::versionBlock() const
{
    // Reads the 6 x 3 block in columns size - 11 to size - 9 of rows 0 to 5, putting module (j, i)
    // at bit 3i + j. The raw 18 bits are returned with no check.
    int bits = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j)
            bits |= int(dark(size - 11 + j, i)) << (3 * i + j);
    return bits;
}

QByteArray Encoded::modulesText() const
{
    // One character per module in row order, so two symbols can be compared as strings.
    QByteArray text;
    text.reserve(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            text.append(dark(x, y) ? '1' : '0');
    return text;
}

Encoded encode(int level, int version, const QByteArray& text)
{
    // The side length EncodeData returns becomes size. The bits go straight into e.output, and
    // dark() reads them back from there.
    Encoded e;
    e.size = dj::qr::EncodeData(*e.context, level, version, text.constData(), int(text.size()), e.output.data());
    return e;
}

bool writePgm(const Encoded& symbol, const QString& path, int margin, int scale)
{
    // A binary PGM: the header, then side * side bytes set to white. Each dark module becomes a
    // scale x scale black square, shifted by margin modules. Example: side 21, margin 4, scale 4
    // gives a picture of 116 x 116 pixels.
    const int side = (symbol.size + 2 * margin) * scale;
    QByteArray picture =
        QByteArrayLiteral("P5\n") + QByteArray::number(side) + ' ' + QByteArray::number(side) + "\n255\n";
    const qsizetype header = picture.size();
    picture.resize(header + qsizetype(side) * side, char(255));
    for (int y = 0; y < symbol.size; ++y)
        for (int x = 0; x < symbol.size; ++x) {
            if (!symbol.dark(x, y))
                continue;
            for (int py = 0; py < scale; ++py)
                std::fill_n(picture.data() + header + qsizetype((y + margin) * scale + py) * side +
                                (x + margin) * scale,
                            scale, char(0));
        }
    QFile file(path);
    // False when the file cannot be opened or fewer bytes are written than the picture holds.
    return file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size();
}

QString keepForInspection(const QString& file)
{
    // The isolated test folder is removed at exit; its parent is the ordinary temporary folder.
    const QString folder =
        QFileInfo(orvane::test::isolatedRoot()).absolutePath() + QStringLiteral("/orvane-qr-failures");
    QDir().mkpath(folder);
    const QString kept = folder + QLatin1Char('/') + QFileInfo(file).fileName();
    QFile::remove(kept);
    QFile::copy(file, kept);
    return kept;
}

const char* levelName(int level)
{
    static const char* const names[4] = {"L", "M", "Q", "H"};
    // The mask by 3 keeps any int inside the four names.
    return names[level & 3];
}

std::optional<Zbar> Zbar::find()
{
    // No zbarimg means no Zbar at all. Once the executable is found, a Zbar is always returned,
    // with binary mode on or off.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        return std::nullopt;
    // Whether -Sbinary is understood: a small symbol of bytes must come back as those bytes.
    const QByteArray probe("\xC3\xA9t\xE9", 4);
    const QString path = QDir::tempPath() + QStringLiteral("/zbar-probe.pgm");
    Zbar zbar;
    if (!writePgm(encode(0, 0, probe), path))
        return std::nullopt;
    // The probe runs with -Sbinary. The setting is kept only if zbarimg exits normally and gives
    // back the same four bytes.
    zbar.binary_ = true;
    bool ok = false;
    const QByteArray answer = zbar.run({path}, &ok);
    zbar.binary_ = ok && answer == probe;
    return zbar;
}

QStringList Zbar::arguments(const QStringList& pictures) const
{
    // QR codes only; every other scan line is plenty at 4 pixels per module.
    QStringList args{QStringLiteral("--quiet"),      QStringLiteral("--raw"),           QStringLiteral("--nodbus"),
                     QStringLiteral("-Sdisable"),    QStringLiteral("-Sqrcode.enable"), QStringLiteral("-Sx-density=2"),
                     QStringLiteral("-Sy-density=2")};
    if (binary_)
        args << QStringLiteral("-Sbinary");
    return args + pictures;
}

QByteArray Zbar::run(const QStringList& pictures, bool* ok) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("zbarimg"), arguments(pictures));
    *ok = process.waitForFinished(kProcessTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    return process.readAllStandardOutput();
}

std::vector<QByteArray> Zbar::decodeAll(const QStringList& pictures, const std::vector<QByteArray>& expected) const
{
    // One call per batch of pictures, the batches side by side. A symbol's
    // data come out one after another (with -Sbinary unmarked, else each
    // followed by a line feed); a batch whose output is not the expected
    // data in order is decoded again picture by picture.
    const auto ending = [this](const QByteArray& data) { return binary_ ? data : data + '\n'; };
    const qsizetype count = pictures.size();
    // From one to four batches, and never more than there are pictures; no pictures means no
    // batches and an empty result. Example: 10 pictures in 4 batches split as 0-2, 2-5, 5-7 and
    // 7-10.
    const qsizetype batches = std::min<qsizetype>(count, std::max(1, std::min(4, QThread::idealThreadCount())));
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (qsizetype b = 0; b < batches; ++b) {
        const qsizetype from = count * b / batches;
        const qsizetype to = count * (b + 1) / batches;
        auto process = std::make_unique<QProcess>();
        // All batches start before any is waited on, so they run at the same time.
        process->start(QStringLiteral("zbarimg"), arguments(pictures.mid(from, to - from)));
        processes.push_back(std::move(process));
        ranges.emplace_back(from, to);
    }
    std::vector<QByteArray> decoded(static_cast<std::size_t>(count));
    for (qsizetype b = 0; b < batches; ++b) {
        // A batch that times out gives output that does not match, so its pictures are decoded
        // again one by one.
        processes[std::size_t(b)]->waitForFinished(kProcessTimeoutMs);
        const QByteArray output = processes[std::size_t(b)]->readAllStandardOutput();
        QByteArray wanted;
        for (qsizetype i = ranges[std::size_t(b)].first; i < ranges[std::size_t(b)].second; ++i)
            wanted += ending(expected[std::size_t(i)]);
        for (qsizetype i = ranges[std::size_t(b)].first; i < ranges[std::size_t(b)].second; ++i) {
            // A batch that matches in full copies the expected data. Otherwise each picture's own
            // output stands, with zbarimg's line feed cut off when not in binary mode.
            if (output == wanted) {
                decoded[std::size_t(i)] = expected[std::size_t(i)];
                continue;
            }
            bool ok = false;
            decoded[std::size_t(i)] = run({pictures[i]}, &ok);
            if (!binary_ && decoded[std::size_t(i)].endsWith('\n'))
                decoded[std::size_t(i)].chop(1);
        }
    }
    return decoded;
}

QString pythonWithQrcode()
{
    // Debian's own interpreter first: another python3 on the path may lack the package (and start slowly).
    static const QString found = [] {
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess process;
            process.start(candidate, {QStringLiteral("-c"), QStringLiteral("import qrcode")});
            if (process.waitForFinished(kProcessTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
                process.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

std::optional<QByteArray> runPython(const QString& python, const QByteArray& script, const QList<QByteArray>& inputs,
                                    QString* error)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QByteArray& input : inputs) {
        auto process = std::make_unique<QProcess>();
        // Every input gets its own interpreter running the same script, and all of them start
        // before any wait. Closing the write channel lets a script that reads standard input see
        // its end.
        process->start(python, {QStringLiteral("-c"), QString::fromUtf8(script)});
        process->write(input);
        process->closeWriteChannel();
        processes.push_back(std::move(process));
    }
    QByteArray output;
    for (const auto& process : processes) {
        // Outputs are joined in input order. The first process that fails, times out or exits with
        // a nonzero code ends the run, with its error text.
        const bool finished = process->waitForFinished(kProcessTimeoutMs);
        if (!finished || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
            *error = QString::fromLocal8Bit(process->readAllStandardError());
            return std::nullopt;
        }
        output += process->readAllStandardOutput();
    }
    return output;
}

}  // namespace qr_test
