#pragma once
// The party's QR code in pictures and on paper: the symbol painted at a
// given module size with the light margin a scanner needs, the printed page,
// and the picture file.
#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QImage>

class QPaintDevice;
class QPainter;

namespace dj {

// The light margin around a symbol that scanners need, in modules.
inline constexpr int kQuietModules = 4;
// The smallest module of a saved picture, in pixels: at one or two pixels a
// module a large symbol does not scan.
inline constexpr int kLeastSavedModule = 4;

// Paints `symbol` (one pixel a module, its dark pixels the dark modules) with
// squares of `module` units a module inside a white margin of `quietModules`
// modules on every side, the margin's top-left corner at `corner`. The dark
// modules go to the device as one fill of rectangles: on paper they stay
// sharp at any printer resolution, without seams where two of them meet.
void paintCode(QPainter& painter, const QImage& symbol, const QPointF& corner, qreal module,
               int quietModules = kQuietModules);

// `symbol` painted by paintCode into a picture of its own, `module` whole
// pixels a module: (modules + 2 * quietModules) * module pixels a side. A
// null symbol gives a null picture.
QImage codePicture(const QImage& symbol, int module, int quietModules = kQuietModules);

// The module size of a code of `modules` modules a side printed on `page`, in
// its device units: 0.5 mm rounded up to whole device pixels, or
// `shownModule` when that is larger (the size on screen, for a printer at
// screen resolution). When the code with its margin would not fit right of
// and below its corner on the page (paintPartyPage), the most whole pixels
// that fit, or below one pixel the size that fits.
qreal printedModuleSize(const QPaintDevice& page, int modules, int shownModule);

// The party page in the painter's device coordinates: `caption` with its
// baseline starting at (20, 20), the code (paintCode of `symbol` at `module`
// units a module, its margin included) with its top-left corner at (20, 40).
void paintPartyPage(QPainter& painter, const QString& caption, const QImage& symbol, qreal module);

// A chosen file name: one without a suffix gets the suffix of the selected
// filter ("(*.png)" gives ".png"); any other stays as it is.
QString nameWithFilterSuffix(const QString& name, const QString& selectedFilter);

// The image format a file name asks for: its last three characters.
QByteArray imageFormatOfName(const QString& name);

// Writes `picture` to `fileName` in imageFormatOfName's format, through a
// QSaveFile so that a failed write leaves no file. False when the format has
// no writer or nothing could be written.
bool savePicture(const QImage& picture, const QString& fileName);

}  // namespace dj
