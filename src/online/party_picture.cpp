/*
 * Draws a QR symbol, given as one pixel per module, into pictures and onto printed pages, and
 * writes pictures to files. paintCode is the only renderer. codePicture puts its output in a white
 * RGB image, and paintPartyPage places it under a caption at fixed offsets; printedModuleSize uses
 * the same offsets to size modules so that the code fits. A saved picture takes its format from
 * the file name's last three characters, after nameWithFilterSuffix may have added a suffix from
 * the chosen filter.
 */
#include "online/party_picture.h"

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace dj {

namespace {

// Device-unit offsets shared by paintPartyPage and printedModuleSize, so that the size computed
// fits where the page is painted.
constexpr int kPageLeft = 20;
constexpr int kCaptionBaseline = 20;
constexpr int kCodeTop = 40;
// Half a millimetre in tenths of a millimetre, and an inch in them.
constexpr int kLeastPrintedModuleTenthMm = 5;
constexpr int kTenthMmPerInch = 254;

// A pixel with gray below 128 counts as a dark module.
bool isDark(const QImage& symbol, int x, int y) { return qGray(symbol.pixel(x, y)) < 128; }

}  // namespace

void paintCode(QPainter& painter, const QImage& symbol, const QPointF& corner, qreal module, int quietModules)
{
    const int n = symbol.width();
    // Example: a 25-module symbol with 4 quiet modules at module 3 gives (25 + 8) * 3 = 99 units a
    // side.
    const qreal side = (n + 2 * quietModules) * module;
    const QPointF origin = corner + QPointF(quietModules * module, quietModules * module);
    // Each row's runs of dark modules as one rectangle.
    QList<QRectF> dark;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < n; ++x) {
            if (!isDark(symbol, x, y))
                continue;
            const int start = x;
            // Extends the run while the next pixel in the row is also dark; the outer loop then
            // continues past the run.
            while (x + 1 < n && isDark(symbol, x + 1, y))
                ++x;
            // One rectangle for each run, so neighbouring dark modules in a row leave no seam
            // between them.
            dark.append(QRectF(origin.x() + start * module, origin.y() + y * module, (x + 1 - start) * module, module));
        }
    }
    painter.save();
    // The white fill covers the quiet margin as well as the symbol's light modules.
    painter.fillRect(QRectF(corner, QSizeF(side, side)), Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(dark);
    painter.restore();
}

QImage codePicture(const QImage& symbol, int module, int quietModules)
{
    if (symbol.isNull())
        return QImage();
    const int side = (symbol.width() + 2 * quietModules) * module;
    // RGB32 has no alpha channel, so the white fill makes the picture opaque.
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paintCode(painter, symbol, QPointF(0, 0), module, quietModules);
    return picture;
}

qreal printedModuleSize(const QPaintDevice& page, int modules, int shownModule)
{
    const int dpi = std::max(page.logicalDpiX(), page.logicalDpiY());
    // Half a millimetre in pixels, rounded up: at 600 dpi, (3000 + 253) / 254 = 12; at 96 dpi, 2.
    const int halfMm = (dpi * kLeastPrintedModuleTenthMm + kTenthMmPerInch - 1) / kTenthMmPerInch;
    const int wanted = std::max({1, halfMm, shownModule});
    const int room = std::min(page.width() - kPageLeft, page.height() - kCodeTop);
    // Example: room 500 for 25 modules gives 500 / 33 ≈ 15.15; a wanted size of 12 is then used as
    // is, being below floor(15.15) = 15.
    const qreal fits = qreal(room) / (modules + 2 * kQuietModules);
    if (fits >= 1)
        return std::min(qreal(wanted), std::floor(fits));
    // A page without room at all right of and below the corner: as wanted.
    return fits > 0 ? fits : qreal(wanted);
}

void paintPartyPage(QPainter& painter, const QString& caption, const QImage& symbol, qreal module)
{
    painter.drawText(QPoint(kPageLeft, kCaptionBaseline), caption);
    paintCode(painter, symbol, QPointF(kPageLeft, kCodeTop), module);
}

QString nameWithFilterSuffix(const QString& name, const QString& selectedFilter)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    // Matches "*.png" in a filter such as "(*.png)" and captures "png"; the first match in the
    // filter is used.
    static const QRegularExpression suffix(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = suffix.match(selectedFilter);
    return match.hasMatch() ? name + QLatin1Char('.') + match.captured(1) : name;
}

QByteArray imageFormatOfName(const QString& name) { return name.right(3).toLatin1(); }

bool savePicture(const QImage& picture, const QString& fileName)
{
    const QByteArray format = imageFormatOfName(fileName);
    // The format is compared in lower case, so "PNG" finds the "png" writer.
    if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        // Discards the temporary file, so a failed write leaves no file under the name.
        file.cancelWriting();
        return false;
    }
    // commit() moves the written file into place; a failure there also returns false.
    return file.commit();
}

}  // namespace dj
