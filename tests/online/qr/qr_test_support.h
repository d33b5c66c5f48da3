#pragma once
// What the QR encoder's tests share: an encoded symbol read back from the
// encoder's bit array, its picture, and the two outside oracles, the zbar
// decoder (zbarimg) and the python3-qrcode encoder, run as programs.

#include "online/qr/qr_context.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qr_test {

// One encode through a context of its own (kept for the test to read).
struct Encoded {
    int size = -1;  // EncodeData's result
    std::unique_ptr<dj::qr::QrContext> context = std::make_unique<dj::qr::QrContext>();
    std::vector<unsigned char> output = std::vector<unsigned char>(dj::qr::kOutputBytes, 0xA5);

    bool dark(int x, int y) const;
    // The level bits and mask of the first format information copy (unmasked), -1 when it disagrees with the second.
    int formatData() const;
    // The 18 bits of the version information block at the top right.
    int versionBlock() const;
    // Rows from the top of '0' (light) and '1' (dark), size * size characters.
    QByteArray modulesText() const;
};

Encoded encode(int level, int version, const QByteArray& text);

// Writes the symbol as a binary PGM picture: `margin` light modules around
// it, `scale` pixels per module.
bool writePgm(const Encoded& symbol, const QString& path, int margin = 4, int scale = 4);

// A folder that outlives the test process, for the pictures of failed checks.
QString keepForInspection(const QString& file);

// The level names L, M, Q, H.
const char* levelName(int level);

// zbarimg, if installed.
class Zbar {
public:
    static std::optional<Zbar> find();
    // Whether this zbar gives byte-mode data back as bytes (-Sbinary).
    bool binary() const { return binary_; }
    // The decoded data of each picture, in order (empty for a picture without
    // a symbol), given the data each should hold.
    std::vector<QByteArray> decodeAll(const QStringList& pictures, const std::vector<QByteArray>& expected) const;

private:
    QStringList arguments(const QStringList& pictures) const;
    QByteArray run(const QStringList& pictures, bool* ok) const;
    bool binary_ = false;
};

// A Python interpreter that can import qrcode (python3-qrcode), or empty.
QString pythonWithQrcode();

// Runs `script` with `python` once per input, all at once, each input on the
// standard input of its run; the standard outputs in order, or an empty
// optional (with the error output in `error`) when a run failed.
std::optional<QByteArray> runPython(const QString& python, const QByteArray& script, const QList<QByteArray>& inputs,
                                    QString* error);

}  // namespace qr_test
