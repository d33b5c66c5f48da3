// The press rules of the button that change its message: the panel, loop,
// effect and sample menus, the file dialogs, the BPM texts, the grid step
// and the first-beat refusal on a playing deck.
#include "app/base/file_utils.h"
#include "library/db/playlist_database.h"
#include "ui/elements/button_view.h"

#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>

#include <cmath>

namespace dj::view {

namespace {

const char* const effectMenuStyle =
    "QMenu {background:#1f1c1e;color:white;}QMenu::item{background:#1f1c1e;color:white;}"
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 "
    "#b3b3b3);}QMenu::item:disabled{background:gray;}";

const char* const panelMenuIndicators =
    "QMenu::indicator:exclusive:unchecked {image: url(:/sampler/checkbox_normal_settings.png);\t}"
    "QMenu::indicator:exclusive:unchecked:selected {image: url(:/sampler/checkbox_normal_settings.png);}"
    "QMenu::indicator:exclusive:checked {image: url(:/sampler/checkbox_selected_settings.png);}"
    "QMenu::indicator:exclusive:checked:selected {image: url(:/sampler/checkbox_selected_settings.png);}";

QMenu* touchMenu(QWidget* parent)
{
    // Each chooser below opens its menu with exec(), reads the choice and then calls close(), so
    // the menu deletes itself only after the choice has been read.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_AcceptTouchEvents);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

}  // namespace

// Adjusts the pressed binding for its action and copies it into message. The return value says
// whether message goes out. The popup sample menus never send from here, because their pick
// arrives later through loadSample. The file, sample and first-beat cases send only when a choice
// was made or nothing refuses the press.
bool button_view::prepareMessage(Binding& binding, Binding& message, const QPoint& globalPos)
{
    bool send = true;
    switch (binding.action) {
    // Returns at once because choosePanel fills message itself; the copy at the end would replace
    // it with the unchanged binding.
    case ACTION_panel_select_menu: return choosePanel(binding, message, globalPos);
    case ACTION_reset_first_beat_notPlaying: send = !refuseFirstBeat(binding); break;
    case ACTION_double_bpm:
    case ACTION_divide_bpm:
    case ACTION_modify_bpm:
        // The BPM actions carry the track path in text and the cached BPM as a float in extra,
        // both from m_mediaInfo, which applyCaches keeps current.
        binding.value.text = m_mediaInfo.path;
        binding.value.extra = QVariant::fromValue(float(m_mediaInfo.bpm));
        break;
    case ACTION_resetBPM:
        // Without a loaded path or a positive BPM, text keeps whatever the binding already held.
        if (!m_mediaInfo.path.isEmpty() && m_mediaInfo.bpm > 0)
            binding.value.text = m_mediaInfo.path;
        break;
    case ACTION_moveGrid:
        binding.value.kind = m_defaultBinding.value.kind;
        // The grid step scales with zoom: a default step of 4 at zoom 2.0 sends 8.
        binding.value.value = m_defaultBinding.value.value * m_zoomFactor;
        break;
    case ACTION_arranger_sample_load:
    case ACTION_sample_load:
    case ACTION_sample_save: send = chooseFile(binding); break;
    case ACTION_sample_select: send = chooseSample(binding, globalPos); break;
    case ACTION_show_popup_sample_select:
    case ACTION_show_popup_sample_load:
        popUpSampleMenu(globalPos);
        send = false;
        break;
    case ACTION_effect_select: chooseEffect(binding, globalPos); break;
    case ACTION_loop_select: chooseLoop(binding, globalPos); break;
    case ACTION_pitch:
        // Stopping an active timer and starting it again makes the timeout come 100 ms after the
        // latest pitch press.
        if (m_pitchTimer->isActive())
            m_pitchTimer->stop();
        m_pitchTimer->start(100);
        break;
    default: break;
    }
    message = binding;
    return send;
}

// Offers the four panel kinds. The chosen position picks the matching '|'-separated expression
// from the binding's text and multiplies the channel by 100, 1000, 10000 or 100000. For example,
// channel 2 choosing Sequencer sends channel 20000. Dismissing the menu returns false and leaves
// message untouched.
bool button_view::choosePanel(const Binding& binding, Binding& message, const QPoint& globalPos)
{
    QMenu* menu = touchMenu(this);
    menu->setStyleSheet(QString::fromLatin1(effectMenuStyle) + QString::fromLatin1(panelMenuIndicators));
    const QString names[] = {tr("&Track Player"), tr("&Sampler"), tr("&Sequencer"), tr("&External Source")};
    const int factors[] = {100, 1000, 10000, 100000};
    for (const QString& name : names)
        menu->addAction(name);
    QAction* chosen = menu->exec(globalPos);
    const int index = chosen ? int(menu->actions().indexOf(chosen)) : -1;
    menu->close();
    if (index < 0)
        return false;
    // KeepEmptyParts keeps positions aligned: "a||c" gives three parts, so index 2 still reads
    // "c". A missing part sends an empty string.
    const QStringList parts = binding.value.text.split('|', Qt::KeepEmptyParts);
    // Resets the whole value so that no field of an earlier message remains.
    message.value = control_value();
    message.value.kind = VALUE_string;
    message.value.text = index < parts.size() ? parts[index] : QString();
    message.channel = binding.channel * factors[index];
    return true;
}

// Returns true, after emitting the error, only when channel 1 or 2 is playing according to
// m_deckPlaying. Other channels and stopped decks let the first-beat message go out.
bool button_view::refuseFirstBeat(const Binding& binding)
{
    if ((binding.channel != 1 && binding.channel != 2) || !m_deckPlaying[binding.channel - 1])
        return false;
    UIDJError error;
    error.kind = 8;
    error.text = tr("Playing Deck %1, Stop deck to set First Beat position!").arg(binding.channel);
    error.priority = 95;
    error.channel = binding.channel;
    emit send_error(DJErrorEnum(8), binding.channel, QVariant::fromValue(error));
    return true;
}

// Runs a non-native modal dialog in the samples folder, or in the arranger samples folder for
// sequencer loads. Saving asks for .wav and adds the suffix; loading requires an existing file.
// Cancel or an empty selection returns false. Otherwise extra holds the first path, and the rest
// of the binding passes through unchanged.
bool button_view::chooseFile(Binding& binding)
{
    const bool sequencer = binding.action == ACTION_arranger_sample_load;
    const bool save = binding.action == ACTION_sample_save;
    QFileDialog dialog(sequencer ? nullptr : this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(sequencer ? QStringLiteral("Load Sequencer sample")
                          : save    ? QStringLiteral("Save sample")
                                    : QStringLiteral("Load sample"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Type"));
    dialog.setDirectory(sequencer ? FileUtils::getArrangerSamplesDir() : FileUtils::getSamplesDir());
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Wave files (*.wav)"));
        dialog.setDefaultSuffix(QStringLiteral(".wav"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Modal before it is shown: exec() on a dialog that is already visible
    // does not make it modal, and the window would take clicks meanwhile.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    binding.value.extra = dialog.selectedFiles().first();
    return true;
}

// With no cached samples it returns true, and the message goes out unchanged. Otherwise it lists
// the slots from 1, with playing slots checked. Picking the third entry sends VALUE_set with value
// 3; dismissing the menu returns false.
bool button_view::chooseSample(Binding& binding, const QPoint& globalPos)
{
    if (m_samples.isEmpty())
        return true;
    QMenu* menu = touchMenu(this);
    for (int i = 0; i < m_samples.size(); ++i) {
        QAction* entry = menu->addAction(QString::number(i + 1) + ": " + m_samples[i].name);
        entry->setCheckable(true);
        entry->setChecked(m_samples[i].playing);
    }
    QAction* chosen = menu->exec(globalPos);
    const int index = chosen ? int(menu->actions().indexOf(chosen)) : -1;
    menu->close();
    if (index < 0)
        return false;
    binding.value.kind = VALUE_set;
    binding.value.value = index + 1;
    return true;
}

// Refills the shared menu from the playlist database on each press and pops it up 25 pixels right
// of the press. popup() does not block; the pick reaches loadSample through the triggered signal.
// An empty list leaves the menu cleared and hidden.
void button_view::popUpSampleMenu(const QPoint& globalPos)
{
    const QStringList samples = dbase::HPlaylistDatabase::getInstance()->getSamples();
    m_sampleMenu->clear();
    if (samples.isEmpty())
        return;
    for (const QString& sample : samples)
        m_sampleMenu->addAction(sample)->setCheckable(true);
    m_sampleMenu->popup(QPoint(globalPos.x() + 25, globalPos.y()));
}

// Sends the picked name as both text and extra on the left-click channel. A load popup becomes a
// sample load, and a select popup becomes an arranger sample load; any other left-click action
// sends nothing.
void button_view::loadSample(QAction* triggered_menu_action)
{
    m_sampleMenu->hide();
    control_value value;
    value.kind = VALUE_string;
    value.text = triggered_menu_action->text();
    value.extra = triggered_menu_action->text();
    if (m_leftClickBinding.action == ACTION_show_popup_sample_load)
        emit do_action(ACTION_sample_load, m_leftClickBinding.channel, value);
    else if (m_leftClickBinding.action == ACTION_show_popup_sample_select)
        emit do_action(ACTION_arranger_sample_load, m_leftClickBinding.channel, value);
}

// Increment and decrement presses only set extra: the current effect when the slot in value
// exists, else 0. A set press lists the effects, skipping those in the first three slots except
// this slot's own effect and "No Effect". Dismissing the menu keeps the slot's effect, so extra
// always holds an index.
void button_view::chooseEffect(Binding& binding, const QPoint& globalPos)
{
    if (m_effects.effects.isEmpty())
        return;
    const QVector<int>& slotList = m_effects.order;
    // Slots are 1-based in value: value 2 reads order[1].
    const int slot = int(binding.value.value) - 1;
    const bool slotKnown = slot >= 0 && slot < slotList.size();
    if (binding.value.kind == VALUE_increment || binding.value.kind == VALUE_decrement) {
        binding.value.extra = slotKnown ? m_effects.current : 0;
        return;
    }
    if (binding.value.kind != VALUE_set)
        return;
    const int current = slotKnown ? slotList[slot] : 0;
    QMenu* menu = touchMenu(this);
    menu->setStyleSheet(QString::fromLatin1(effectMenuStyle));
    for (int i = 0; i < m_effects.effects.size(); ++i) {
        const QString& name = m_effects.effects[i].name;
        const bool inFirstSlots = slotList.mid(0, 3).contains(i);
        if (inFirstSlots && i != current && name != QLatin1String("No Effect"))
            continue;
        menu->addAction(name)->setData(i);
    }
    QAction* chosen = menu->exec(globalPos);
    const int effect = chosen ? chosen->data().toInt() : current;
    menu->close();
    binding.value.kind = VALUE_set;
    binding.value.extra = effect;
}

// Entry k stands for a length of 2^k, so choosing entry 3 sends 8. The entry equal to the current
// value is checked, and exact comparison works because powers of two are exact doubles. Dismissing
// the menu leaves the binding unchanged.
void button_view::chooseLoop(Binding& binding, const QPoint& globalPos)
{
    QMenu* menu = touchMenu(this);
    for (int k = 0; k < int(UILoopLengths.size()); ++k) {
        QAction* entry = menu->addAction(QString::fromLatin1(UILoopLengths[k].name));
        entry->setCheckable(true);
        entry->setChecked(std::pow(2.0, k) == binding.value.value);
        entry->setData(k);
    }
    QAction* chosen = menu->exec(globalPos);
    if (chosen) {
        binding.value.kind = VALUE_set;
        binding.value.value = std::pow(2.0, chosen->data().toInt());
    }
    menu->close();
}

}  // namespace dj::view
