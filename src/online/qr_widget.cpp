#include "online/qr_widget.h"

#include "online/party_link.h"
#include "online/party_picture.h"
#include "online/qr/qr_context.h"
#include "online/qr/qr_encoder.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLevelH = 3;
constexpr int kSmallestVersion = 0;

// The n x n matrix (bit k of `modules`, most significant bit of each byte
// first, is column k mod n of row k div n) as a picture of one pixel a
// module, black the dark ones.
QImage symbolOf(const unsigned char* modules, int n)
{
    QImage symbol(n, n, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    const int count = n * n;
    for (int k = 0; k < count; ++k) {
        if ((modules[k / 8] >> (7 - k % 8)) & 1)
            symbol.setPixel(k % n, k / n, qRgb(0, 0, 0));
    }
    return symbol;
}

}  // namespace

QRWidget::QRWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

QRWidget::~QRWidget() = default;

bool QRWidget::GenerateQRImage(QString text)
{
    unsigned char modules[dj::qr::kOutputBytes] = {};
    const QByteArray bytes = dj::qrCodeBytes(text);
    // A text longer than the data of the largest symbol is not handed to the encoder.
    const int n = bytes.size() <= dj::qr::kMaxDataCodeWords
                      ? dj::qr::EncodeData(kLevelH, kSmallestVersion, bytes.constData(), 0, modules)
                      : -1;
    qDebug() << "QR code symbol size:" << n;
    // Without a repaint a widget already shown would go on showing the code of the previous text.
    update();
    if (n <= 0) {
        // Keeping the previous picture would have it shown, printed and saved as the code of this text.
        m_symbol = QImage();
        m_image = QImage();
        m_failure = bytes.isEmpty() ? tr("There is no link to draw as a QR code.")
                                    : tr("The link is too long to be drawn as a QR code.");
        qDebug().noquote() << "QR code not drawn:" << m_failure;
        return false;
    }
    m_failure.clear();
    // At least one pixel a module, growing the widget: below it the previous text's code would stay in place.
    const int module = std::max(1, std::min(width(), height()) / n);
    m_symbol = symbolOf(modules, n);
    m_image = dj::codePicture(m_symbol, module, 0);
    if (m_image.width() > std::min(width(), height()))
        setMinimumSize(std::max(minimumWidth(), m_image.width()), std::max(minimumHeight(), m_image.height()));
    return true;
}

QImage QRWidget::getImage() const { return m_image; }

void QRWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(0, 0, width(), height(), Qt::white);
    if (m_image.isNull()) {
        if (!m_failure.isEmpty()) {
            painter.setPen(Qt::black);
            painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, m_failure);
        }
        return;
    }
    // Halves round up: floor(v + 0.5).
    const int x = int(std::floor((width() - m_image.width()) * 0.5 + 0.5));
    const int y = int(std::floor((height() - m_image.height()) * 0.5 + 0.5));
    painter.drawImage(x, y, m_image);
}

#include "moc_qr_widget.cpp"
