// The browser's scroll sliders, relays to the main window and resize rules.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_list_view.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

namespace dj::view {

namespace {

void followRange(QSlider* slider, int min, int max)
{
    // Equal bounds mean there is nothing to scroll, so the slider hides. When min is greater than
    // max the slider is left as it was.
    if (min < max) {
        slider->setRange(min, max);
        slider->show();
    } else if (min == max) {
        slider->hide();
    }
}

}  // namespace

// Scrollbar and slider mirror each other. QAbstractSlider::setValue emits valueChanged only on a
// real change, so the echo stops there.
void browser_view::treeVertScrollChanged(int value) { m_treeSlider->setValue(value); }
void browser_view::treeVertSliderChanged(int value) { m_tree->verticalScrollBar()->setValue(value); }
void browser_view::setTreeVertScrollVisible(int min, int max) { followRange(m_treeSlider, min, max); }
void browser_view::tableVertScrollChanged(int value) { m_tableSlider->setValue(value); }
void browser_view::tableVertSliderChanged(int value) { m_table->verticalScrollBar()->setValue(value); }
void browser_view::setTableVertScrollVisible(int min, int max) { followRange(m_tableSlider, min, max); }

void browser_view::sendToWindow(dj::UIActionEnum action, int channel, const QString& text)
{
    dj::control_value value;
    value.text = text;
    emit do_action(action, channel, value);
}

void browser_view::LoadingFilesMessageSlot(QString message)
{
    // Only the application's browser relays loading messages.
    if (m_channel == 0)
        sendToWindow(dj::ACTION_loading_files, 0, message);
}

void browser_view::updateTotalTime()
{
    sendToWindow(dj::ACTION_browser_displayTracks_number_duration, m_channel,
                 m_table->trackModel()->GetTotalTimeString());
}

void browser_view::ShowDeckPanel()
{
    // Deck 1 if the panel names contain "left", otherwise deck 2.
    const int channel = m_panelNames.contains(QLatin1String("left")) ? 1 : 2;
    if (dj::global_settings.learn_mode) {
        dj::control_value value;
        value.text = m_panelNames;
        dj::global_settings.notify_learn_control(dj::ACTION_show_panel, channel, value);
        return;
    }
    sendToWindow(dj::ACTION_show_panel, channel, m_panelNames);
}

void browser_view::resize_received(float zoom_x, float zoom_y)
{
    // The base rectangle is scaled, and int() truncates. For example, 101 × 0.5 gives 50.
    setGeometry(int(m_baseX * zoom_x), int(m_baseY * zoom_y), int(m_baseWidth * zoom_x), int(m_baseHeight * zoom_y));
}

void browser_view::SplitterMoved(int pos, int index)
{
    Q_UNUSED(pos);
    Q_UNUSED(index);
}

bool browser_view::shownListHasPlayedTrack()
{
    // Null entries are skipped. One played track in shown list 0 is enough.
    const dj::dbase::TrackList tracks = dj::dbase::HPlaylistDatabase::getInstance()->trackList(0);
    for (const auto& track : tracks)
        if (track && track->playedSinceStart())
            return true;
    return false;
}

void browser_view::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int height = event->size().height();
    // m_tallEnough also gates the create-playlist button in the selection handlers.
    m_tallEnough = height > 190;
    const QItemSelectionModel* selection = m_table->selectionModel();
    // The create-playlist button is only touched while rows are selected.
    if (selection && !selection->selectedRows().isEmpty())
        m_buttons[CreatePlaylistButton]->setVisible(m_tallEnough);
    m_buttons[ClearPlayed]->setVisible(height > 227 && shownListHasPlayedTrack());
    // The ManageLibrary button may be absent, so it is checked before use.
    if (m_buttons[ManageLibrary])
        m_buttons[ManageLibrary]->setVisible(height > 173);
}

// Focus entering the tree or the table moves the browser's focus looks;
// the event goes on to the view.
bool browser_view::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_tree)
            FocusChanged(true);
        else if (watched == m_table)
            FocusChanged(false);
    }
    // The base result is returned, so the focus event still reaches the view.
    return QWidget::eventFilter(watched, event);
}

}  // namespace dj::view
