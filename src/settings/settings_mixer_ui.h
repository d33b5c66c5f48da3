#pragma once
// The mixer settings page (category mixer): the crossfader curve (the Mix,
// Scratch, Hamster and Custom presets, Custom edited on the curve canvas),
// the EQ type, automatic gain and its two limits. It reads them from the
// settings store, stores them on Ok, publishes them in the hub's mixer record
// with notice 11 and hands them to the engine through MixerValuesChanged.
// The store keeps the curves in editor units (the 200 x 200 canvas); every
// published record holds them halved (position 0..100, attenuation %).
#include "app/core/settings_panel.h"
#include "settings/types/cfg_mixer.h"

#include <QtGui/QPolygonF>

namespace Ui {
class settings_mixer_ui;
}

namespace dj {

class settings_mixer_ui : public settings_panel {
    Q_OBJECT
public:
    explicit settings_mixer_ui(QWidget* parent = nullptr);
    ~settings_mixer_ui() override;

    // The preset curves, in editor units.
    static QPolygonF presetCurveA(int type);
    static QPolygonF presetCurveB(int type);

    void setDefaultSettings();
    void receive_SetLowPerformance(bool highPerformance, bool acceptChanges);
    cfg_mixer current_settings() const { return m_current; }

signals:
    void MixerValuesChanged(dj::cfg_mixer mixer);

public slots:
    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;
    void default_settings() override;

    void CrossFaderTypeMix(bool checked);
    void CrossFaderTypeScratch(bool checked);
    void CrossFaderTypeHamster(bool checked);
    void CrossFaderTypeCustom(bool checked);
    void pointsUpdated();
    void UpdateRadioCrossFader(int type);
    void UpdateSliderGainLower(int pos);
    void UpdateSliderGainUpper(int pos);
    void receiveSettingsChanged(dj::SettingsCategory_enum cat);

private:
    void applyPreset(int type);
    // Checks Mix, applying its preset also when it was already checked, so
    // the type and the shown curves stay in step.
    void fallBackToMix();
    int readScalar(const QString& key, int fallback);
    static bool parseCurve(const QMap<QString, QString>& map, QChar prefix, QPolygonF* curve);
    void setCurves(const QPolygonF& a, const QPolygonF& b);
    void storeCurve(const QString& key, QChar prefix, const QPolygonF& points, QList<QPointF>* curve);
    void showEqType();

    Ui::settings_mixer_ui* ui;
    cfg_mixer m_current;
    cfg_mixer m_default;
    bool m_storePending = false;
};

}  // namespace dj
