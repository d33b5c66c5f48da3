// The plain waveform of the song position view: four pictures of the skin,
// the played pair left of the position and the not-played pair right of it,
// each inner picture cut to the per-column minimum level shape and each outer
// picture to the maximum. The shapes are drawn column by column as lines on
// two 1-bit sources while the peak scanner reports, and turned into masks
// once per scan run.
#include "ui/elements/songpos_view.h"

#include "audio/engine/types/audio_peak.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace dj::view {

namespace {

// A pixel coordinate computed in double, within what an int holds.
int plainPixel(double x)
{
    // NaN becomes -1, a column that every caller skips as out of range; the clamp keeps the int
    // conversion defined, so 3e9 becomes 1e6.
    if (std::isnan(x))
        return -1;
    return int(std::clamp(x, -1.0e6, 1.0e6));
}

// A 1-bit source of `size` with every pixel hidden (value 1, white); lines
// drawn in the painter's default (black) pen are the shown part. Null above
// the picture bounds.
QImage hiddenSource(QSize size)
{
    if (!pictureSizeAllowed(size))
        return {};
    QImage source(size, QImage::Format_MonoLSB);
    // Index 0 is black and index 1 is white, so fill(1) hides every pixel and lines drawn with the
    // default black pen mark the shown part.
    source.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    source.fill(1);
    return source;
}

// The mask of `size` made from a source: its black pixels are set.
QBitmap maskFromSource(const QImage& source, QSize size)
{
    if (source.isNull() || !pictureSizeAllowed(size))
        return {};
    // A source of a different size is scaled without smoothing, so the mask still matches a
    // rescaled widget and stays two-valued.
    if (source.size() == size)
        return QBitmap::fromImage(source);
    return QBitmap::fromImage(source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

void songpos_view::allocatePlainWaveform()
{
    m_levelCount = 0;
    m_minimumSource = hiddenSource(m_modelSize);
    m_maximumSource = hiddenSource(m_modelSize);
    // There is one level slot per model column, capped at kMaxPictureSide.
    const std::size_t columns = std::size_t(std::min(m_modelSize.width(), kMaxPictureSide));
    // Minimum levels start at 1 and maximum levels at 0, so the first fold of levels between 0 and
    // 1 replaces both; folding 0.3 and 0.6 gives low 0.3 and high 0.6.
    m_minLevels.assign(columns, 1.0f);
    m_maxLevels.assign(columns, 0.0f);
}

void songpos_view::resetPlainWaveform()
{
    // Over the buffers' own length: a rescaled view is wider or narrower.
    std::fill(m_minLevels.begin(), m_minLevels.end(), 1.0f);
    std::fill(m_maxLevels.begin(), m_maxLevels.end(), 0.0f);
    m_lastColumn = 0;
    m_current = 0;
    if (!m_minimumSource.isNull())
        m_minimumSource.fill(1);
    if (!m_maximumSource.isNull())
        m_maximumSource.fill(1);
    // The masks are rebuilt from the blank sources, so after a reset all four pictures are masked
    // out.
    update_mask_cache();
}

void songpos_view::updatePlainPixmaps()
{
    // The pixmaps are dropped first; only a view built from the model, at a size within the
    // bounds, gets new ones.
    for (std::size_t i = 0; i < m_songPixmaps.size(); ++i) {
        m_songPixmaps[i] = QPixmap();
        m_songUnmasked[i] = QPixmap();
    }
    if (!m_fromModel || !pictureSizeAllowed(size()))
        return;
    for (std::size_t i = 0; i < m_songPixmaps.size(); ++i) {
        QPixmap pixmap(size());
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            if (!m_tintedBackground.isNull())
                painter.drawImage(pixmap.rect(), m_tintedBackground);
            if (!m_songPictures[i].isNull())
                painter.drawImage(pixmap.rect(), m_songPictures[i]);
        }
        m_songPixmaps[i] = pixmap;
        // An unmasked copy is kept so that each mask rebuild starts again from the bare picture.
        m_songUnmasked[i] = pixmap;
    }
}

void songpos_view::update_mask_cache()
{
    if (m_type != kWaveform)
        return;
    m_minimumMask = maskFromSource(m_minimumSource, size());
    m_maximumMask = maskFromSource(m_maximumSource, size());
    for (std::size_t i = 0; i < m_songPixmaps.size(); ++i) {
        // Masks replace each other instead of stacking, and a pixmap that is not at the widget's
        // current size is left unmasked.
        m_songPixmaps[i] = m_songUnmasked[i];
        if (m_songUnmasked[i].size() != size())
            continue;
        // Inner pictures take the minimum mask and outer pictures the maximum mask.
        const bool inner = i == NotPlayedInner || i == PlayedInner;
        const QBitmap& mask = inner ? m_minimumMask : m_maximumMask;
        if (!mask.isNull())
            m_songPixmaps[i].setMask(mask);
    }
}

// ------------------------------------------------------------------ level shapes

int songpos_view::levelSourceWidth() const
{
    // The width is the source's, or the buffers' length when there is no source.
    return m_minimumSource.isNull() ? int(m_minLevels.size()) : m_minimumSource.width();
}

void songpos_view::foldLevels(int column, float u, float v)
{
    // The caller keeps the column within the buffers; nothing here checks it.
    float& low = m_minLevels[std::size_t(column)];
    float& high = m_maxLevels[std::size_t(column)];
    low = std::min({u, v, low});
    high = std::max({u, v, high});
}

void songpos_view::drawLevelLine(QPainter& minimum, QPainter& maximum, double x, float low, float high)
{
    // Lines are centred on half the height, and a level times half gives their half-length: at
    // height 40 and level 0.5 the line runs from y 10 to y 30.
    const int half = m_minimumSource.height() / 2;
    const int column = int(x);
    const int a = plainPixel(double(low) * half);
    const int b = plainPixel(double(high) * half);
    minimum.drawLine(column, half - a, column, half + a);
    maximum.drawLine(column, half - b, column, half + b);
}

// Columns from..to-1 get the lines of the levels of `column`.
void songpos_view::drawLevelColumn(int column, int from, int to)
{
    if (column < 0 || std::size_t(column) >= m_minLevels.size() || m_minimumSource.isNull() ||
        m_maximumSource.isNull())
        return;
    QPainter minimum(&m_minimumSource);
    QPainter maximum(&m_maximumSource);
    const float low = m_minLevels[std::size_t(column)];
    const float high = m_maxLevels[std::size_t(column)];
    // Only columns from 0 up to the source's width are drawn.
    for (int x = std::max(from, 0); x < to && x < m_minimumSource.width(); ++x)
        drawLevelLine(minimum, maximum, x, low, high);
}

void songpos_view::takePlainPeaks(const AudioPeak& peaks)
{
    // The batch count is clamped, so a bad count cannot read past the peak arrays.
    const int count = std::clamp(peaks.count, 0, AudioPeakBatchSize);
    const double W = levelSourceWidth();
    for (int i = 0; i < count; ++i) {
        const double s = peaks.times[i];
        // A time at or past the length, or a NaN time, is logged and skipped.
        if (!(s < m_length)) {
            qDebug() << "AUDIO_peak_detected received position higher then length" << s << m_length;
            continue;
        }
        // Nothing is placed without a length; a column outside the buffers
        // (a negative position among them) is skipped.
        if (!(m_length > 0.0))
            continue;
        // For example, time 30 in a 120 s track over 400 columns gives column 100.
        const int col = plainPixel(s / m_length * W);
        if (col < 0 || std::size_t(col) >= m_minLevels.size())
            continue;
        // Moving forward, the finished column's lines are drawn across every column up to col - 1,
        // which fills any gap; moving backward draws nothing.
        if (col != m_current && m_current < col)
            drawLevelColumn(m_current, m_current, col);
        m_current = col;
        foldLevels(col, peaks.leftPeaks[i], peaks.rightPeaks[i]);
    }
}

void songpos_view::replayLevelPairs()
{
    const int n = m_levelCount;
    const double W = levelSourceWidth();
    // Pairs are interleaved, two floats per level, and level i maps to column W·i/n; at n 1000 and
    // W 400, level 250 lands on column 100.
    for (int i = 0; i < n && m_levelPairs; ++i) {
        const int col = plainPixel(W * i / n);
        if (col < 0 || std::size_t(col) >= m_minLevels.size())
            continue;
        // Each finished column is drawn, the masks are rebuilt and a repaint is queued before the
        // cursor moves on.
        if (col != m_current) {
            drawLevelColumn(m_current, m_current, m_current + 1);
            update_mask_cache();
            update();
            m_current = col;
        }
        foldLevels(col, m_levelPairs[2 * std::size_t(i)], m_levelPairs[2 * std::size_t(i) + 1]);
    }
}

void songpos_view::update_graphic()
{
    if (!m_minimumSource.isNull())
        m_minimumSource.fill(1);
    if (!m_maximumSource.isNull())
        m_maximumSource.fill(1);
    m_current = 0;
    const int n = m_levelCount;
    const double W = levelSourceWidth();
    int lastDrawn = -1;
    for (int i = 0; i < n; ++i) {
        // A level that falls in the current column only stays there; the column is drawn once the
        // mapping leaves it.
        const int col = plainPixel(double(i) / n * W);
        if (col == m_current || col < 0 || std::size_t(col) >= m_minLevels.size())
            continue;
        drawLevelColumn(m_current, m_current, m_current + 1);
        if (lastDrawn >= 0)
            drawLevelColumn(lastDrawn, lastDrawn + 1, m_current);
        lastDrawn = m_current;
        m_current = col;
    }
    // The last column is drawn only when it is the source's final column, for example 399 of 400.
    if (n > 0 && int(W) == m_current + 1) {
        drawLevelColumn(m_current, m_current, m_current + 1);
        if (lastDrawn >= 0)
            drawLevelColumn(lastDrawn, lastDrawn + 1, m_current);
    }
    update_mask_cache();
    repaint();
}

// ------------------------------------------------------------------ painting

double songpos_view::plainPositionX() const
{
    // While a seek is dragged, the position follows the pointer.
    if (m_seekDragging)
        return m_pointer.x();
    if (m_channel >= 100000)
        return liveInputX(width());
    const double p = channelPosition();
    if (p < 0.0)
        return m_pointer.x();
    // The 0.5 rounds when plainPixel truncates: width 400, position 30 and length 120 give 100.5,
    // drawn at 100.
    return m_length > 0.0 ? width() * p / m_length + 0.5 : 0.0;
}

void songpos_view::paintPlainWaveform(QPainter& painter)
{
    const double x = plainPositionX();
    const double w = width();
    painter.drawPixmap(rect(), m_songPixmaps[PlayedOuter]);
    painter.drawPixmap(rect(), m_songPixmaps[PlayedInner]);
    painter.save();
    // The clip starts at the position and runs 5 px past the right edge; at x 100.5 and width 400
    // it spans 304 px from column 100.
    painter.setClipRect(QRect(plainPixel(x), 0, plainPixel(w - x + 5.0), height()));
    painter.drawPixmap(rect(), m_songPixmaps[NotPlayedOuter]);
    painter.drawPixmap(rect(), m_songPixmaps[NotPlayedInner]);
    painter.restore();
    // The indicator is drawn only for channels from 1001 up, centred half a pixel left of the
    // position.
    if (m_channel >= 1001 && x - 0.5 >= 0.0 && !m_indicator.isNull())
        painter.drawImage(QPointF(double(float(x)) - 0.5 - m_indicator.width() * 0.5, 0.0), m_indicator);
    paintPlainCues(painter);
    paintPlainLoop(painter);
    if (song_end_alert_step())
        painter.fillRect(m_alertRect, QColor(230, 80, 80, 200));
}

void songpos_view::paintPlainCues(QPainter& painter)
{
    // Nothing that divides by the length while there is none.
    if (m_cues.isEmpty() || !(m_length > 0.0))
        return;
    const double w = width();
    const int h = height();
    for (qsizetype i = 0; i < m_cues.size(); ++i) {
        const double at = w * m_cues.at(i).seconds / m_length;
        const bool hovered = i == m_hoveredCue;
        // Without a cue picture, each cue is a 3 px bar starting one pixel left of its time: grey,
        // dark blue while hovered, and brighter blue while hovered and pressed.
        if (m_hotcue.isNull()) {
            QColor colour(200, 200, 200, 255);
            if (hovered)
                colour = m_pressed ? QColor(90, 90, 255, 255) : QColor(90, 90, 128, 255);
            painter.fillRect(QRect(plainPixel(at - 1.0), 0, 3, h), colour);
            continue;
        }
        const int pw = m_hotcue.width();
        // The marker keeps its own width and fills the full height, shifted left by half its width
        // in integer division (4 for a 9 px picture).
        painter.drawImage(QRect(plainPixel(at - (pw / 2)), 0, pw, h), cueMarkerPicture(i));
    }
}

void songpos_view::paintPlainLoop(QPainter& painter)
{
    if (!(m_loop.length > 0.0) || !(m_length > 0.0))
        return;
    const double w = width();
    const int h = height();
    const int x = plainPixel(w * m_loop.start / m_length + 0.5);
    const double span = w * m_loop.length / m_length + 0.5;
    // Short loops are at least 8 px wide: a 1 s loop in a 120 s track on 400 px spans 3.8 px and
    // is drawn 8 px wide.
    const int loopWidth = span < 8.0 ? 8 : plainPixel(span);
    // The region is inset by a fifth of the height at the top and the bottom; at height 40 it
    // starts at y 8 and is 24 high.
    m_loopRect = QRect(x, h / 5, loopWidth, h - 2 * (h / 5));
    painter.fillRect(m_loopRect, m_loopColour);
}

}  // namespace dj::view
