#pragma once
// The party's QR code on paper and in a file: the printed page, and the
// picture file with the light margin a scanner needs.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

class QPainter;

namespace dj {

// The party page in the painter's device coordinates: `caption` with its
// baseline starting at (20, 20), the QR picture's top-left corner at (20, 40).
void paintPartyPage(QPainter& painter, const QString& caption, const QImage& image);

// The QR picture (a symbol without margin, whole pixels per module) with a
// white border of 4 modules on every side; the module size is read from the
// top-left finder pattern, which is 7 modules wide. A null picture stays null.
QImage withQuietZone(const QImage& code);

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
