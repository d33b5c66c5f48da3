#include "online/party_picture.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <algorithm>

namespace dj {

namespace {

constexpr int kPageLeft = 20;
constexpr int kCaptionBaseline = 20;
constexpr int kCodeTop = 40;
constexpr int kFinderModules = 7;
constexpr int kQuietModules = 4;

// Pixels per module: the dark run at the start of the top row (the finder
// pattern's top edge) divided by its 7 modules; at least 1.
int moduleSize(const QImage& code)
{
    int run = 0;
    while (run < code.width() && qGray(code.pixel(run, 0)) < 128)
        ++run;
    return std::max(1, run / kFinderModules);
}

}  // namespace

void paintPartyPage(QPainter& painter, const QString& caption, const QImage& image)
{
    painter.drawText(QPoint(kPageLeft, kCaptionBaseline), caption);
    painter.drawImage(QPoint(kPageLeft, kCodeTop), image);
}

QImage withQuietZone(const QImage& code)
{
    if (code.isNull())
        return code;
    const int border = kQuietModules * moduleSize(code);
    QImage framed(code.width() + 2 * border, code.height() + 2 * border, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(border, border, code);
    return framed;
}

QString nameWithFilterSuffix(const QString& name, const QString& selectedFilter)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    static const QRegularExpression suffix(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = suffix.match(selectedFilter);
    return match.hasMatch() ? name + QLatin1Char('.') + match.captured(1) : name;
}

QByteArray imageFormatOfName(const QString& name) { return name.right(3).toLatin1(); }

bool savePicture(const QImage& picture, const QString& fileName)
{
    const QByteArray format = imageFormatOfName(fileName);
    if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace dj
