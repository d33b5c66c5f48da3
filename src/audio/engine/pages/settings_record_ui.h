#pragma once
// The recording settings page (category record): the file of the master
// recording (folder and base name), the compression quality of the Ogg Vorbis
// re-encoder and the size at which a recording continues in a new file. A
// second group of controls is built, filled and stored but never shown: the
// format (wave or mp3), the external MP3 encoder and its bitrate, the decks'
// live-input record mode (full or direct) and its buffer size.
//
// Every value is stored under category audio and copied whole into
// dj::global_settings.record, which the recorder, the re-encoder and the
// decks read; a store after an accepted Ok announces settings_changed(record).
// The page is built once at start-up, before the engine, and publishes its
// values from the constructor. GUI thread only.
#include "app/core/settings_panel.h"
#include "audio/engine/types/cfg_record.h"

#include <QtCore/QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dj::audio {

// The bitrates of the MP3 encoder in kbit/s, in the order of the bitrate box.
inline constexpr std::array<int, 15> g_bitrates{24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

class settings_record_ui : public dj::settings_panel {
    Q_OBJECT
public:
    explicit settings_record_ui(QWidget* parent = nullptr);
    ~settings_record_ui() override;

    // Fills the default record (and creates the default folders).
    void SetDefaultSettings();
    // Loads the current record from the settings store; missing or unreadable
    // values fall back to the defaults, which are written back.
    void GetSettings();

    // The current record (what was loaded or last stored).
    const cfg_record& current_record() const { return m_record; }
    // The default encoder: "lame" on the PATH, else application folder + "/lame".
    static QString default_encoder();

public slots:
    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;
    void default_settings() override;

    void clickedBrowseButton();
    void lineEditTextChanged(const QString& text);
    void toggledRadioButton1(bool checked);
    void toggledRadioButton2(bool checked);
    void toggledRadioFull(bool checked);
    void toggledRadioDirect(bool checked);
    void clickedBrowseButtonEnc();
    void lineEditTextChangedEnc(const QString& text);
    void bitrateChanged(int index);
    void updateExtension(int format);

private:
    void buildControls();
    void connectControls();
    void hideUnshownControls();
    void chooseFormat(int format);
    void chooseDirectMode(bool direct);
    // Puts `record` into the controls.
    void showRecord(const cfg_record& record);
    // The file field's text as an absolute path (relative to the stored folder).
    QString absoluteFilePath() const;
    // True when `path` names a folder and file that a recording may use.
    bool isValidRecordPath(const QString& path) const;
    void refusePath();
    void storeControls();
    void publish();

    QString storedPath() const;
    int readInt(const QString& key, int fallback);
    QString readText(const QString& key, const QString& fallback);

    cfg_record m_record;
    cfg_record m_defaults;
    QString m_encoderFolder;
    bool m_notify = true;
    bool m_changed = false;

    QLabel* m_fileLabel = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QLabel* m_qualityLabel = nullptr;
    QComboBox* m_qualityCombo = nullptr;
    QLabel* m_splitLabel = nullptr;
    QComboBox* m_splitCombo = nullptr;
    QLabel* m_formatLabel = nullptr;
    QRadioButton* m_waveRadio = nullptr;
    QRadioButton* m_mp3Radio = nullptr;
    QLabel* m_encoderLabel = nullptr;
    QLineEdit* m_encoderEdit = nullptr;
    QPushButton* m_encoderBrowseButton = nullptr;
    QLabel* m_bitrateLabel = nullptr;
    QComboBox* m_bitrateCombo = nullptr;
    QGroupBox* m_modeBox = nullptr;
    QRadioButton* m_fullRadio = nullptr;
    QRadioButton* m_directRadio = nullptr;
    QLabel* m_bufferLabel = nullptr;
    QComboBox* m_bufferCombo = nullptr;
};

}  // namespace dj::audio
