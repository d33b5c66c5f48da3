#pragma once
// The general settings page (category general): song-end alert, jog, scratch
// and cue sensitivities, key notation, auto cue, sequencer sync, the Magic
// Fade pitch reset, high performance, the interface language and the
// waveform colour theme, plus options whose rows stay hidden (decompression
// size, reset-on-load options, auto pitch matching, auto headphones, CPU
// optimisation, skin resizing, the EQ / EQ kill / limiter switches, dynamic
// tempo and smooth animations). It reads, stores and publishes them in its
// constructor, so the hub's general record is filled before the engine
// exists; later it stores only on Ok (a close that follows an apply).
#include "app/core/settings_panel.h"
#include "settings/color_theme.h"
#include "settings/types/cfg_general.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Ui {
class settings_general_ui;
}

namespace dj {

// One interface language: the suffix of its translation file and its name.
struct LangEntry {
    const char* suffix;
    const char* name;
};
extern const LangEntry LangList[14];

class settings_general_ui : public settings_panel {
    Q_OBJECT
public:
    // The themes come from "colors.xml" of the application folder and the
    // language falls back to the system locale's name.
    explicit settings_general_ui(QWidget* parent = nullptr);
    // The themes come from "colors.xml" of `themeFolder`; `localeName` stands
    // for the system locale's name ("fr_FR").
    settings_general_ui(const QString& themeFolder, const QString& localeName, QWidget* parent = nullptr);
    ~settings_general_ui() override;

    void setDefaultSettings();
    cfg_general current_settings() const { return m_current; }
    const QList<color_theme>& themes() const { return m_themes; }

public slots:
    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;
    void default_settings() override;

    void UpdateSlider(int pos);
    void UpdateSliderSongEndAlert(int pos);
    void UpdateSliderJogPitchBendSensitivity(int pos);
    void UpdateSliderScratchSensitivity(int pos);
    void UpdateSliderCueSensitivity(int pos);
    void ToggleSmoothAnim(bool on);
    void UpdateSliderTargetFPS(int pos);
    void languageChanged(int index);
    void VumeterTypeChanged(int pos);
    void VumeterDbOutputChanged(bool on);
    void EQEnabled(bool on);
    void EQKillEnabled(bool on);
    void LimiterFilterEnabled(bool on);
    void HPEnabled(bool on);
    void waveform_color_changed(int index);

private:
    void fillLanguages(const QString& localeName);
    void load_waveform_color_themes();
    int readScalar(const QString& key, int fallback);
    void showRecord();
    void hideFrames();
    void adoptFirstTheme();
    void readTheme();
    void storeTheme();
    static void applyColors(const QList<QColor>& colors);
    void publish();

    bool m_announce = true;
    bool m_accepted = false;
    Ui::settings_general_ui* ui;
    cfg_general m_current;
    cfg_general m_default;
    QString m_themeFolder;
    QList<color_theme> m_themes;
    color_theme m_pendingTheme;
    color_theme m_appliedTheme;
};

}  // namespace dj
