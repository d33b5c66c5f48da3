#pragma once
// A small widget that shows a text as a QR code: GenerateQRImage encodes the
// text at the strongest error-correction level (H), keeps the symbol (one
// pixel a module, for pictures of other sizes: the saved and the printed
// code) and a picture of it in whole pixels per module, as large as the
// widget's smaller side allows at that moment but at least one pixel per
// module: a symbol with more modules than the widget has pixels grows the
// widget's minimum size to the picture. paintEvent draws the picture centred
// on white. The picture has no light margin of its own (the widget's white
// surrounds it).
//
// A text no QR code holds (empty, or more than a version 40 symbol takes at
// level H: 1,273 bytes of mixed text) leaves no picture: failure() says why, and
// paintEvent writes that in the widget instead.
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QRWidget : public QWidget {
    Q_OBJECT
public:
    explicit QRWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~QRWidget() override;

    // Encodes `text` and replaces the picture; true when it was drawn. When
    // no QR code holds the text, the picture becomes null and failure() says
    // so. Schedules a repaint.
    bool GenerateQRImage(QString text);
    // The current picture; a null image before the first success and after a
    // failure.
    QImage getImage() const;
    // The current symbol, one pixel a module (black the dark ones, white the
    // light ones), without margin; null when the picture is.
    QImage symbol() const { return m_symbol; }
    // Pixels a module of the current picture; 0 without a picture.
    int moduleSize() const { return m_symbol.isNull() ? 0 : m_image.width() / m_symbol.width(); }
    // Why the last text could not be drawn; empty after a success.
    QString failure() const { return m_failure; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_symbol;
    QImage m_image;
    QString m_failure;
};
