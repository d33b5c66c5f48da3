// A contact sheet of the compiled-in skin pictures.
//
//   orvane_picture_sheet <output.png> [resource prefix]
//
// Lays every compiled-in picture whose path starts with the prefix
// (":/ResSkin/res/res_skin/" unless given) out on a grid, each at its own size
// on a mid-grey tile so that transparency shows, with its name under it, and
// writes the sheet as one PNG. Runs on Qt's offscreen platform.
#include "app/pictures/pictures.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each row holds up to kColumns cells of kCellWidth pixels, so the sheet is
// kColumns*kCellWidth+kGap wide, which is 1894 pixels.
constexpr int kColumns = 8;
constexpr int kCellWidth = 236;
constexpr int kLabelHeight = 14;
constexpr int kGap = 6;

// height is the tallest picture in the row, and it sets where the next row starts.
struct Row {
    std::vector<dj::pictures::Picture> pictures;
    int height = 0;
};

// Pictures keep the order that all() gives. A new row starts after every kColumns matches, so nine
// matches make rows of 8 and 1.
std::vector<Row> layOut(const QString& prefix)
{
    std::vector<Row> rows;
    for (const dj::pictures::Picture& picture : dj::pictures::all()) {
        if (!QString::fromLatin1(picture.path).startsWith(prefix))
            continue;
        if (rows.empty() || int(rows.back().pictures.size()) == kColumns)
            rows.emplace_back();
        rows.back().pictures.push_back(picture);
        rows.back().height = std::max(rows.back().height, picture.height);
    }
    return rows;
}

void drawCell(QPainter& painter, const dj::pictures::Picture& picture, const QString& prefix, int x, int y)
{
    const QImage image(QString::fromLatin1(picture.path));
    // The tile covers exactly the picture's listed size, and the label sits 1 pixel below it.
    // ElideLeft keeps the end of the name when the name is wider than kCellWidth-kGap.
    painter.fillRect(x, y, picture.width, picture.height, QColor(0x40, 0x40, 0x40));
    painter.drawImage(x, y, image);
    const QString name = QString::fromLatin1(picture.path).mid(prefix.size());
    const QRect label(x, y + picture.height + 1, kCellWidth - kGap, kLabelHeight);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(name, Qt::ElideLeft, label.width()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Exits with 2 for wrong usage, and with 1 when no picture matches or the write fails.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orvane_picture_sheet <output.png> [resource prefix]\n");
        return 2;
    }
    // The platform is set only when the caller has not chosen one, and it must be set before
    // QGuiApplication is constructed, since the platform is picked then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString prefix = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(":/ResSkin/res/res_skin/");
    const std::vector<Row> rows = layOut(prefix);
    if (rows.empty()) {
        std::fprintf(stderr, "orvane_picture_sheet: no picture starts with %s\n", qPrintable(prefix));
        return 1;
    }
    // For example, rows of heights 100 and 50 give 6 + (100+14+6) + (50+14+6) = 196 pixels.
    int height = kGap;
    for (const Row& row : rows)
        height += row.height + kLabelHeight + kGap;
    QImage sheet(kColumns * kCellWidth + kGap, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x12, 0x12, 0x12));
    {
        QPainter painter(&sheet);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(QColor(0xE6, 0xE6, 0xE6));
        int y = kGap;
        for (const Row& row : rows) {
            for (size_t i = 0; i < row.pictures.size(); ++i)
                drawCell(painter, row.pictures[i], prefix, kGap + int(i) * kCellWidth, y);
            y += row.height + kLabelHeight + kGap;
        }
    }
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "orvane_picture_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
