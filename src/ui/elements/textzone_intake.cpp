// What a text zone takes from the engine's reports and how it turns its
// template into the text it shows.
#include "ui/elements/textzone_view.h"

#include "app/base/universal_separators.h"

#include <QtCore/QTime>
#include <QtWidgets/QLineEdit>

namespace dj::view {

namespace {

template <typename T>
T payload(const QVariant& value)
{
    return value.canConvert<T>() ? value.value<T>() : T();
}

}  // namespace

QString textzone_view::parse_text(QString text)
{
    const QLatin1String counter("%counter");
    if (text.contains(counter, Qt::CaseInsensitive)) {
        if (!m_stopwatchRunning && !m_lines.isEmpty() && m_lines[m_current].reset_counter)
            m_stopwatchStart = now();
        m_stopwatchRunning = true;
        const QString elapsed =
            QTime(0, 0).addMSecs(int(now() - m_stopwatchStart)).toString(QStringLiteral("hh:mm:ss:zzz")).left(10);
        text.replace(counter, elapsed, Qt::CaseInsensitive);
    } else {
        m_stopwatchRunning = false;
    }
    if (m_capitals)
        text = text.toUpper();
    m_lastText = text;
    return text;
}

// The placeholder flags come with the templates; nothing to derive yet.
void textzone_view::resetBools() {}

void textzone_view::takeTrackReset(bool loaded, const QVariant& value)
{
    m_trackLoaded = loaded;
    m_loadedPath = loaded ? toUniversalSeparators(value.toString()) : QString();
    if (m_bpmEdit && m_lineEdit && !m_lines.isEmpty())
        m_lineEdit->setText(parse_text(m_lines[m_current].text));
}

void textzone_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    const bool ownChannel = channel == m_channel;
    if (property == AUDIO_samples && (ownChannel || m_channel / 1000 == channel)) {
        m_samples = payload<AUDIOSamples>(value);
        m_changed = true;
        update();
        return;
    }
    if (!ownChannel)
        return;
    const bool bpmField = m_bpmEdit && m_lineEdit;
    switch (property) {
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded: takeTrackReset(property == AUDIO_track_loaded, value); break;
    case AUDIO_media_info:
        m_mediaInfo = payload<AudioMediaInfo>(value);
        if (bpmField && !m_lines.isEmpty()) {
            m_lineEdit->setText(parse_text(m_lines[m_current].text));
            m_changed = true;
            repaint();
        }
        break;
    case AUDIO_bpm_results:
        m_bpmResults = payload<AUDIOBPMResults>(value);
        m_bpmResults.path = toUniversalSeparators(m_bpmResults.path);
        if (bpmField)
            m_lineEdit->setText(QString::number(m_bpmResults.bpm, 'f', 2));
        break;
    case AUDIO_bpm_tap_listen:
        if (!bpmField || !templateHasBpm())
            break;
        m_tapMode = value.toBool();
        if (m_tapMode) {
            setFieldColours(Qt::transparent, Qt::gray);
        } else {
            m_lineEdit->setText(QString::number(m_bpmResults.bpm, 'f', 2));
            setFieldColours(Qt::transparent, Qt::white);
        }
        break;
    case AUDIO_bpm_tap:
        if (!bpmField || !templateHasBpm() || !m_tapMode)
            break;
        if (value.toDouble() != 0.0)
            m_lineEdit->setText(QString::number(value.toDouble(), 'f', 2));
        if (!m_tapTimer) {
            m_tapTimer = new QTimer(this);
            m_tapTimer->setInterval(100);
            m_tapTimer->setSingleShot(true);
            connect(m_tapTimer, &QTimer::timeout, this, &textzone_view::editTimerTimeout);
        }
        m_tapTimer->start();
        setFieldColours(QColor(QStringLiteral("#1EEAEC")), Qt::gray);
        m_changed = true;
        break;
    default: break;
    }
}

// Positions, meters and actions feed placeholders, which come later.
void textzone_view::received_audio_position_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    Q_UNUSED(value);
}

void textzone_view::received_audio_visual_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    Q_UNUSED(value);
}

void textzone_view::received_ui_action(UIActionEnum action, int channel, control_value value)
{
    Q_UNUSED(action);
    Q_UNUSED(channel);
    Q_UNUSED(value);
}

}  // namespace dj::view
