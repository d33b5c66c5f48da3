// How a text zone turns its template into the text it shows.
#include "app/base/app_settings.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/engine_controller.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTime>

#include <algorithm>
#include <cmath>

namespace dj::view {

namespace {

// The placeholder text is the `text` of the table row at index `id`.
QLatin1String placeholder(TFStringId id) { return QLatin1String(TFStringIds[id].text); }

// Replaces each occurrence of `from` found from `start` on and searches on
// after the inserted text, so a value holding the placeholder ends the loop.
// `valueOf` gets the digits written after the placeholder.
template <typename F>
void replaceWithDigits(QString& text, QLatin1String from, Qt::CaseSensitivity cs, F valueOf)
{
    qsizetype at = 0;
    while ((at = text.indexOf(from, at, cs)) >= 0) {
        qsizetype end = at + from.size();
        // Example: a placeholder followed by "12x" passes "12" to `valueOf`; the placeholder and
        // the "12" are replaced, while "x" stays.
        while (end < text.size() && text.at(end) >= QLatin1Char('0') && text.at(end) <= QLatin1Char('9'))
            ++end;
        const QString value = valueOf(text.mid(at + from.size(), end - at - from.size()));
        text.replace(at, end - at, value);
        at += value.size();
    }
}

QString percentText(double ratio)
{
    // Example: ratio 1.05 gives "+5.0%", 1.0 gives "0.0%", 0.97 gives "-3.0%"; the sign test reads
    // the rounded text, so a value rounding to zero gets no plus sign.
    const QString p = QString::number((ratio - 1.0) * 100.0, 'f', 1);
    return (p.toDouble() > 0.0 ? QStringLiteral("+") : QString()) + p + QLatin1Char('%');
}

}  // namespace

QString textzone_view::get_formated_time(long long ms)
{
    // The magnitude is taken in unsigned arithmetic, so even the most negative value negates
    // without overflow.
    const unsigned long long a = ms < 0 ? 0ULL - static_cast<unsigned long long>(ms) : ms;
    const unsigned long long hours = a / 3600000ULL;
    // 100 hours or more gives dashes; below that, 3723456 ms gives " 1:02:03" and -61000 gives
    // "-0:01:01".
    if (hours >= 100)
        return QStringLiteral("--:--:--");
    return QStringLiteral("%1%2:%3:%4")
        .arg(ms < 0 ? QLatin1Char('-') : QLatin1Char(' '))
        .arg(hours)
        .arg((a / 1000 % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(a / 1000 % 60, 2, 10, QLatin1Char('0'));
}

QString textzone_view::secondsText(double seconds)
{
    const double ms = seconds * 1000.0;
    // Beyond 100 hours (or not a number) the text is the same.
    if (!std::isfinite(ms) || std::fabs(ms) >= 360000000.0)
        return QStringLiteral("--:--:--");
    return get_formated_time(static_cast<long long>(ms));
}

bool textzone_view::anyOf(std::initializer_list<TFStringId> ids) const
{
    return std::any_of(ids.begin(), ids.end(), [this](TFStringId id) { return holds(id); });
}

// Recomputes which placeholders the current line holds, matched case-insensitively, and wires the
// engine's position signal only for lines that show spent or left time.
void textzone_view::resetBools()
{
    m_flags.reset();
    m_expanded = false;
    const QString text = m_lines.isEmpty() ? QString() : m_lines.at(m_current).text;
    for (const TFStringRow& row : TFStringIds)
        m_flags.set(row.id, text.contains(QLatin1String(row.text), Qt::CaseInsensitive));
    auto* engine = audio::BassControl::instance();
    // Disconnecting first keeps repeated calls from stacking duplicate connections.
    disconnect(engine, &audio::BassControl::send_audio_position_changed, this,
               &textzone_view::received_audio_position_changed);
    if (anyOf({TF_Pspent, TF_Pleft}))
        connect(engine, &audio::BassControl::send_audio_position_changed, this,
                &textzone_view::received_audio_position_changed);
}

double textzone_view::deckPosition() const
{
    // Only channels 1 and 2 have positions; every other channel reads 0.
    return (m_channel == 1 || m_channel == 2) ? m_positions[m_channel - 1] : 0.0;
}

bool textzone_view::rateLimited()
{
    // Templates with fast-changing placeholders, or a BPM being edited, are never rate-limited.
    if (m_bpmEdit || anyOf({TF_Pspent, TF_Pleft, TF_bpm, TF_Pbpm, TF_pitch, TF_pitchrange, TF_key, TF_pkey,
                            TF_peffect1_param1, TF_title, TF_author, TF_Ptime, TF_loop_run}))
        return false;
    // After an expansion, a call within 299 of now()'s units returns the cached text and schedules
    // a refresh one second later.
    if (m_expanded && now() - m_rateLimitStart <= 299) {
        m_updateTimer.start(1000);
        return true;
    }
    m_rateLimitStart = now();
    return false;
}

void textzone_view::replace_cue(QString& text, TFStringId id)
{
    // Relative ids need a deck position, so on a channel other than 1 or 2 they give "not set".
    const bool relative = id == TF_tocue || id == TF_Ptocue || id == TF_fromcue || id == TF_Pfromcue;
    replaceWithDigits(text, placeholder(id), Qt::CaseInsensitive, [&](const QString& digits) {
        bool ok = false;
        const uint n = digits.toUInt(&ok);
        const AudioCue* cue = nullptr;
        // Digits that do not parse or give 0 never match; with duplicate cue numbers the last one
        // wins.
        for (const AudioCue& c : m_cues)
            if (ok && n != 0 && c.number == int(n))
                cue = &c;
        if (!cue || (relative && m_channel != 1 && m_channel != 2))
            return QStringLiteral("not set");
        const double pos = deckPosition();
        switch (id) {
        case TF_namecue: return QStringLiteral("Cue ") + QString::number(n);
        case TF_cue: return secondsText(cue->seconds);
        // The P forms divide by m_ratio: a cue at 60 s with ratio 1.2 shows " 0:00:50"; a ratio of
        // 0 gives an infinite value and so dashes.
        case TF_Pcue: return secondsText(cue->seconds / m_ratio);
        case TF_tocue: return secondsText(cue->seconds - pos);
        case TF_Ptocue: return secondsText((cue->seconds - pos) / m_ratio);
        case TF_fromcue: return secondsText(pos - cue->seconds);
        case TF_Pfromcue: return secondsText((pos - cue->seconds) / m_ratio);
        // Any other id passed in is replaced by "not implemented".
        default: return QStringLiteral("not implemented");
        }
    });
}

void textzone_view::expandTimes(QString& text)
{
    const double length = m_mediaInfo.length;
    if (holds(TF_Ptime)) {
        if (length < 0)
            text.replace(placeholder(TF_Ptime), QString());
        else
            text.replace(placeholder(TF_Ptime), secondsText(length / m_ratio), Qt::CaseInsensitive);
    }
    const QString na = QStringLiteral("not implemented");
    if (holds(TF_Btime))
        text.replace(placeholder(TF_Btime), na, Qt::CaseInsensitive);
    if (holds(TF_time))
        text.replace(placeholder(TF_time), secondsText(length), Qt::CaseInsensitive);
    // Spent and left times are filled only on decks 1 and 2, and only when TF_Pspent or TF_Pleft
    // is present, the same test that connects the position signal in resetBools.
    if (!anyOf({TF_Pspent, TF_Pleft}) || (m_channel != 1 && m_channel != 2))
        return;
    // A negative position counts as 0.
    const double pos = std::max(0.0, deckPosition());
    const std::pair<TFStringId, QString> rows[] = {
        {TF_Pspent, secondsText(m_ratio == 0.0 ? pos : pos / m_ratio)},
        {TF_Bspent, na},
        {TF_spent, secondsText(pos)},
        {TF_Pleft, secondsText((length - pos) / m_ratio)},
        {TF_Bleft, na},
        {TF_left, secondsText(length - pos)},
    };
    for (const auto& [id, value] : rows)
        if (holds(id))
            text.replace(placeholder(id), value, Qt::CaseInsensitive);
}

void textzone_view::expandBpm(QString& text)
{
    if (!anyOf({TF_bpm, TF_Pbpm}))
        return;
    const double bpm = m_bpmResults.bpm;
    // An unknown BPM shows "-" in both places.
    if (bpm <= 0.0) {
        text.replace(placeholder(TF_bpm), QStringLiteral("-"), Qt::CaseInsensitive);
        text.replace(placeholder(TF_Pbpm), QStringLiteral("-"), Qt::CaseInsensitive);
        return;
    }
    text.replace(placeholder(TF_bpm), QString::number(bpm, 'f', 2), Qt::CaseInsensitive);
    if (!holds(TF_Pbpm))
        return;
    const double played = bpm * m_ratio;
    const QString marker = QStringLiteral("___");
    // The marker written after the played-BPM placeholder suppresses the offscreen percentage
    // line; it is removed from the text either way.
    const bool marked = text.contains(QString(placeholder(TF_Pbpm)) + marker);
    if (marked)
        text.remove(marker);
    QString value = QStringLiteral("--.--");
    // The played BPM is shown only for the track the BPM result belongs to, or while the BPM is
    // being edited; otherwise "--.--".
    if ((m_trackLoaded && !m_loadedPath.isEmpty() && m_loadedPath == m_bpmResults.path) || m_bpmEdit) {
        const float a = float(2.0 * played);
        const float b = float(played * (1.0 + m_pitchBend));
        float shown = 0.0f;
        // Of twice the played BPM and the pitch-bent value, the one nearer zero is shown, or 0
        // when their signs differ: played 120 with bend 0.02 gives 240 and 122.4, so "122.40".
        if ((a >= 0.0f) == (b >= 0.0f))
            shown = a >= 0.0f ? std::min(a, b) : std::max(a, b);
        value = QString::number(shown, 'f', 2);
    }
    text.replace(placeholder(TF_Pbpm), value, Qt::CaseInsensitive);
    // Offscreen zones add the pitch percentage on a line of its own.
    if (m_offscreen && !marked)
        text += QLatin1Char('\n') + percentText(m_ratio);
}

void textzone_view::expandSamples(QString& text)
{
    const QVector<AUDIOSample>& list = m_samples.samples;
    if (!anyOf({TF_sample, TF_mainsample}) || list.isEmpty()) {
        // Without samples, the main-sample placeholder is removed.
        text.replace(placeholder(TF_mainsample), QString(), Qt::CaseInsensitive);
        return;
    }
    const int selected = m_samples.selected;
    const bool deck = m_channel == 1 || m_channel == 2;
    text.replace(placeholder(TF_mainsample),
                 deck && selected >= 1 && selected <= list.size() ? list.at(selected - 1).name : QString(),
                 Qt::CaseInsensitive);
    const qsizetype at = text.indexOf(placeholder(TF_sample));
    if (at < 0)
        return;
    // Up to two digits after the first sample placeholder are read; only 1 to 4 with that many
    // samples loaded is replaced, so "12" changes nothing.
    QString digits = text.mid(at + placeholder(TF_sample).size(), 1);
    const QString next = text.mid(at + placeholder(TF_sample).size() + 1, 1);
    if (!next.isEmpty() && next.at(0).isDigit())
        digits += next;
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (ok && n >= 1 && n <= 4 && list.size() >= n)
        text.replace(QString(placeholder(TF_sample)) + QString::number(n), list.at(n - 1).name);
}

QString textzone_view::effectName(int slot) const
{
    // Slots are 1-based into `order`, which maps each slot to an index in `effects`; any gap gives
    // a single space.
    if (slot < 1 || m_effects.effects.isEmpty() || slot > m_effects.order.size())
        return QStringLiteral(" ");
    const int index = m_effects.order.at(slot - 1);
    if (index < 0 || index >= m_effects.effects.size())
        return QStringLiteral(" ");
    return m_effects.effects.at(index).name;
}

void textzone_view::expandEffects(QString& text)
{
    replaceWithDigits(text, placeholder(TF_effect), Qt::CaseInsensitive, [this](const QString& digits) {
        // A bare placeholder gives "No effect"; digits above 1000 or that do not parse become slot
        // 0 and so a single space.
        if (digits.isEmpty())
            return QStringLiteral("No effect");
        bool ok = false;
        const uint n = digits.toUInt(&ok);
        return effectName(ok && n <= 1000 ? int(n) : 0);
    });
}

QString textzone_view::parse_text(QString text)
{
    // While rate-limited the last expanded text is returned unchanged.
    if (rateLimited())
        return m_lastText;
    m_expanded = true;
    const auto ci = Qt::CaseInsensitive;
    // Only placeholders flagged by resetBools are replaced.
    const auto put = [&](TFStringId id, const QString& value) {
        if (holds(id))
            text.replace(placeholder(id), value, ci);
    };
    put(TF_loop_run, m_runningLoopMode ? QStringLiteral("RUN") : QStringLiteral("LOOP"));
    put(TF_alert, m_alertText);
    // A missing title is filled from the file's base name and kept in m_mediaInfo.
    if (m_mediaInfo.title.isEmpty())
        m_mediaInfo.title = QFileInfo(m_mediaInfo.fileName).baseName();
    put(TF_title, m_mediaInfo.title);
    put(TF_author, m_mediaInfo.artist);
    put(TF_album, m_mediaInfo.album);
    // Clock placeholders schedule a refresh each second.
    if (anyOf({TF_fullhour, TF_hour}))
        m_updateTimer.start(1000);
    text.replace(placeholder(TF_fullhour), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), ci);
    text.replace(placeholder(TF_hour), QTime::currentTime().toString(QStringLiteral("h:mmAP")), ci);

    // The counter placeholder is matched directly rather than through the flags; the stopwatch
    // restarts when it first appears on a line that asks for a reset, and keeps running across
    // calls while present.
    const QLatin1String counter("%counter");
    if (text.contains(counter, ci)) {
        if (!m_stopwatchRunning && !m_lines.isEmpty() && m_lines[m_current].reset_counter)
            m_stopwatchStart = now();
        m_stopwatchRunning = true;
        const QString elapsed =
            QTime(0, 0).addMSecs(int(now() - m_stopwatchStart)).toString(QStringLiteral("hh:mm:ss:zzz")).left(10);
        text.replace(counter, elapsed, ci);
    } else {
        m_stopwatchRunning = false;
    }

    // The pitch is filled only when the pitch range is present too; the range index is clamped to
    // 0..9.
    if (holds(TF_pitchrange)) {
        put(TF_pitchrange, QString::number(pitch_range[std::clamp(m_pitchRangeIndex, 0, 9)]));
        put(TF_pitch, QString::number(m_pitch, 'f', 2));
    }
    if (anyOf({TF_key, TF_pkey})) {
        const bool standard = global_settings.general.get().tonality_standard_notation;
        // A key outside the name tables shows " - ".
        const QString name = m_key >= 0 && m_key < KeyCount
                                 ? QString::fromLatin1(standard ? key_name[m_key] : open_key_name[m_key])
                                 : QStringLiteral(" - ");
        put(TF_key, name);
        put(TF_pkey, name);
    }
    put(TF_timesignature, m_timeSignature);
    expandTimes(text);
    for (int id = TF_namecue; id <= TF_Bfromcue; ++id)
        if (holds(TFStringId(id)))
            replace_cue(text, TFStringId(id));
    for (int id = TF_start; id <= TF_Pfromend; ++id)
        put(TFStringId(id), QStringLiteral("not implemented"));
    put(TF_totalinfo, m_totalInfo);
    expandBpm(text);
    if (holds(TF_pitch_percent))
        text.replace(placeholder(TF_pitch_percent), percentText(m_ratio));
    put(TF_level, QString::number(m_gain, 'f', 1));
    put(TF_comment, m_mediaInfo.comment);
    if (anyOf({TF_currenteffect, TF_maineffect})) {
        put(TF_currenteffect, m_currentEffectName);
        put(TF_maineffect, m_currentEffectName);
    }
    put(TF_arranger_sample, m_arrangerSample.isEmpty() ? QStringLiteral("not loaded") : m_arrangerSample);
    expandSamples(text);
    if (holds(TF_loop)) {
        QString loop = QStringLiteral("<->");
        // The name is used when 8 x length is a power of two with exponent below 10: a length of 4
        // gives log2(32) = 5 and so entry 5; other lengths show "<->".
        if (m_loopLength > 0.125f) {
            const float e = std::log2(8.0f * m_loopLength);
            if (e == std::floor(e) && e < 10.0f)
                loop = QString::fromLatin1(UILoopLengths[int(e)].name);
        }
        put(TF_loop, loop);
    }
    if (holds(TF_effect))
        expandEffects(text);
    if (holds(TF_cpu))
        text.replace(placeholder(TF_cpu), QString::number(int(m_cpuLoad * 100.0f)) + QLatin1Char('%'));
    for (int n = 0; n < 3; ++n)
        if (holds(TFStringId(TF_peffect1_param1 + n)))
            text.replace(placeholder(TFStringId(TF_peffect1_param1 + n)), QString::number(m_effectParams[n], 'f', 0));
    // Capitals apply to the whole expanded text, values included.
    if (m_capitals)
        text = text.toUpper();
    // Kept for the calls that rateLimited turns away.
    m_lastText = text;
    return text;
}

}  // namespace dj::view
