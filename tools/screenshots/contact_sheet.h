#pragma once
// What the skin's contact sheet tools share: the start-up of a tool that
// builds elements in a "resizable_skin" window with the views' test bench
// engine, and the grid of labelled cells under a title line.
#include "support/test_environment.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/views_bench.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace orvane::tools {

constexpr int kSheetLabelHeight = 14;

// A sheet of `count` cells of `cell` size in `columns` columns under a title
// two label lines high, filled dark; the painter writes in the sheet's font
// and ink.
inline QImage newSheet(int columns, QSize cell, int count)
{
    const int rows = (count + columns - 1) / columns;
    QImage image(columns * cell.width(), rows * cell.height() + 2 * kSheetLabelHeight, QImage::Format_ARGB32);
    image.fill(QColor(0x12, 0x12, 0x12));
    return image;
}

inline void startSheet(QPainter& painter, const QImage& image, const QString& title)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0xE6, 0xE6, 0xE6));
    painter.drawText(QRect(4, 0, image.width() - 8, 2 * kSheetLabelHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
}

// Frames cell `index` of the grid, writes its label on its first line and
// returns the cell's top-left corner.
inline QPoint drawCell(QPainter& painter, int columns, QSize cell, int index, const QString& label)
{
    const QPoint corner((index % columns) * cell.width(), (index / columns) * cell.height() + 2 * kSheetLabelHeight);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawRect(QRect(corner, cell - QSize(1, 1)));
    painter.setPen(QColor(0xE6, 0xE6, 0xE6));
    painter.drawText(QRect(corner + QPoint(3, 1), QSize(cell.width() - 6, kSheetLabelHeight)),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
    return corner;
}

// Draws a picture into the box, scaled down (keeping its shape) only when it
// is larger, centred vertically at the box's left.
inline void place(QPainter& painter, const QRect& box, const QPixmap& picture)
{
    QSize size = picture.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(box.x(), box.center().y() - size.height() / 2), size), picture);
}

// The main of a sheet tool that writes `outputs` pictures: checks the
// arguments, isolates the settings (keeping QT_QPA_PLATFORM), installs the
// skin's font substitutes, shows the bench window wired to the bench engine
// and runs `draw` with the output paths; 0 when it returned true.
inline int
runSheetTool(int argc, char** argv, int outputs, const char* usage,
             const std::function<bool(test::views::BenchEngine&, test::views::TestWindow&, char** paths)>& draw)
{
    if (argc != outputs + 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    test::isolateEnvironment();
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    dj::view::install_skin_font_substitutes();

    test::views::BenchEngine engine;
    test::views::TestWindow window;
    engine.connect(&window);
    window.show();
    QApplication::processEvents();
    return draw(engine, window, argv + 1) ? 0 : 1;
}

// Saves a sheet as PNG; false (with a message) when it cannot.
inline bool saveSheet(const QImage& image, const char* path)
{
    if (image.save(QString::fromLocal8Bit(path), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
}

}  // namespace orvane::tools
