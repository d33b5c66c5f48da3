#pragma once
// One row of the audio settings page: shows and edits one route of the page's
// edited list (type, mono side, device, channel or channel pair) and asks the
// page to remove it. The row finds its route in the list by identity before
// each fill and each edit; the route's values live in the route only.
//
// An input row (the route's device is an input device) offers only the decks
// as types and the input devices as devices. GUI thread only.
#include "audio/engine/pages/edited_audio_elements.h"

#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QComboBox;
class QPushButton;

namespace dj::audio {

class AudioElementWidget : public QWidget {
    Q_OBJECT
public:
    AudioElementWidget(EditedAudioElements* list, AudioElement* route, QWidget* parent = nullptr);
    ~AudioElementWidget() override;

    AudioElement* route() const { return m_route; }

    void SetupUI();
    // Shows the mono-type box for a mono route only and fills every box again.
    void UpdateUI();
    void PopulateComboType();
    void PopulateComboMonoType();
    void PopulateComboSoundcard();
    void PopulateComboChannel();

signals:
    void signal_delete_audio_element_widget(dj::audio::AudioElementWidget* row);

public slots:
    void on_comboType_changed(int index);
    void on_comboMonoType_changed(int index);
    void on_comboSoundcard_changed(int index);
    void on_comboChannel_changed(int index);
    void on_btnDelete();

private:
    // The route when it is still listed; else writes "<what> index not found!".
    AudioElement* listedRoute(const char* what) const;
    bool isInputRow() const;
    // A change handler: unless `index` is negative or the row is filling,
    // applies `change` to the listed route and fills the boxes again.
    void editRoute(int index, const char* what, const std::function<void(AudioElement&)>& change);

    AudioElement* m_route;
    EditedAudioElements* m_list;
    QComboBox* m_comboType;
    QComboBox* m_comboMonoType;
    QComboBox* m_comboSoundcard;
    QComboBox* m_comboChannel;
    QPushButton* m_btnDelete;
    bool m_updating = false;
};

}  // namespace dj::audio

// Devices travel as item data of the combo boxes.
Q_DECLARE_METATYPE(QSharedPointer<dj::audio::AudioDevice>)
