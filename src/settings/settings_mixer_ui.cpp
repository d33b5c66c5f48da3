/*
 * Keeps the mixer page's crossfader curves, preset, equalizer type, autogain and gain limits in
 * m_current and persists them as settings_manager properties under SETTINGS_mixer. open_settings
 * reads the store into m_current and the widgets, writing back a fallback for any unreadable
 * scalar and showing the Mix preset when a stored curve does not parse. apply_settings and
 * cancel_settings only set or clear m_storePending; close_settings then does the storing,
 * publishes m_current to global_settings.mixer and announces it. Performance changes announced
 * elsewhere can force the low-performance equalizer and lock its combo box.
 */
#include "settings/settings_mixer_ui.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "settings/hover_points.h"
#include "settings/mixer_widget.h"

#include "ui_settings_mixer_ui.h"

#include <algorithm>
#include <cstdlib>

namespace dj {

namespace {

// Preset indexes of the crossfader radio buttons, stored as crossfader_type; kLowPerformanceEq
// indexes the equalizer combo box instead, though it shares kHamster's value.
constexpr int kMix = 0;
constexpr int kScratch = 1;
constexpr int kCustom = 2;
constexpr int kHamster = 3;
constexpr int kLowPerformanceEq = 3;
// Curve editor coordinates run from 0 to 200; parseCurve pins a stored curve's ends to x = 0 and x
// = 200.
constexpr double kEditorSize = 200.0;

const QString kDefaultButtonStyle = QStringLiteral(
    "QPushButton {border-image:url(:/sampler/btn_cancel_nornal_settings.png) 10 10 10 10 ; border: 10 px "
    "transparent; border-radius: 65px;}QPushButton:normal {border-image:url(:/sampler/"
    "btn_cancel_nornal_settings.png);}QPushButton:hover {border-image:url(:/sampler/"
    "btn_cancel_over_settings.png);}QPushButton::menu-indicator{background: transparent;}QPushButton { "
    "height:65; width: 65;}");

settings_manager* store() { return settings_manager::instance(); }

QString number(double value) { return QString::number(value, 'g', 6); }

}  // namespace

settings_mixer_ui::settings_mixer_ui(QWidget* parent)
    : settings_panel(SETTINGS_mixer, parent), ui(new Ui::settings_mixer_ui)
{
    ui->setupUi(this);
    for (QSlider* slider : {ui->gainSliderLower, ui->gainSliderUpper}) {
        slider->setRange(0, 100);
        slider->setSliderPosition(10);
    }
    connect(ui->gainSliderLower, &QSlider::sliderMoved, this, &settings_mixer_ui::UpdateSliderGainLower);
    connect(ui->gainSliderUpper, &QSlider::sliderMoved, this, &settings_mixer_ui::UpdateSliderGainUpper);
    connect(ui->m_CrossFader, &MixerWidget::colorsChanged, this, &settings_mixer_ui::pointsUpdated);
    connect(ui->radioMix, &QRadioButton::toggled, this, &settings_mixer_ui::CrossFaderTypeMix);
    connect(ui->radioScratch, &QRadioButton::toggled, this, &settings_mixer_ui::CrossFaderTypeScratch);
    connect(ui->radioHamster, &QRadioButton::toggled, this, &settings_mixer_ui::CrossFaderTypeHamster);
    connect(ui->radioCustom, &QRadioButton::toggled, this, &settings_mixer_ui::CrossFaderTypeCustom);
    setDefaultSettings();
    ui->label_3->hide();
    ui->frameGain->hide();
    ui->frameEqualizer->setFrameShape(QFrame::NoFrame);
    ui->frameGain->setFrameShape(QFrame::NoFrame);
    // Loads the stored values, then forces one store so unreadable entries are written back and
    // global_settings.mixer holds a full record before the page is first opened.
    open_settings();
    m_storePending = true;
    close_settings();
    connect(&global_settings, &app_settings::settings_changed, this, &settings_mixer_ui::receiveSettingsChanged);
    connect(ui->btnDefault, &QPushButton::clicked, this, &settings_mixer_ui::default_settings);
    ui->btnDefault->setStyleSheet(kDefaultButtonStyle);
}

settings_mixer_ui::~settings_mixer_ui() { delete ui; }

// Every preset has four points in editor coordinates; applyPreset locks indexes 0 and 3, which
// relies on that count.
QPolygonF settings_mixer_ui::presetCurveA(int type)
{
    switch (type) {
    case kScratch: return {{0, 0}, {100, 0}, {171, 0}, {200, 200}};
    case kHamster: return {{0, 200}, {28, 0}, {100, 0}, {200, 0}};
    case kCustom: return {{0, 0}, {100, 0}, {186, 0}, {200, 200}};
    default: return {{0, 0}, {120, 0}, {166, 200}, {200, 200}};
    }
}

// Deck B's curves; Mix and any unknown type take the default curve, in presetCurveA as well.
QPolygonF settings_mixer_ui::presetCurveB(int type)
{
    switch (type) {
    case kScratch: return {{0, 200}, {28, 0}, {100, 0}, {200, 0}};
    case kHamster: return {{0, 0}, {100, 0}, {171, 0}, {200, 200}};
    case kCustom: return {{0, 200}, {13, 0}, {100, 0}, {200, 0}};
    default: return {{0, 200}, {33, 200}, {80, 0}, {200, 0}};
    }
}

// The default record. The presets' default is Mix (0): the radio button
// that the defaults and the fallbacks check.
void settings_mixer_ui::setDefaultSettings()
{
    m_default = cfg_mixer();
    m_default.crossfader_type = kMix;
    m_default.eq_type = 0;
    m_default.autogain = true;
    m_default.gain_lower_limit = 90;
    m_default.gain_upper_limit = 80;
}

void settings_mixer_ui::applyPreset(int type)
{
    m_current.crossfader_type = type;
    HoverPoints* a = ui->m_CrossFader->deckAEditor();
    HoverPoints* b = ui->m_CrossFader->deckBEditor();
    // Custom is made editable before its points are set, while other presets are made read-only
    // only after their points and end locks are in place.
    if (type == kCustom) {
        a->setEditable(true);
        b->setEditable(true);
    }
    a->setPoints(presetCurveA(type));
    b->setPoints(presetCurveB(type));
    for (HoverPoints* editor : {a, b}) {
        editor->setPointLock(0, HoverPoints::LockToLeft);
        editor->setPointLock(3, HoverPoints::LockToRight);
    }
    if (type != kCustom) {
        a->setEditable(false);
        b->setEditable(false);
    }
    ui->m_CrossFader->update();
}

void settings_mixer_ui::CrossFaderTypeMix(bool checked)
{
    // A switch toggles two radio buttons, one off and one on; only the one turned on applies its
    // preset.
    if (checked)
        applyPreset(kMix);
}

void settings_mixer_ui::CrossFaderTypeScratch(bool checked)
{
    if (checked)
        applyPreset(kScratch);
}

void settings_mixer_ui::CrossFaderTypeHamster(bool checked)
{
    if (checked)
        applyPreset(kHamster);
}

void settings_mixer_ui::CrossFaderTypeCustom(bool checked)
{
    if (checked)
        applyPreset(kCustom);
}

void settings_mixer_ui::pointsUpdated() {}

void settings_mixer_ui::UpdateRadioCrossFader(int type)
{
    // Types other than the three named, including kCustom and any unknown stored number, check the
    // Custom radio button.
    switch (type) {
    case kScratch: ui->radioScratch->setChecked(true); break;
    case kMix: ui->radioMix->setChecked(true); break;
    case kHamster: ui->radioHamster->setChecked(true); break;
    default: ui->radioCustom->setChecked(true); break;
    }
}

void settings_mixer_ui::fallBackToMix()
{
    // setChecked(true) on an already checked button emits no toggled signal, so the preset is then
    // applied directly; otherwise checking the radio applies it through CrossFaderTypeMix.
    if (ui->radioMix->isChecked())
        applyPreset(kMix);
    else
        ui->radioMix->setChecked(true);
}

void settings_mixer_ui::UpdateSliderGainLower(int pos)
{
    // The lower limit is kept negative: slider position 90 shows "-90 dB" and stores -90, while
    // close_settings writes its absolute value.
    ui->labelGainLower->setText(QString::number(-pos) + QStringLiteral(" dB (Max Attenaution)"));
    m_current.gain_lower_limit = -pos;
    ui->gainSliderLower->setValue(pos);
}

void settings_mixer_ui::UpdateSliderGainUpper(int pos)
{
    ui->labelGainUpper->setText(QString::number(pos) + QStringLiteral(" xdB (Max Gain)"));
    m_current.gain_upper_limit = pos;
    ui->gainSliderUpper->setValue(pos);
}

// A stored number, or `fallback` written back when the text is none.
int settings_mixer_ui::readScalar(const QString& key, int fallback)
{
    bool ok = false;
    // toInt fails on empty or non-numeric text, as for a key never stored; the fallback is then
    // both written and returned.
    const int value = store()->get_property(SETTINGS_mixer, key).toInt(&ok);
    if (ok)
        return value;
    store()->set_property(SETTINGS_mixer, key, QString::number(fallback));
    return fallback;
}

// The points "<prefix>0", "<prefix>1", ... of a stored curve, sorted by x
// with the ends moved onto the canvas' edges; false when any entry is not
// two comma-separated decimal integers.
bool settings_mixer_ui::parseCurve(const QMap<QString, QString>& map, QChar prefix, QPolygonF* curve)
{
    curve->clear();
    // Entries are read by index, not by the map's keys: three entries need "L0", "L1" and "L2"; a
    // missing one reads as empty text, splits into one part and fails the curve.
    for (int i = 0; i < map.size(); ++i) {
        const QStringList parts = map.value(prefix + QString::number(i)).split(QLatin1Char(','));
        if (parts.size() < 2)
            return false;
        bool xOk = false;
        bool yOk = false;
        const int x = parts[0].toInt(&xOk);
        const int y = parts[1].toInt(&yOk);
        if (!xOk || !yOk)
            return false;
        curve->append(QPointF(x, y));
    }
    // Points with equal x keep their stored order; the ends then move to x = 0 and x = 200.
    // Callers pass at least two entries, so first and last exist.
    std::stable_sort(curve->begin(), curve->end(), x_less_than);
    curve->first().setX(0);
    curve->last().setX(kEditorSize);
    return true;
}

void settings_mixer_ui::setCurves(const QPolygonF& a, const QPolygonF& b)
{
    HoverPoints* editors[] = {ui->m_CrossFader->deckAEditor(), ui->m_CrossFader->deckBEditor()};
    const QPolygonF curves[] = {a, b};
    for (int k = 0; k < 2; ++k) {
        editors[k]->setPoints(curves[k]);
        editors[k]->setPointLock(0, HoverPoints::LockToLeft);
        // Unlike applyPreset, the right lock goes on the last point, since a stored curve may hold
        // any number of points.
        editors[k]->setPointLock(int(curves[k].size()) - 1, HoverPoints::LockToRight);
    }
    ui->m_CrossFader->update();
}

void settings_mixer_ui::showEqType()
{
    ui->_eqTypeComboBox->setCurrentIndex(m_current.eq_type);
    // The combo box is enabled only in high-performance mode, as in receive_SetLowPerformance.
    ui->_eqTypeComboBox->setEnabled(global_settings.general.get().high_performance.toBool());
}

void settings_mixer_ui::open_settings()
{
    m_current = m_default;
    m_current.crossfader_type = readScalar(QStringLiteral("crossfader_type"), m_default.crossfader_type);
    m_current.eq_type = readScalar(QStringLiteral("eq_type"), m_default.eq_type);
    m_current.autogain = readScalar(QStringLiteral("autogain"), m_default.autogain ? 1 : 0) != 0;
    m_current.gain_lower_limit = readScalar(QStringLiteral("gain_lower_limit"), m_default.gain_lower_limit);
    m_current.gain_upper_limit = readScalar(QStringLiteral("gain_upper_limit"), m_default.gain_upper_limit);

    const QMap<QString, QString> deckA =
        store()->get_advanced_property(SETTINGS_mixer, QStringLiteral("crossfader_deck_a"));
    const QMap<QString, QString> deckB =
        store()->get_advanced_property(SETTINGS_mixer, QStringLiteral("crossfader_deck_b"));
    QPolygonF curveA;
    QPolygonF curveB;
    // Fewer than two points on either deck, or any unreadable point, discards both curves and
    // shows the Mix preset.
    if (deckA.size() < 2 || deckB.size() < 2 || !parseCurve(deckA, QLatin1Char('L'), &curveA) ||
        !parseCurve(deckB, QLatin1Char('R'), &curveB)) {
        fallBackToMix();
    } else {
        // The radio is checked before the stored curves are set, because checking it applies the
        // preset's curves, which setCurves then overwrites.
        UpdateRadioCrossFader(m_current.crossfader_type);
        setCurves(curveA, curveB);
    }
    showEqType();
    // The store holds the lower limit's absolute value; passing it through the slider handler
    // makes m_current negative again.
    UpdateSliderGainLower(std::abs(m_current.gain_lower_limit));
    UpdateSliderGainUpper(m_current.gain_upper_limit);
    if (m_current.autogain)
        ui->radio_autogain_yes->setChecked(true);
    else
        ui->radio_autogain_no->setChecked(true);
}

void settings_mixer_ui::storeCurve(const QString& key, QChar prefix, const QPolygonF& points, QList<QPointF>* curve)
{
    QMap<QString, QString> map;
    // Points are stored in editor coordinates under "<prefix><index>", e.g. (171, 0) as "171,0",
    // while m_current keeps them halved, (171, 0) becoming (85.5, 0).
    curve->clear();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF p = points.at(i);
        map.insert(prefix + QString::number(i), number(p.x()) + QLatin1Char(',') + number(p.y()));
        curve->append(p / 2.0);
    }
    store()->set_advanced_property(SETTINGS_mixer, key, map, false, QString(), QString());
}

void settings_mixer_ui::close_settings()
{
    // Runs only when apply_settings or the constructor flagged a store since the last store or
    // cancel.
    if (!m_storePending)
        return;
    // The equalizer combo box is read only here, so its index reaches the record only when
    // settings are stored.
    m_current.eq_type = ui->_eqTypeComboBox->currentIndex();
    store()->set_property(SETTINGS_mixer, QStringLiteral("crossfader_type"),
                          QString::number(m_current.crossfader_type));
    storeCurve(QStringLiteral("crossfader_deck_a"), QLatin1Char('L'), ui->m_CrossFader->deckAEditor()->points(),
               &m_current.curve_a);
    storeCurve(QStringLiteral("crossfader_deck_b"), QLatin1Char('R'), ui->m_CrossFader->deckBEditor()->points(),
               &m_current.curve_b);
    m_current.autogain = ui->radio_autogain_yes->isChecked();
    store()->set_property(SETTINGS_mixer, QStringLiteral("autogain"),
                          m_current.autogain ? QStringLiteral("1") : QStringLiteral("0"));
    // global_settings.mixer is set before the announcement, so listeners of settings_changed read
    // the new record; the remaining properties are written after the signals.
    global_settings.mixer.set(m_current);
    emit global_settings.settings_changed(SETTINGS_mixer);
    emit MixerValuesChanged(m_current);
    store()->set_property(SETTINGS_mixer, QStringLiteral("eq_type"), QString::number(m_current.eq_type));
    store()->set_property(SETTINGS_mixer, QStringLiteral("gain_lower_limit"),
                          QString::number(std::abs(m_current.gain_lower_limit)));
    store()->set_property(SETTINGS_mixer, QStringLiteral("gain_upper_limit"),
                          QString::number(m_current.gain_upper_limit));
    m_storePending = false;
}

bool settings_mixer_ui::apply_settings()
{
    m_storePending = true;
    return true;
}

// Drops a pending store, so the next close_settings leaves the store and global_settings
// untouched; the widgets still show the edits until open_settings reloads them.
void settings_mixer_ui::cancel_settings() { m_storePending = false; }

void settings_mixer_ui::default_settings()
{
    setDefaultSettings();
    // Only the scalar fields are reset; the curves come from the Mix preset through fallBackToMix.
    m_current.crossfader_type = m_default.crossfader_type;
    m_current.eq_type = m_default.eq_type;
    m_current.autogain = m_default.autogain;
    m_current.gain_lower_limit = m_default.gain_lower_limit;
    m_current.gain_upper_limit = m_default.gain_upper_limit;
    fallBackToMix();
    showEqType();
    UpdateSliderGainLower(90);
    UpdateSliderGainUpper(80);
    ui->radio_autogain_yes->setChecked(true);
}

void settings_mixer_ui::receiveSettingsChanged(SettingsCategory_enum cat)
{
    // A notice_19 change reads high_performance_in_force and also stores the forced equalizer,
    // while a high_performance change only updates the page.
    if (cat == SETTINGS_high_performance)
        receive_SetLowPerformance(global_settings.general.get().high_performance.toBool(), false);
    else if (cat == SETTINGS_notice_19)
        receive_SetLowPerformance(global_settings.general.get().high_performance_in_force.toBool(), true);
}

void settings_mixer_ui::receive_SetLowPerformance(bool highPerformance, bool acceptChanges)
{
    if (highPerformance) {
        m_current.eq_type = ui->_eqTypeComboBox->currentIndex();
        // Leaving low-performance mode while the combo still shows the low-performance equalizer
        // restores the applied mixer's eq_type, or the default 0 when that is the low-performance
        // one too.
        if (m_current.eq_type == kLowPerformanceEq) {
            m_current.eq_type = global_settings.mixer.get().eq_type;
            if (m_current.eq_type == kLowPerformanceEq)
                m_current.eq_type = m_default.eq_type;
        }
    } else {
        m_current.eq_type = kLowPerformanceEq;
    }
    ui->_eqTypeComboBox->setCurrentIndex(m_current.eq_type);
    ui->_eqTypeComboBox->setEnabled(highPerformance);
    // Only a forced switch to low performance writes through, to global_settings.mixer, the stored
    // eq_type and an announcement, without waiting for close_settings.
    if (acceptChanges && !highPerformance) {
        global_settings.mixer.update([](cfg_mixer& mixer) { mixer.eq_type = kLowPerformanceEq; });
        store()->set_property(SETTINGS_mixer, QStringLiteral("eq_type"), QString::number(kLowPerformanceEq));
        emit global_settings.settings_changed(SETTINGS_mixer);
    }
}

}  // namespace dj

#include "moc_settings_mixer_ui.cpp"
