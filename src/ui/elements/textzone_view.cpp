/*
 * A skin widget draws one chosen template line, expanded by parse_text from the engine's reports,
 * either into an offscreen image that is scaled onto itself or straight onto itself. It can scroll
 * a line horizontally and fits its font to its height. The constructor reads a semicolon-separated
 * descriptor, sizes the widget, builds a BPM or name field when the descriptor asks for one,
 * connects to an enclosing resizable window when there is one, and sets up its timers. Each change
 * sets m_changed and asks for a paint. All zones share one application-owned scroll timer, and a
 * zone is connected to it only while a row overflows.
 */
#include "ui/elements/textzone_view.h"

#include "app/base/common_helpers.h"
#include "audio/engine/engine_controller.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QEnterEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace dj::view {

namespace {

constexpr int kVisualSourceCpu = 6;
constexpr int kVisualSourceNone = 22;

textzone_view::Clock& clockSlot()
{
    // A function-local static: the clock set by setClock is shared by every zone and is built on
    // first use.
    static textzone_view::Clock clock;
    return clock;
}

qint64 monotonicMs()
{
    // The elapsed timer starts on the first call, so without a custom clock the times are
    // milliseconds since the first such call.
    static QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

// A non-zero integer; `fallback` when the text is no number.
bool flagField(const QStringList& fields, int index, bool fallback = false)
{
    // "1" gives true, "0" gives false, and an empty or non-numeric field gives the fallback.
    bool ok = false;
    const int value = fields.value(index).toInt(&ok, 10);
    return ok ? value != 0 : fallback;
}

int alignField(const QString& text)
{
    for (const UINamedRow& row : UITextAligns) {
        if (text == QLatin1String(row.name))
            return row.id;
    }
    // An unknown name, including an empty field, gives 2, which alignmentFlags maps to horizontal
    // centring.
    return 2;
}

int alignmentFlags(int align)
{
    switch (align) {
    case 0: return Qt::AlignLeft | Qt::TextExpandTabs;
    case 1: return Qt::AlignRight | Qt::TextExpandTabs;
    case 2: return Qt::AlignHCenter | Qt::TextExpandTabs;
    // Any other value adds no horizontal alignment flag, only tab expansion.
    default: return Qt::TextExpandTabs;
    }
}

}  // namespace

QPointer<QTimer> textzone_view::_scroll_timer;

// Replacing the clock affects every zone at once, and an empty Clock falls back to the monotonic
// timer.
void textzone_view::setClock(Clock clock) { clockSlot() = std::move(clock); }

qint64 textzone_view::now()
{
    const Clock& clock = clockSlot();
    return clock ? clock() : monotonicMs();
}

int textzone_view::scrollOffset(int counter, int overflow)
{
    if (overflow <= 0)
        return 0;
    // The counter runs a triangle wave with a pause at each end. For an overflow of 10 the period
    // is 34: p 0–3 gives 0, p 4–13 rises from 1 to 10, p 13–21 holds 10, p 22–30 falls from 9 to
    // 1, and p 31–33 gives 0.
    const int period = 2 * overflow + 14;
    const int p = counter % period;
    const int t = p <= overflow + 7 ? p : period - p;
    return std::clamp(t - 3, 0, overflow);
}

int textzone_view::lineHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    // Each row takes ascent plus descent plus one pixel; fittedFont compares the row count times
    // this height with the box height.
    return metrics.ascent() + metrics.descent() + 1;
}

QFont textzone_view::fittedFont(QFont font, int rows, int height)
{
    // Only point-sized fonts shrink, one point at a time and never below 1 point; pixel-sized
    // fonts report -1 and stay as they are. Three rows of 20 px in a 50 px box shrink until three
    // rows fit into 50 px.
    if (font.pointSize() != -1) {
        while (rows * lineHeight(font) > height && font.pointSize() > 1)
            font.setPointSize(font.pointSize() - 1);
    }
    return font;
}

namespace {

// The lines a font is fitted for: every line of a caption of several lines
// (no placeholder, so its lines are known before it is drawn), else one.
int fittedRows(const QString& text)
{
    // "A\nB" gives 2 rows, while "%title\nB" gives 1.
    return text.contains(QLatin1Char('%')) ? 1 : int(text.count(QLatin1Char('\n'))) + 1;
}

}  // namespace

textzone_view::textzone_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    initShowTextTimer();
    // readDescriptor must come first, because it sets m_designSize, m_visualSource and the edit
    // flags that every later step reads. fitFont runs before a field is built, so the field takes
    // the fitted font.
    readDescriptor(descriptor);
    setFixedSize(m_designSize);

    if (m_visualSource == kVisualSourceCpu) {
        connect(audio::BassControl::instance(), &audio::BassControl::send_audio_visuals_changed, this,
                &textzone_view::received_audio_visual_changed);
    }
    startClocksAndTimers();
    fitFont();
    if (m_bpmEdit)
        buildBpmField();
    else if (m_nameEdit)
        buildNameField();
    init_tooltip();
    makeImage();
    // Without a GUIView ancestor of that name the zone neither receives reports nor sends actions.
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
    initRecordingTimer();
    initAlert();
}

void textzone_view::initShowTextTimer()
{
    m_showTextTimer.setInterval(1000);
    m_showTextTimer.setSingleShot(true);
    connect(&m_showTextTimer, &QTimer::timeout, this, &textzone_view::show_text_timer_timeout);
}

// The shared scroll timer, the update timer, the stopwatch and rate-limit
// clocks, the placeholder flags and the alert timers.
void textzone_view::startClocksAndTimers()
{
    startSharedScrollTimer();
    m_updateTimer.setInterval(1000);
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &textzone_view::update_time_timedout);
    m_stopwatchStart = now();
    m_rateLimitStart = m_stopwatchStart;
    resetBools();

    m_alertTimer.setInterval(10000);
    m_alertTimer.setSingleShot(true);
    connect(&m_alertTimer, &QTimer::timeout, this, &textzone_view::alert_time_timedout);
    m_blinkTimer.setInterval(700);
    connect(&m_blinkTimer, &QTimer::timeout, this, &textzone_view::blink_alert_time_timedout);
}

// The rendered image of the design size; none above the picture bounds.
void textzone_view::makeImage()
{
    // A size refused by pictureSizeAllowed leaves a null image, and update_transparent_text then
    // draws nothing offscreen.
    m_image = pictureSizeAllowed(m_designSize) ? QImage(m_designSize, QImage::Format_ARGB32_Premultiplied) : QImage();
    m_changed = true;
    m_tapMode = false;
}

void textzone_view::initRecordingTimer()
{
    m_recordingTimer.setInterval(1000);
    connect(&m_recordingTimer, &QTimer::timeout, this, &textzone_view::repaintAndIncrementRecordingTimer);
}

textzone_view::~textzone_view() = default;

void textzone_view::readDescriptor(const QString& descriptor)
{
    // The fields by index are: 0 BPM edit, 1 channel name, 2 capitals, 3 template, 4 colour, 5
    // font, 6 scroll, 7 counter reset, 8 alignment, 9 and 10 width and height, 11 show briefly, 12
    // name edit. A missing field reads as empty.
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    m_showBriefly = flagField(fields, 11);
    // A briefly shown zone starts hidden and appears only after set_show_text is called.
    m_shown = !m_showBriefly;
    m_bpmEdit = flagField(fields, 0);
    m_nameEdit = flagField(fields, 12);
    m_channel = get_channel_id_by_name(fields.value(1));
    m_capitals = flagField(fields, 2);

    text_info line;
    line.text = fields.value(3);
    m_visualSource = line.text == QLatin1String("%cpu") ? kVisualSourceCpu : kVisualSourceNone;
    line.color = QColor::fromString(fields.value(4));
    if (!fields.value(5).isEmpty())
        line.font.fromString(fields.value(5));
    line.scroll = flagField(fields, 6, line.scroll);
    line.reset_counter = flagField(fields, 7, line.reset_counter);
    line.align = alignField(fields.value(8));

    bool widthOk = false;
    bool heightOk = false;
    const int width = fields.value(9).toInt(&widthOk, 10);
    const int height = fields.value(10).toInt(&heightOk, 10);
    // If either width or height is unreadable, the design size is zero in both directions.
    m_designSize = widthOk && heightOk ? QSize(width, height) : QSize(0, 0);
    // setLines drops a line with empty text, so a descriptor without a template leaves the zone
    // with no lines and nothing to draw.
    setLines({line});
}

void textzone_view::setLines(const QList<text_info>& lines)
{
    m_lines.clear();
    for (const text_info& line : lines) {
        if (!line.text.isEmpty())
            m_lines.append(line);
    }
    // The zone goes back to the first line and marks the image stale, so the next paint redraws
    // it.
    m_current = 0;
    m_changed = true;
    resetBools();
}

void textzone_view::fitFont()
{
    if (m_lines.isEmpty())
        return;
    text_info& line = m_lines[m_current];
    // Only the current line's font is fitted, and only to the design height.
    line.font = fittedFont(line.font, fittedRows(line.text), m_designSize.height());
}

void textzone_view::connectWindow(GUIView* window)
{
    connect(window, &GUIView::send_audio_property_changed, this, &textzone_view::received_audio_property_changed);
    connect(window, &GUIView::send_error, this, &textzone_view::received_error);
    connect(window, &GUIView::send_ui_action, this, &textzone_view::received_ui_action);
    connect(this, &textzone_view::do_action, window, &GUIView::receive_action);
    connect(this, &textzone_view::send_error, window, &GUIView::received_error);
}

void textzone_view::startSharedScrollTimer()
{
    // The shared timer is parented to the application, so it outlives each zone. The QPointer lets
    // a later constructor tell whether the timer still exists.
    if (!_scroll_timer)
        _scroll_timer = new QTimer(QCoreApplication::instance());
    if (!_scroll_timer->isActive()) {
        _scroll_timer->setSingleShot(false);
        _scroll_timer->start(kScrollIntervalMs);
    }
}

void textzone_view::setScrollConnected(bool connected)
{
    // The flag keeps connect and disconnect paired, so the shared timer never calls the same zone
    // twice per tick.
    if (connected == m_scrollConnected || !_scroll_timer)
        return;
    if (connected)
        connect(_scroll_timer, &QTimer::timeout, this, &textzone_view::scroll_timer_timedout);
    else
        disconnect(_scroll_timer, &QTimer::timeout, this, &textzone_view::scroll_timer_timedout);
    m_scrollConnected = connected;
}

void textzone_view::init_tooltip()
{
    struct Row {
        const char* first;
        const char* second;
        const char* text;
    };
    static const Row rows[] = {
        {"%title", nullptr, QT_TR_NOOP("Song Title\n")},     {"%author", nullptr, QT_TR_NOOP("Artist Name\n")},
        {"%album", nullptr, QT_TR_NOOP("Album Name\n")},     {"%Pleft", "%left", QT_TR_NOOP("Remaining Time\n")},
        {"%Pspent", "%spent", QT_TR_NOOP("Current Time\n")}, {"%Pbpm", "%bpm", QT_TR_NOOP("BPM for song\n")},
    };
    const QString text = m_lines.isEmpty() ? QString() : m_lines[m_current].text;
    QString tip;
    // Each row adds its tip when its placeholder, or its second form, appears anywhere in the
    // current template. The trailing newline of the last tip is then removed.
    for (const Row& row : rows) {
        // Placeholders match in any case ("%Title" is the title).
        if (text.contains(QLatin1String(row.first), Qt::CaseInsensitive) ||
            (row.second && text.contains(QLatin1String(row.second), Qt::CaseInsensitive)))
            tip += tr(row.text);
    }
    tip.chop(tip.endsWith(QLatin1Char('\n')) ? 1 : 0);
    setToolTip(tip);
}

void textzone_view::resize_received(float zoom_x, float zoom_y)
{
    setGeometry(zoomedGeometry(QRect(m_designPosition, m_designSize), zoom_x, zoom_y));
}

void textzone_view::update_transparent_text()
{
    // m_changed is cleared first, and m_lastOffsets is rebuilt with one offset per drawn row.
    m_changed = false;
    m_lastOffsets.clear();
    // With no lines, or no offscreen image to draw into, the zone stops scrolling and resets its
    // counter.
    if (m_lines.isEmpty() || (m_offscreen && m_image.isNull())) {
        setScrollConnected(false);
        m_scrollCounter = 0;
        return;
    }
    QPainter painter;
    if (m_offscreen) {
        m_image.fill(Qt::transparent);
        painter.begin(&m_image);
    } else {
        painter.begin(this);
    }
    const text_info& line = m_lines[m_current];
    const QSize box = m_offscreen ? m_designSize : size();
    // A zone made lower than its design height (a zoomed window) lowers its
    // font again, so that no line loses its foot.
    const QFont font = fittedFont(line.font, fittedRows(line.text), box.height());
    m_lastFont = font;
    painter.setPen(line.color);
    painter.setFont(font);
    const int flags = alignmentFlags(line.align);
    const QStringList rows = parse_text(line.text).split(QLatin1Char('\n'));
    const int height = lineHeight(font);
    const QFontMetrics metrics(font);
    // When the offscreen template shows the BPM, every row is right-aligned, and a last row after
    // the first is drawn 7 px higher in an 11-point Arial font.
    const bool bpmTwoRows = m_offscreen && templateHasBpm();
    bool scrolled = false;
    for (int i = 0; i < rows.size(); ++i) {
        const QString& row = rows.at(i);
        const int width = metrics.horizontalAdvance(row);
        const bool smallRow = bpmTwoRows && rows.size() > 1 && i == rows.size() - 1;
        const int rowFlags = bpmTwoRows ? (Qt::AlignRight | Qt::TextExpandTabs) : flags;
        const int top = i * height - (smallRow ? 7 : 0);
        int offset = 0;
        QRect rect(0, top, box.width(), box.height());
        // A row wider than the box is drawn at full width and shifted left by scrollOffset; a 150
        // px row in a 100 px box scrolls over 50 px.
        if (line.scroll && width > box.width()) {
            setScrollConnected(true);
            scrolled = true;
            offset = scrollOffset(m_scrollCounter, width - box.width());
            rect = QRect(-offset, top, width, box.height());
        }
        m_lastOffsets.append(offset);
        if (smallRow) {
            QFont small = line.font;
            small.setFamily(QStringLiteral("Arial"));
            small.setPointSize(11);
            small.setWeight(QFont::Normal);
            painter.setFont(small);
            painter.drawText(rect, rowFlags, row);
            painter.setFont(font);
        } else {
            painter.drawText(rect, rowFlags, row);
        }
    }
    painter.end();
    // Scrolling stops only when no row overflowed, so one long row keeps the whole zone on the
    // timer.
    if (!scrolled) {
        setScrollConnected(false);
        m_scrollCounter = 0;
    }
}

void textzone_view::paintEvent(QPaintEvent* event)
{
    // The BPM field draws itself, and a hidden briefly shown zone draws nothing; both get only the
    // base paint and the alert colouring.
    if (m_bpmEdit || (m_showBriefly && !m_shown)) {
        QWidget::paintEvent(event);
    } else if (m_offscreen) {
        // Offscreen, the image is redrawn only when marked changed, then scaled to the widget's
        // current size with smooth filtering. Otherwise the text is drawn directly on every paint.
        if (m_changed)
            update_transparent_text();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width(), height()), m_image);
    } else {
        update_transparent_text();
    }
    applyAlertColouring();
}

void textzone_view::resizeEvent(QResizeEvent* event) { Q_UNUSED(event); }

void textzone_view::scroll_timer_timedout()
{
    m_scrollCounter += kScrollStep;
    m_changed = true;
    update();
}

void textzone_view::update_time_timedout()
{
    m_changed = true;
    update();
}

void textzone_view::set_show_text()
{
    if (!m_showBriefly)
        return;
    // Each call restarts the one-second timer, so a stream of changes keeps the zone visible until
    // a second after the last one.
    m_showTextTimer.start();
    m_shown = true;
}

void textzone_view::show_text_timer_timeout()
{
    m_shown = false;
    update();
}

void textzone_view::mousePressEvent(QMouseEvent* event)
{
    if (m_bpmEdit && m_lineEdit && event->button() == Qt::LeftButton)
        m_lineEdit->selectAll();
    // A click restarts the stopwatch only on a counter-reset line whose stopwatch is running and
    // at least a second old. Any other click moves to the next line and wraps round.
    const bool restart = !m_lines.isEmpty() && m_lines[m_current].reset_counter && m_stopwatchRunning &&
                         now() - m_stopwatchStart >= 1000;
    if (restart) {
        m_stopwatchStart = now();
    } else if (!m_lines.isEmpty()) {
        m_current = (m_current + 1) % m_lines.size();
        resetBools();
    }
    m_changed = true;
    update();
    // With more than one line the click is accepted and does not reach the parent; a single-line
    // zone passes it on.
    if (m_lines.size() <= 1)
        QWidget::mousePressEvent(event);
    else
        event->accept();
}

void textzone_view::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::ArrowCursor);
    m_changed = true;
    update();
    QWidget::enterEvent(event);
}

// The alert state and the timers it drives come with the status alert zone.

}  // namespace dj::view

#include "moc_textzone_view.cpp"
