/*
 * Backs the general settings page. It reads each general key from the settings store into a
 * working record, shows that record in sliders and radio pairs, and on Ok writes the buttons and
 * sliders back, rereads the store and publishes the record to the global settings hub. Every read
 * starts from the default record, so the fields that are never stored (the EQ, EQ kill and limiter
 * switches) survive only because their slots write both records. A close stores nothing unless
 * apply_settings ran before it; otherwise it rereads the store and drops the edits. The waveform
 * theme keeps a pending choice and an applied one, and colours reach the peak scanner only on a
 * read that finds the stored name or on a store whose pending theme differs from the applied one.
 */
#include "settings/settings_general_ui.h"

#include "settings/radio_pair.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "dsp/analysis/peak_scanner.h"

#include "ui_settings_general_ui.h"

#include <QtCore/QLocale>
#include <QtGui/QPixmap>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace dj {

// Each row pairs a translation-file suffix with the name shown in the language box. A row's index
// is its box index, so fillLanguages and languageChanged both depend on this order.
const LangEntry LangList[14] = {
    {"ar", "Arabic"},     {"zh", "Chinese"}, {"nl", "Dutch"},   {"en", "English"},  {"fr", "French"},
    {"de", "German"},     {"el", "Greek"},   {"it", "Italian"}, {"ja", "Japanese"}, {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ru", "Russian"}, {"es", "Spanish"}, {"tr", "Turkish"},
};

namespace {

// The box row selected when no suffix in LangList occurs in the stored suffix or in the locale
// name.
constexpr int kUnmatchedLanguageRow = 2;
const QString kLanguageKey = QStringLiteral("lang-file-sufix");
const QString kThemeKey = QStringLiteral("waveform-color-theme");
const QString kHighPerformanceKey = QStringLiteral("high_performance");

settings_manager* generalStore() { return settings_manager::instance(); }

// Every value reaches the store as decimal text, which readScalar's toInt reads back; booleans go
// in as 1 or 0.
void storeValue(const QString& key, int value) { generalStore()->set_property(SETTINGS_general, key, QString::number(value)); }

}  // namespace

settings_general_ui::settings_general_ui(QWidget* parent)
    : settings_general_ui(get_application_directory(), QLocale::system().name(), parent)
{}

settings_general_ui::settings_general_ui(const QString& themeFolder, const QString& localeName, QWidget* parent)
    : settings_panel(SETTINGS_general, parent), ui(new Ui::settings_general_ui), m_themeFolder(themeFolder)
{
    ui->setupUi(this);
    // The EQ, EQ kill and limiter switches are never read from the store. They are set in both
    // records because open_settings copies m_default over m_current.
    for (cfg_general* record : {&m_current, &m_default}) {
        record->eq_kill_enabled = true;
        record->eq_enabled = true;
        record->limiter_enabled = true;
    }
    // The box is filled and its row set before the signal is connected, so the initial selection
    // neither stores a suffix nor opens the restart message.
    fillLanguages(localeName);
    connect(ui->comboBox, &QComboBox::currentIndexChanged, this, &settings_general_ui::languageChanged);

    // The range is 0 to 31 with position 15, the default. Setting the position before connecting
    // calls no slot.
    ui->Slider_max_file_size_decompression->setRange(0, 31);
    ui->Slider_max_file_size_decompression->setSliderPosition(15);
    connect(ui->Slider_max_file_size_decompression, &QSlider::valueChanged, this, &settings_general_ui::UpdateSlider);
    ui->slider_song_end_alert->setSliderPosition(30);
    connect(ui->slider_song_end_alert, &QSlider::valueChanged, this, &settings_general_ui::UpdateSliderSongEndAlert);
    connect(ui->slider_jog_pitch_bend_sensitivity, &QSlider::valueChanged, this,
            &settings_general_ui::UpdateSliderJogPitchBendSensitivity);
    connect(ui->slider_scratch_sensitivity, &QSlider::valueChanged, this,
            &settings_general_ui::UpdateSliderScratchSensitivity);
    connect(ui->slider_cue_sensitivity, &QSlider::valueChanged, this, &settings_general_ui::UpdateSliderCueSensitivity);

    // Defaults must exist before open_settings, which starts every read from m_default.
    setDefaultSettings();

    connect(ui->enable_smooth_animation, &QGroupBox::toggled, this, &settings_general_ui::ToggleSmoothAnim);
    connect(ui->targetFPSHorizontalSlider, &QSlider::valueChanged, this, &settings_general_ui::UpdateSliderTargetFPS);
    ui->fpsDisplay->setText(tr("%1 FPS").arg(ui->targetFPSHorizontalSlider->value()));

    // Connected only after the themes are added, so the first item becoming current during the
    // load does not set m_pendingTheme.
    load_waveform_color_themes();
    connect(ui->waveform_theme_combobox, &QComboBox::currentIndexChanged, this,
            &settings_general_ui::waveform_color_changed);

    // Reads the store, writing defaults for missing keys, and publishes at once so the hub's
    // general record is filled.
    open_settings();
    publish();

    // The first storing close writes every key without announcing it.
    m_announce = false;
    // With m_accepted set, close_settings takes its storing path: it writes every key, rereads and
    // publishes, and can still emit the high-performance notice. Only the general change signal is
    // held back.
    m_accepted = true;
    close_settings();
    m_announce = true;
    // close_settings has already cleared m_accepted. Both flags are restored so that later closes
    // store only after apply_settings and announce the change.
    m_accepted = false;

    // These rows are hidden once here, while hideFrames hides its frames again on every read.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             ui->_EQLabel, ui->_EQDisabledRadioButton, ui->_EQEnabledRadioButton, ui->_EQKillLabel,
             ui->_EQKillEnabledRadioButton, ui->_EQKillDisabledRadioButton, ui->_limiterLabel,
             ui->_limiterEnabledRadioButton, ui->_limiterDisabledRadioButton})
        hidden->hide();
    // WA_LayoutUsesWidgetRect makes the layout place these radio buttons by their widget rectangle
    // instead of the style's layout rectangle.
    for (QWidget* radio :
         std::initializer_list<QWidget*>{ui->radio_standard, ui->radio_clock, ui->radioAutoCueFirstBeatYes,
                                         ui->radioAutoCueFirstBeatNo, ui->radioAutoSeqSyncYes, ui->radioAutoSeqSyncNo,
                                         ui->_dododUvodEnabledRadioButton, ui->_dododUvodDisabledRadioButton})
        radio->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    ui->gridLayout->setVerticalSpacing(3);

    // Connected last, so the radio pair set during the constructor's reads and first store reaches
    // no HPEnabled.
    connect(ui->_HPYesRadioButton, &QRadioButton::toggled, this, &settings_general_ui::HPEnabled);
}

settings_general_ui::~settings_general_ui() { delete ui; }

// Resets only the stored fields and the two high-performance values. The EQ, EQ kill and limiter
// switches in m_default keep whatever their slots last set, so default_settings does not reset
// them.
void settings_general_ui::setDefaultSettings()
{
    m_default.max_file_size_decompression = 15;
    m_default.skin_resizing_fast = false;
    m_default.pitch_reset = true;
    m_default.eq_reset = true;
    m_default.fx_reset = false;
    m_default.auto_pitch_matching = false;
    m_default.auto_headphones = true;
    m_default.cpu_optimization = true;
    m_default.song_end_alert = 30;
    m_default.tonality_standard_notation = true;
    m_default.jog_pitch_bend_sensitivity = 22;
    m_default.scratch_sensitivity = 50;
    m_default.cue_sensitivity = 50;
    m_default.magic_fade_pitch_reset = true;
    m_default.auto_cue_first_beat = true;
    m_default.sequencer_auto_sync = true;
    m_default.high_performance = QVariant(true);
    m_default.high_performance_in_force = QVariant(true);
}

// The stored key as a decimal number; a missing, empty or non-numeric value
// gives `fallback`, which is written back at once.
int settings_general_ui::readScalar(const QString& key, int fallback)
{
    bool ok = false;
    const int value = generalStore()->get_property(SETTINGS_general, key).toInt(&ok);
    // A number outside a field's usual range, such as 500 for a sensitivity, is returned as it is.
    if (ok)
        return value;
    storeValue(key, fallback);
    return fallback;
}

void settings_general_ui::open_settings()
{
    // Because every read starts from the defaults, each field's fallback is its default value.
    m_current = m_default;
    const auto readInt = [this](const char* key, int& field) { field = readScalar(QLatin1String(key), field); };
    const auto readBool = [this](const char* key, bool& field) {
        // Any nonzero stored number reads as true, so "2" gives true. A missing key stores 1 or 0
        // taken from the default.
        field = readScalar(QLatin1String(key), field ? 1 : 0) != 0;
    };
    readInt("max-file-size-decompression", m_current.max_file_size_decompression);
    readBool("skin-resizing-fast", m_current.skin_resizing_fast);
    readBool("pitch-reset", m_current.pitch_reset);
    readBool("EQ-reset", m_current.eq_reset);
    readBool("FX-reset", m_current.fx_reset);
    readBool("auto-pitch-matching", m_current.auto_pitch_matching);
    readBool("auto_cue_first_beat", m_current.auto_cue_first_beat);
    readBool("magic_fade_pitch_reset", m_current.magic_fade_pitch_reset);
    readBool("sequencer_auto_sync", m_current.sequencer_auto_sync);
    readBool("auto-headphones", m_current.auto_headphones);
    readBool("cpu-optimization", m_current.cpu_optimization);
    readInt("song-end-alert", m_current.song_end_alert);
    readBool("tonality-standard-notation", m_current.tonality_standard_notation);
    readInt("jog-pitch-bend-sensitivity", m_current.jog_pitch_bend_sensitivity);
    readInt("scratch-sensitivity", m_current.scratch_sensitivity);
    readInt("cue-sensitivity", m_current.cue_sensitivity);

    // High performance is read apart from readScalar because a missing key also resets the
    // in-force flag and spare to their defaults.
    bool ok = false;
    const int high = generalStore()->get_property(SETTINGS_general, kHighPerformanceKey).toInt(&ok);
    if (ok) {
        m_current.high_performance = QVariant(high != 0);
    } else {
        m_current.high_performance = m_default.high_performance;
        m_current.high_performance_in_force = m_default.high_performance_in_force;
        m_current.spare = m_default.spare;
        storeValue(kHighPerformanceKey, m_default.high_performance.toBool() ? 1 : 0);
    }
    // In-force always ends equal to the value just read, so the notice that close_settings checks
    // follows the stored high-performance value.
    m_current.high_performance_in_force = m_current.high_performance;

    // The widgets show m_current first, then readTheme selects the stored theme, and hideFrames
    // runs last.
    showRecord();
    ui->line->hide();
    readTheme();
    hideFrames();
}

// The sliders, their labels and the radio pairs show the current record; the
// dynamic tempo pair shows the published flag.
void settings_general_ui::showRecord()
{
    // A number outside a slider's range stays in the record (each slot sets
    // the field after the slider has clamped its position).
    UpdateSlider(m_current.max_file_size_decompression);
    UpdateSliderSongEndAlert(m_current.song_end_alert);
    UpdateSliderJogPitchBendSensitivity(m_current.jog_pitch_bend_sensitivity);
    UpdateSliderScratchSensitivity(m_current.scratch_sensitivity);
    UpdateSliderCueSensitivity(m_current.cue_sensitivity);

    checkRadioPair(ui->radioSkinResizeFast, ui->radioSkinResizeQuality, m_current.skin_resizing_fast);
    checkRadioPair(ui->radio_picth_reset_yes, ui->radio_picth_reset_no, m_current.pitch_reset);
    checkRadioPair(ui->radio_EQ_reset_yes, ui->radio_EQ_reset_no, m_current.eq_reset);
    checkRadioPair(ui->radio_FX_reset_yes, ui->radio_FX_reset_no, m_current.fx_reset);
    checkRadioPair(ui->radio_auto_pitch_match_yes, ui->radio_auto_pitch_match_no, m_current.auto_pitch_matching);
    checkRadioPair(ui->_HPYesRadioButton, ui->_HPNoRadioButton, m_current.high_performance.toBool());
    checkRadioPair(ui->radioAutoCueFirstBeatYes, ui->radioAutoCueFirstBeatNo, m_current.auto_cue_first_beat);
    checkRadioPair(ui->_dododUvodEnabledRadioButton, ui->_dododUvodDisabledRadioButton, m_current.magic_fade_pitch_reset);
    checkRadioPair(ui->radioAutoSeqSyncYes, ui->radioAutoSeqSyncNo, m_current.sequencer_auto_sync);
    checkRadioPair(ui->radio_auto_headphones_yes, ui->radio_auto_headphones_no, m_current.auto_headphones);
    checkRadioPair(ui->radio_cpu_optimization_yes, ui->radio_cpu_optimization_no, m_current.cpu_optimization);
    // Dynamic tempo is not part of the record. Its pair follows global_settings.dynamic_tempo,
    // which apply_settings writes on this page.
    checkRadioPair(ui->radio_use_dynamic_tempo_yes, ui->radio_use_dynamic_tempo_no, global_settings.dynamic_tempo);
    checkRadioPair(ui->radio_standard, ui->radio_clock, m_current.tonality_standard_notation);
}

// Called after every read and after default_settings, so these frames stay hidden and frameless.
void settings_general_ui::hideFrames()
{
    ui->frame_scratch_master->hide();
    ui->frame->hide();
    ui->fullVersionGeneralFrame->hide();
    ui->enable_smooth_animation->hide();
    ui->frame->setFrameShape(QFrame::NoFrame);
    ui->frame_scratch_master->setFrameShape(QFrame::NoFrame);
}

void settings_general_ui::close_settings()
{
    // Without an apply_settings since the last close, the store is reread and the page's edits are
    // dropped.
    if (!m_accepted) {
        open_settings();
        return;
    }
    // Booleans come from the Yes buttons and numbers come from m_current, which the slider slots
    // keep up to date.
    const auto storeBool = [](const char* key, const QAbstractButton* button) {
        storeValue(QLatin1String(key), button->isChecked() ? 1 : 0);
    };
    storeValue(QStringLiteral("max-file-size-decompression"), m_current.max_file_size_decompression);
    storeBool("skin-resizing-fast", ui->radioSkinResizeFast);
    storeBool("pitch-reset", ui->radio_picth_reset_yes);
    storeBool("EQ-reset", ui->radio_EQ_reset_yes);
    storeBool("FX-reset", ui->radio_FX_reset_yes);
    storeBool("auto-pitch-matching", ui->radio_auto_pitch_match_yes);
    storeBool("auto_cue_first_beat", ui->radioAutoCueFirstBeatYes);
    storeBool("magic_fade_pitch_reset", ui->_dododUvodEnabledRadioButton);
    storeBool("sequencer_auto_sync", ui->radioAutoSeqSyncYes);
    storeBool("auto-headphones", ui->radio_auto_headphones_yes);
    storeBool("cpu-optimization", ui->radio_cpu_optimization_yes);
    storeValue(QStringLiteral("song-end-alert"), m_current.song_end_alert);
    storeBool("tonality-standard-notation", ui->radio_standard);
    storeValue(QStringLiteral("jog-pitch-bend-sensitivity"), m_current.jog_pitch_bend_sensitivity);
    storeValue(QStringLiteral("scratch-sensitivity"), m_current.scratch_sensitivity);
    storeValue(QStringLiteral("cue-sensitivity"), m_current.cue_sensitivity);
    storeBool("high_performance", ui->_HPYesRadioButton);
    // storeTheme writes the pending theme's name, and it applies the colours only when the pending
    // theme differs from the applied one.
    storeTheme();

    // Rereading gives m_current exactly what was just stored and sets the in-force flag from the
    // stored high-performance value.
    open_settings();
    m_current.tonality_standard_notation = ui->radio_standard->isChecked();
    publish();
    if (!m_current.high_performance_in_force.toBool())
        emit global_settings.settings_changed(SETTINGS_notice_19);
    if (m_announce)
        emit global_settings.settings_changed(SETTINGS_general);
    // After this, a close without a new apply discards the edits.
    m_accepted = false;
}

// Dynamic tempo takes effect here, not at close. The return is always true; the call only marks
// the next close to store.
bool settings_general_ui::apply_settings()
{
    global_settings.dynamic_tempo = ui->radio_use_dynamic_tempo_yes->isChecked();
    m_accepted = true;
    return true;
}

// Puts the dynamic tempo pair back to the global flag, since edits to this pair are written
// nowhere else, and makes the next close discard.
void settings_general_ui::cancel_settings()
{
    checkRadioPair(ui->radio_use_dynamic_tempo_yes, ui->radio_use_dynamic_tempo_no, global_settings.dynamic_tempo);
    m_accepted = false;
}

// Shows the defaults without storing or publishing them, except that adoptFirstTheme stores a
// theme name when none is stored.
void settings_general_ui::default_settings()
{
    setDefaultSettings();
    m_current = m_default;
    showRecord();
    ui->line->hide();
    const QString stored = generalStore()->get_property(SETTINGS_general, kThemeKey);
    if (!m_themes.isEmpty()) {
        // With no stored name, the first theme is adopted and stored. With a stored name, the
        // first theme becomes pending and its colours are applied at once, while m_appliedTheme
        // keeps the old theme so storeTheme on Ok still applies and announces the change.
        if (stored.isEmpty()) {
            adoptFirstTheme();
        } else {
            ui->waveform_theme_combobox->setCurrentIndex(0);
            m_pendingTheme = m_themes.first();
            applyColors(m_pendingTheme.colors);
        }
    }
    hideFrames();
}

// Replaces the hub's whole general record with m_current, the EQ, EQ kill and limiter switches
// included.
void settings_general_ui::publish() { global_settings.general.set(m_current); }

void settings_general_ui::UpdateSlider(int pos)
{
    // Position 30 shows "Always" and any other position shows minutes; for example, 15 shows "15
    // Min".
    ui->label__max_file_size_decompression->setText(pos == 30 ? QStringLiteral("Always")
                                                              : QString::number(pos) + QStringLiteral(" Min"));
    // setValue emits valueChanged only when the value changes, so calling it from this slot does
    // not loop.
    ui->Slider_max_file_size_decompression->setValue(pos);
    m_current.max_file_size_decompression = pos;
}

void settings_general_ui::UpdateSliderSongEndAlert(int pos)
{
    ui->label_song_end_alert_seconds->setText(QString::number(pos) + QStringLiteral(" s"));
    ui->slider_song_end_alert->setValue(pos);
    m_current.song_end_alert = pos;
}

void settings_general_ui::UpdateSliderJogPitchBendSensitivity(int pos)
{
    ui->label_jog_pitch_bend_sensitivity_percentage->setText(QString::number(pos) + QStringLiteral(" %"));
    ui->slider_jog_pitch_bend_sensitivity->setValue(pos);
    m_current.jog_pitch_bend_sensitivity = pos;
}

void settings_general_ui::UpdateSliderScratchSensitivity(int pos)
{
    ui->label_scratch_sensitivity_percentage->setText(QString::number(pos) + QStringLiteral(" %"));
    ui->slider_scratch_sensitivity->setValue(pos);
    m_current.scratch_sensitivity = pos;
}

void settings_general_ui::UpdateSliderCueSensitivity(int pos)
{
    ui->label_cue_sensitivity_percentage->setText(QString::number(pos) + QStringLiteral(" %"));
    ui->slider_cue_sensitivity->setValue(pos);
    m_current.cue_sensitivity = pos;
}

void settings_general_ui::ToggleSmoothAnim(bool on)
{
    // Returning on an unchanged flag avoids announcing a toggle that changed nothing.
    if (on == global_settings.smooth_animation)
        return;
    // Written to the global flag at once, outside the Ok and Cancel path.
    global_settings.smooth_animation = on;
    ui->targetFPSHorizontalSlider->setEnabled(on);
    emit global_settings.settings_changed(SETTINGS_general);
}

void settings_general_ui::UpdateSliderTargetFPS(int pos)
{
    // Target FPS also takes effect at once and is not written to the store here.
    global_settings.target_fps = float(pos);
    ui->fpsDisplay->setText(tr("%1 FPS").arg(ui->targetFPSHorizontalSlider->value()));
}

void settings_general_ui::VumeterTypeChanged(int) {}

void settings_general_ui::VumeterDbOutputChanged(bool) {}

void settings_general_ui::EQEnabled(bool on)
{
    // Written to both records so that open_settings, which copies m_default, keeps it. The hub's
    // record changes only in this field, leaving its other published fields untouched.
    m_current.eq_enabled = on;
    m_default.eq_enabled = on;
    global_settings.general.update([on](cfg_general& g) { g.eq_enabled = on; });
    emit global_settings.settings_changed(SETTINGS_eq_switch);
}

void settings_general_ui::EQKillEnabled(bool on)
{
    // Same two-record write and single-field hub update as EQEnabled.
    m_current.eq_kill_enabled = on;
    m_default.eq_kill_enabled = on;
    global_settings.general.update([on](cfg_general& g) { g.eq_kill_enabled = on; });
    emit global_settings.settings_changed(SETTINGS_eq_kill_switch);
}

void settings_general_ui::LimiterFilterEnabled(bool on)
{
    // Same two-record write and single-field hub update as EQEnabled.
    m_current.limiter_enabled = on;
    m_default.limiter_enabled = on;
    global_settings.general.update([on](cfg_general& g) { g.limiter_enabled = on; });
    emit global_settings.settings_changed(SETTINGS_limiter_switch);
}

void settings_general_ui::HPEnabled(bool on)
{
    // Unlike the EQ switches, high performance is also stored on Ok and reread, and
    // setDefaultSettings resets m_default's copy to true.
    m_current.high_performance = QVariant(on);
    m_default.high_performance = QVariant(on);
    global_settings.general.update([on](cfg_general& g) { g.high_performance = QVariant(on); });
    emit global_settings.settings_changed(SETTINGS_high_performance);
}

// ---- interface language -------------------------------------------------

void settings_general_ui::fillLanguages(const QString& localeName)
{
    // A stored suffix wins over the locale name. With nothing stored and locale "fr_FR", the text
    // contains "fr", which selects row 4.
    QString text = generalStore()->get_property(SETTINGS_general, kLanguageKey);
    if (text.isEmpty())
        text = localeName;
    int row = kUnmatchedLanguageRow;
    for (int i = 0; i < int(std::size(LangList)); ++i) {
        ui->comboBox->addItem(QString::fromLatin1(LangList[i].name));
        // The test is containment, not equality, and later rows overwrite earlier matches, so the
        // last entry whose suffix occurs in the text is chosen.
        if (text.contains(QLatin1String(LangList[i].suffix)))
            row = i;
    }
    ui->comboBox->setMaxVisibleItems(20);
    ui->comboBox->setCurrentIndex(row);
}

void settings_general_ui::languageChanged(int index)
{
    // An index of -1, as from an empty box, or one past the table does nothing.
    if (index < 0 || index >= int(std::size(LangList)))
        return;
    // The suffix is stored at once, outside Ok and Cancel, and the restart message tells the user
    // it applies only after a restart.
    generalStore()->set_property(SETTINGS_general, kLanguageKey, QString::fromLatin1(LangList[index].suffix));
    auto* box = new QMessageBox();
    // The box frees itself when it closes, after the blocking exec returns.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("ORVANE"));
    box->setIconPixmap(QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")));
    box->addButton(tr("Ok"), QMessageBox::AcceptRole);
    box->setText(QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">") +
                 tr("In order for the language change to take effect you must restart the application!") +
                 QStringLiteral("</center>"));
    box->setStyleSheet(QStringLiteral("QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
                                      "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
                                      "QLabel{font-weight: bold;color:#E6E6E6}") +
                       dialog_button_style());
    box->exec();
}

// ---- waveform colour themes -----------------------------------------------

void settings_general_ui::load_waveform_color_themes()
{
    // Both the list and the box are rebuilt from "colors.xml" in m_themeFolder. Box index i names
    // m_themes[i], which waveform_color_changed and readTheme rely on.
    m_themes.clear();
    ui->waveform_theme_combobox->clear();
    m_themes = read_color_themes(m_themeFolder + QStringLiteral("/colors.xml"));
    for (const color_theme& theme : m_themes)
        ui->waveform_theme_combobox->addItem(theme.name);
}

void settings_general_ui::waveform_color_changed(int index)
{
    // Only marks the choice as pending; the colours change when storeTheme runs on Ok.
    if (index >= 0 && index < m_themes.size())
        m_pendingTheme = m_themes.at(index);
}

void settings_general_ui::applyColors(const QList<QColor>& colors)
{
    // The colours are converted to words and handed to the peak scanner together with their count.
    const QList<unsigned int> words = color_theme_words(colors);
    audio::BassDetectPeaksThread::SetWaveformColors(int(words.size()), words.constData());
}

// No theme stored yet: the first theme counts as applied and its name is
// stored; its colours reach the scanner at the next read.
void settings_general_ui::adoptFirstTheme()
{
    m_appliedTheme = m_themes.first();
    generalStore()->set_property(SETTINGS_general, kThemeKey, m_appliedTheme.name);
}

void settings_general_ui::readTheme()
{
    const QString name = generalStore()->get_property(SETTINGS_general, kThemeKey);
    // With no stored name, the first theme, if any, is adopted. With no themes at all, nothing
    // changes.
    if (name.isEmpty()) {
        if (!m_themes.isEmpty())
            adoptFirstTheme();
        return;
    }
    // A stored name that matches no theme leaves the box, the pending theme and the applied theme
    // as they were.
    for (int i = 0; i < m_themes.size(); ++i) {
        if (m_themes.at(i).name != name)
            continue;
        ui->waveform_theme_combobox->setCurrentIndex(i);
        m_pendingTheme = m_themes.at(i);
        m_appliedTheme = m_themes.at(i);
        applyColors(m_appliedTheme.colors);
        return;
    }
}

void settings_general_ui::storeTheme()
{
    // With no pending theme (none picked or read yet), nothing is stored.
    if (m_pendingTheme.name.isEmpty())
        return;
    generalStore()->set_property(SETTINGS_general, kThemeKey, m_pendingTheme.name);
    // The name is stored every time, but colours are applied and announced only when the pending
    // theme's name differs from the applied one's.
    if (m_pendingTheme.name == m_appliedTheme.name)
        return;
    applyColors(m_pendingTheme.colors);
    m_appliedTheme = m_pendingTheme;
    emit global_settings.settings_changed(SETTINGS_waveform_colors);
}

}  // namespace dj

#include "moc_settings_general_ui.cpp"
