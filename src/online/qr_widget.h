#pragma once
// A small widget that shows a text as a QR code: GenerateQRImage encodes the
// text at the strongest error-correction level and keeps a picture of the
// symbol in whole pixels per module, as large as the widget's smaller side
// allows at that moment; paintEvent draws it centred on white. The picture
// has no light margin of its own (the widget's white surrounds it).
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QRWidget : public QWidget {
    Q_OBJECT
public:
    explicit QRWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~QRWidget() override;

    // Encodes `text` and replaces the picture. When the text cannot be
    // encoded or the widget is too small for one pixel per module, a debug
    // line says so and the previous picture stays. Schedules no repaint.
    void GenerateQRImage(QString text);
    // The current picture; a null image before the first success.
    QImage getImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
