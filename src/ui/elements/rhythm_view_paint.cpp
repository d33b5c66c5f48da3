// The rhythm view's paintings: the zoomed peak of a track column, the colour
// painting (a half-height work image written per frame and drawn twice, the
// second time mirrored), the plain painting from the prepared deck pictures,
// the cue markers and the indicator.
#include "ui/elements/rhythm_view.h"
#include "ui/elements/texture_cut.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dj::view {

namespace {

// Seconds of one peak entry: the single-precision 0.01 used in double
// arithmetic.
constexpr double kEntrySeconds = double(0.01f);
// Pixel word written below the top two rows of a column that falls on a beat.
constexpr std::uint32_t kBeatWord = 0xFFB9B9B9u;
// Pixel word written above a column's top when the column lies inside the loop.
constexpr std::uint32_t kLoopWord = 0xFF6D1414u;
// XOR mask that loopWord applies to colour words inside the loop.
constexpr std::uint32_t kLoopInvert = 0x0FFFFFFFu;
// Factor that darkened multiplies each colour channel by.
constexpr float kDarkening = 0.29411766f;
// Alpha byte that darkened gives every pixel it returns.
constexpr std::uint32_t kDarkAlpha = 0x4Bu;
// Width and corner radius of the rounded box drawn behind a cue label in the colour painting.
constexpr int kLabelBoxWidth = 35;
constexpr double kLabelBoxRadius = 5.0;

// A column or index from a computed value: NaN gives 0 and the value is held
// within +-2^29, so sums of two stay inside int.
int toColumn(double value)
{
    constexpr double kLimit = double(1 << 29);
    // Checked first because std::clamp passes NaN through, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -kLimit, kLimit));
}

// A colour word inside the loop: inverted, kept a valid premultiplied pixel
// (no colour channel above the alpha); a transparent word stays transparent.
std::uint32_t loopWord(std::uint32_t word)
{
    // Without this, the XOR would turn 0 into a non-zero word.
    if (word == 0)
        return 0;
    // Example: 0xFF000000 becomes 0xF0FFFFFF, with alpha 0xF0; each colour byte 0xFF is capped at
    // 0xF0, giving 0xF0F0F0F0.
    const std::uint32_t inverted = word ^ kLoopInvert;
    const std::uint32_t alpha = inverted >> 24;
    std::uint32_t result = inverted & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= std::min((inverted >> shift) & 0xFFu, alpha) << shift;
    return result;
}

// Scales each colour channel by kDarkening, truncating, and replaces the alpha by kDarkAlpha. A
// channel of 255 gives 75, which equals kDarkAlpha (0x4B), so no channel exceeds the alpha.
std::uint32_t darkened(std::uint32_t pixel)
{
    std::uint32_t result = kDarkAlpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        result |= std::uint32_t(float((pixel >> shift) & 0xFFu) * kDarkening) << shift;
    return result;
}

// Copies `source` into `target` as premultiplied ARGB, reusing the target's
// pixels when the size matches.
void copyPicture(QImage& target, const QImage& source)
{
    // Converts only when the source is in another format.
    const QImage converted = source.format() == QImage::Format_ARGB32_Premultiplied
                                 ? source
                                 : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The target is reallocated only on a size or format mismatch, so repeated paints at one size
    // reuse its buffer.
    if (target.size() != converted.size() || target.format() != QImage::Format_ARGB32_Premultiplied)
        target = QImage(converted.size(), QImage::Format_ARGB32_Premultiplied);
    // Rows are copied one by one, with only the pixel bytes of each, because the two images' scan
    // lines can have different strides.
    const std::size_t bytes = std::size_t(converted.width()) * 4u;
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(target.scanLine(y), converted.constScanLine(y), bytes);
}

// Clears rows 0 .. top - 1 of each column and darkens the rest of the
// columns whose flag is set; columns past the arrays stay as they are.
void clearAndDarken(QImage& picture, const std::vector<int>& tops, const std::vector<std::uint32_t>& dark)
{
    const int columns = std::min(picture.width(), int(tops.size()));
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < columns; ++x) {
            // A column whose top is 0 is never cleared; a column whose top equals the height is
            // cleared entirely.
            if (y < tops[std::size_t(x)])
                line[x] = 0;
            else if (dark[std::size_t(x)] != 0)
                line[x] = darkened(line[x]);
        }
    }
}

}  // namespace

// Returns the peak, in 0..1, of the entries covered by one view column, where z (from
// columnsPerEntry) is the number of entries per column. Example: with z = 4, column 3 starts at
// entry 12 and takes the maximum of entries 12 to 15. Columns at or past count / z, a missing peak
// array, and zero, negative or NaN peaks all give 0.
float rhythm_view::get_zoomed_peak(int deck, int column) const
{
    if (!validDeck(deck) || column < 0)
        return 0.0f;
    const float* peaks = m_peaks[deck];
    const int count = m_peakCount[deck];
    const double z = columnsPerEntry(deck);
    if (peaks == nullptr || double(column) >= double(count) / z)
        return 0.0f;
    const int first = toColumn(double(column) * z);
    float peak = 0.0f;
    if (z < 2.0) {
        peak = first < count ? peaks[first] : 0.0f;
    } else {
        // A fractional z rounds the span up: z = 2.5 reads three entries.
        for (int k = 0; k < z && first + k < count; ++k)
            peak = std::max(peak, peaks[first + k]);
    }
    // The negated test also maps NaN to 0.
    if (!(peak > 0.0f))
        return 0.0f;
    return std::min(peak, 1.0f);
}

// ---------------------------------------------------------------- colour painting

void rhythm_view::paintColor()
{
    const int viewWidth = width();
    const int viewHeight = height();
    m_painter.begin(this);
    if (m_scaledBackground.isNull())
        m_painter.fillRect(rect(), m_background);
    else
        m_painter.drawPixmap(rect(), m_scaledBackground);
    // Only the top half is written per deck; the bottom half is the same image mirrored.
    const QRect half(0, 0, viewWidth, viewHeight / 2);
    // Decks later in m_drawingOrder paint over earlier ones.
    for (const int deck : std::as_const(m_drawingOrder)) {
        if (!showsDeck(deck) || m_peaks[deck] == nullptr || m_workImage.isNull())
            continue;
        fillColourColumns(deck);
        writeWorkImage();
        m_painter.drawImage(half, m_workImage);
        // The flip is about the height rounded down to even. Example: at height 101, the half is
        // rows 0..49, and the mirror covers rows 50..99, meeting it at row 50.
        m_painter.setTransform(QTransform().translate(0.0, double(viewHeight & ~1)).scale(1.0, -1.0));
        m_painter.drawImage(half, m_workImage);
        m_painter.resetTransform();
        if (!m_scaledGlossMask.isNull())
            m_painter.drawImage(QRect(0, viewHeight / 4, viewWidth, m_scaledGlossMask.height()), m_scaledGlossMask);
    }
    // The cue markers, the end alert and the indicator come after the decks so that they lie on
    // top of them.
    drawCueMarkers(true);
    songEndAlert();
    drawIndicator();
    m_painter.end();
}

// Fills m_columnTop, m_columnUpper and m_columnLower for each column of m_workImage;
// writeWorkImage must follow, using the same width.
void rhythm_view::fillColourColumns(int deck)
{
    const int columns = m_workImage.width();
    const int rows = m_workImage.height();
    m_columnTop.resize(std::size_t(columns));
    m_columnUpper.resize(std::size_t(columns));
    m_columnLower.resize(std::size_t(columns));

    const double z = columnsPerEntry(deck);
    // Example: z = 2 gives 0.02 seconds per column; the first beat and the beat spacing below are
    // converted to columns with it.
    const double secondsPerColumn = z * kEntrySeconds;
    const AUDIOBPMResults& grid = m_beats[deck];
    const int beatCount = int(grid.beats.size());
    double firstBeat = 0.0;
    double spacing = 0.0;
    if (beatCount > 0 && grid.bpm > 0.0) {
        firstBeat = grid.beats.front().time / secondsPerColumn;
        spacing = 60.0 / grid.bpm / secondsPerColumn;
    }
    // The view's left edge, in track columns, keeps the play position at the centre. Example:
    // position 10 s, z = 1 and width 400 give 1000 - 200 = 800.
    const float left = float(m_position[deck] / kEntrySeconds / z) - float(width()) * 0.5f;
    const AUDIOLoop& loop = m_loop[deck];
    const bool looping = loop.length > 0.0;
    const int loopStart = toColumn(loop.start / kEntrySeconds / z - double(left));
    const int loopEnd = loopStart + toColumn(loop.length / kEntrySeconds / z);
    // A channel of 100000 or more wraps the colour index instead of leaving columns past the
    // colour data without colour.
    const bool lineInput = m_channel >= 100000;
    const unsigned int* colours = m_colours[deck];
    const int colourCount = m_colourCount[deck];

    for (int x = 0; x < columns; ++x) {
        // Adding 0.5 rounds the column centre to the nearest track column.
        const int t = toColumn(float(x) + left + 0.5f);
        const int h = int(get_zoomed_peak(deck, t) * float(rows));
        // An empty column keeps one coloured bottom row.
        int top = h > 0 ? rows - h : rows - 1;
        int d = toColumn(double(t) * z);
        if (lineInput && colourCount > 0 && d >= colourCount)
            d %= colourCount;
        std::uint32_t word = d >= 0 && d < colourCount ? colours[d] : 0u;
        if (spacing > 0.0) {
            // Finds the nearest beat by the average spacing, then counts the column as a beat only
            // if that beat's own time also rounds to t. Example: with firstBeat 10 and spacing 50,
            // t = 110 gives n = 2.
            const double n = std::floor((double(t) - firstBeat) / spacing + 0.5);
            if (n >= 0.0 && n < double(beatCount) &&
                std::floor(grid.beats[int(n)].time / secondsPerColumn + 0.5) == double(t)) {
                // Rows 0 and 1 keep the upper word; the beat word fills the rest of the column.
                top = 2;
                word = kBeatWord;
            }
        }
        // A beat's two top rows need a work image of two rows at least.
        top = std::clamp(top, 0, rows);
        const std::size_t c = std::size_t(x);
        m_columnTop[c] = top;
        // Both loop bounds are excluded here.
        if (looping && loopStart < x && x < loopEnd) {
            m_columnUpper[c] = kLoopWord;
            m_columnLower[c] = loopWord(word);
        } else {
            m_columnUpper[c] = 0;
            m_columnLower[c] = word;
        }
    }
}

// Above each column's top it writes the upper word, and from the top down it writes the lower
// word.
void rhythm_view::writeWorkImage()
{
    const int columns = m_workImage.width();
    for (int y = 0; y < m_workImage.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(m_workImage.scanLine(y));
        for (int x = 0; x < columns; ++x) {
            const std::size_t c = std::size_t(x);
            line[x] = y < m_columnTop[c] ? m_columnUpper[c] : m_columnLower[c];
        }
    }
}

// Cue x positions use the same column mapping as the waveform, so a marker sits over its own
// column; cues outside the view or at NaN positions are skipped.
void rhythm_view::drawCueMarkers(bool labelBox)
{
    const int viewWidth = width();
    const QColor boxColour(64, 64, 64, 200);
    for (int deck = 0; deck < 2; ++deck) {
        if (m_cues[deck].isEmpty())
            continue;
        m_painter.setFont(m_labelFont[deck]);
        if (labelBox)
            m_painter.setBrush(boxColour);
        const int ascent = m_painter.fontMetrics().ascent();
        const double z = columnsPerEntry(deck);
        const float left = float(viewWidth) * -0.5f + float(m_position[deck] / kEntrySeconds / z);
        const QImage& picture = m_cuePicture[deck];
        const int half = picture.width() / 2;
        for (const AudioCue& cue : std::as_const(m_cues[deck])) {
            const float x = float(cue.seconds / kEntrySeconds / z) - left;
            if (!(x >= 0.0f && x < float(viewWidth)))
                continue;
            if (labelBox) {
                // The box starts one pixel right of the cue picture and is one pixel taller than
                // the font's ascent.
                m_painter.setPen(boxColour);
                m_painter.drawRoundedRect(QRectF(int(x + 1.0f + float(half)), 0, kLabelBoxWidth, ascent + 1),
                                          kLabelBoxRadius, kLabelBoxRadius, Qt::AbsoluteSize);
            }
            m_painter.setPen(m_labelColour[deck]);
            // Without a cue picture, a full-height line marks the cue and its label is drawn at
            // baseline 10.
            if (picture.isNull()) {
                m_painter.drawLine(int(x), 0, int(x), height());
                m_painter.drawText(int(x + 2.0f), 10, cue.name);
            } else {
                // The picture is centred on the cue.
                m_painter.drawImage(QPoint(int(x - float(half)), 0), picture);
                m_painter.drawText(int(x + 2.0f + float(half)), ascent, cue.name);
            }
        }
    }
}

void rhythm_view::drawIndicator()
{
    // It is drawn once, for the first deck in drawing order whose number (deck + 1), or that
    // number times 100000, equals the channel, provided that deck has peaks.
    if (m_channel <= 0)
        return;
    for (const int deck : std::as_const(m_drawingOrder)) {
        if ((m_channel == deck + 1 || m_channel == (deck + 1) * 100000) && m_peaks[deck] != nullptr) {
            if (!m_indicator.isNull())
                m_painter.drawImage(QPointF(width() * 0.5 - m_indicator.width() * 0.5, 1.0), m_indicator);
            return;
        }
    }
}

// ---------------------------------------------------------------- plain painting

void rhythm_view::paintOld()
{
    m_painter.begin(this);
    // With no background, this painting leaves the area unfilled.
    if (!m_scaledBackground.isNull())
        m_painter.drawPixmap(rect(), m_scaledBackground);
    std::vector<int>* overlap = nullptr;
    // The overlap buffer, one top per column and zeroed, is used only when both decks have peaks.
    if (m_peaks[0] != nullptr && m_peaks[1] != nullptr) {
        m_overlap.assign(std::size_t(std::clamp(width(), 0, kMaxPictureSide)), 0);
        overlap = &m_overlap;
    }
    const int lastDeck = m_drawingOrder.isEmpty() ? 0 : m_drawingOrder.back();
    for (const int deck : std::as_const(m_drawingOrder)) {
        // A channel of 1 or more restricts the painting to that deck.
        if ((m_channel >= 1 && m_channel != deck + 1) || m_peaks[deck] == nullptr)
            continue;
        // The active set is also used when there is no inactive picture for deck 0.
        const bool active = m_activeDeck == deck + 1 || m_prepared[InactiveSet][0].isNull();
        drawOldDeck(deck, m_prepared[active ? ActiveSet : InactiveSet][deck], overlap, deck == lastDeck);
    }
    // The overlap reads the loop columns left by the last drawOldDeck call, so it must follow the
    // deck loop.
    if (overlap != nullptr)
        drawOverlap(lastDeck);
    drawCueMarkers(false);
    songEndAlert();
    m_painter.end();
}

void rhythm_view::drawOldDeck(int deck, const QImage& picture, std::vector<int>* overlap, bool last)
{
    if (picture.isNull() || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    copyPicture(m_oldWork, picture);
    const int columns = m_oldWork.width();
    const int rows = m_oldWork.height();
    const double z = columnsPerEntry(deck);
    const float left = float(m_position[deck] / kEntrySeconds / z) - float(width()) * 0.5f;
    const AUDIOLoop& loop = m_loop[deck];
    // Kept in members because drawOverlap reuses them.
    m_loopStart = toColumn(loop.start / kEntrySeconds / z - double(left));
    m_loopEnd = m_loopStart + toColumn(loop.length / kEntrySeconds / z);
    const bool looping = loop.length > 0.0;
    m_columnTop.resize(std::size_t(columns));
    m_columnLower.resize(std::size_t(columns));
    const int buffered = overlap != nullptr ? std::min(columns, int(overlap->size())) : 0;
    for (int x = 0; x < columns; ++x) {
        const int h = std::max(int(get_zoomed_peak(deck, toColumn(float(x) + left + 0.5f)) * float(rows)), 0);
        const int top = rows - h;
        if (x < buffered) {
            int& stored = (*overlap)[std::size_t(x)];
            // The last deck keeps the larger top, the rows both decks cover. Example: tops of 30
            // and then 50 store 50.
            stored = last ? std::max(stored, top) : top;
        }
        m_columnTop[std::size_t(x)] = top;
        // Columns outside the loop, with a non-zero height, are flagged for darkening; both loop
        // bounds count as inside.
        m_columnLower[std::size_t(x)] = looping && (x < m_loopStart || x > m_loopEnd) && h > 0 ? 1u : 0u;
    }
    clearAndDarken(m_oldWork, m_columnTop, m_columnLower);
    m_painter.drawImage(rect(), m_oldWork);
}

void rhythm_view::drawOverlap(int deck)
{
    // Falls back to the unscaled source picture when no prepared overlap picture exists.
    const QImage& picture =
        m_prepared[OverlapSet][deck].isNull() ? m_sources[OverlapSet][deck] : m_prepared[OverlapSet][deck];
    if (picture.isNull())
        return;
    copyPicture(m_overlapWork, picture);
    const int columns = std::min(m_overlapWork.width(), int(m_overlap.size()));
    const bool looping = m_loop[deck].length > 0.0;
    m_columnTop.resize(std::size_t(columns));
    m_columnLower.resize(std::size_t(columns));
    for (int x = 0; x < columns; ++x) {
        m_columnTop[std::size_t(x)] = m_overlap[std::size_t(x)];
        // Unlike the deck pass, columns here are flagged regardless of height.
        m_columnLower[std::size_t(x)] = looping && (x < m_loopStart || x > m_loopEnd) ? 1u : 0u;
    }
    clearAndDarken(m_overlapWork, m_columnTop, m_columnLower);
    m_painter.drawImage(rect(), m_overlapWork);
}

}  // namespace dj::view
