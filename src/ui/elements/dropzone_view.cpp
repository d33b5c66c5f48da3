/*
 * Turns drops from anywhere in the application into loads: watchDrops installs the zone as an
 * application-wide event filter, and eventFilter maps each drag event into the zone and, when the
 * event falls inside, runs the zone's own drag handlers. A URL drop loads its first file onto a
 * deck, a sample slot or an arranger slot, chosen by channel range, or sends a browser error for a
 * file that cannot be read. A text drop naming a deck number asks for a sample taken from that
 * deck. Engine reports for the zone's channel keep m_deckPlaying up to date, and while it is set
 * every drop is refused with an error.
 */
#include "ui/elements/dropzone_view.h"

#include "app/base/common_helpers.h"
#include "ui/elements/button_view.h"
#include "skinxml/elements/dropzone.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

namespace dj::view {

namespace {

QString zoneField(const QStringList& fields, int number)
{
    // Field numbers start at 1, so number 1 reads index 0; a missing field reads as an empty
    // string.
    return fields.value(number - 1);
}

// A drop is worth taking when it carries URLs or text.
void acceptWhenUsable(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Null mime data counts as unusable, and the drag is refused.
    event->setAccepted(data && (data->hasUrls() || data->hasText()));
}

// A path that can be handed to a load: an existing, readable regular file.
bool loadableFile(const QString& path)
{
    const QFileInfo info(path);
    // isFile is false for directories and for paths that do not exist.
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

}  // namespace

dropzone_view::dropzone_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    m_channel = get_channel_id_by_name(zoneField(fields, 1));
    bool ok = false;
    const int number = zoneField(fields, 2).toInt(&ok, 10);
    // "1;7" gives number 7, while "1;x" or "1" gives 0.
    m_number = ok ? number : 0;
    watchDrops();
    // Only the descriptor form looks for the window; if no ancestor is found, the zone stays
    // unconnected.
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
}

dropzone_view::dropzone_view(QWidget* parent, const dj::model::dropzone* model, QImage* skin_image) : QWidget(parent)
{
    // Drop zones draw nothing, so the texture is not read.
    Q_UNUSED(skin_image);
    const QPoint place = positionInParent(parent, model->position());
    m_baseX = place.x();
    m_baseY = place.y();
    m_baseWidth = boundedCoordinate(model->size().width());
    m_baseHeight = boundedCoordinate(model->size().height());
    setGeometry(m_baseX, m_baseY, m_baseWidth, m_baseHeight);
    m_channel = model->channel();
    m_number = model->id();
    watchDrops();
    setObjectName(QStringLiteral("dropzone_view"));
}

// Drops accepted here and below the parent, the application's drag events
// watched, the zone under its siblings.
void dropzone_view::watchDrops()
{
    setAcceptDrops(true);
    QCoreApplication::instance()->installEventFilter(this);
    // Lowered below its siblings, the zone leaves mouse input to the visible elements, and drags
    // over them still reach it through the application filter.
    lower();
    enableDropsBelowParent();
}

dropzone_view::~dropzone_view()
{
    // The application may already be gone during teardown, so its presence is checked before the
    // filter is removed.
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void dropzone_view::enableDropsBelowParent()
{
    QWidget* top = parentWidget();
    if (!top)
        return;
    // findChildren searches recursively, so every descendant of the parent, this zone included, is
    // made to accept drops. Buttons whose default action is toggle_effect are skipped and keep
    // their own setting.
    const auto widgets = top->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        auto* button = qobject_cast<button_view*>(widget);
        if (button && button->getDefaultAction() == ACTION_toggle_effect)
            continue;
        widget->setAcceptDrops(true);
    }
}

void dropzone_view::connectWindow(GUIView* window)
{
    connect(this, &dropzone_view::do_action, window, &GUIView::receive_action);
    connect(this, &dropzone_view::send_error, window, &GUIView::received_error);
    connect(window, &GUIView::send_audio_property_changed, this, &dropzone_view::received_audio_property_changed);
}

bool dropzone_view::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden zone lets every event pass on.
    if (!isVisible())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave) {
        // Leave events from other widgets are ignored; only the zone's own leave event is
        // consumed.
        if (watched != this)
            return false;
        dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
        return true;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // The event position is relative to the watched widget, so it is mapped through global
    // coordinates into the zone's frame.
    const QPoint local = mapFromGlobal(widget->mapToGlobal(drop->position().toPoint()));
    // The bounds are inclusive: a zone 100 wide takes x from 0 to 99, and x = 100 passes through.
    if (local.x() < 0 || local.y() < 0 || local.x() > width() - 1 || local.y() > height() - 1)
        return false;
    if (type == QEvent::DragEnter)
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
    else if (type == QEvent::DragMove)
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
    else
        dropEvent(drop);
    // Consuming the event hides any drag inside the zone from the widget under the cursor.
    return true;
}

void dropzone_view::dragEnterEvent(QDragEnterEvent* event) { acceptWhenUsable(event); }

void dropzone_view::dragMoveEvent(QDragMoveEvent* event) { acceptWhenUsable(event); }

void dropzone_view::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void dropzone_view::dropEvent(QDropEvent* event)
{
    // While the deck plays, the drop is refused before its data is read, and the event is left
    // unaccepted.
    if (m_deckPlaying) {
        refuseWhilePlaying();
        return;
    }
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    if (data->hasUrls()) {
        event->accept();
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty())
            dropUrl(urls.first());
    } else if (data->hasText()) {
        event->accept();
        dropText(data->text());
    }
}

void dropzone_view::refuseWhilePlaying()
{
    registerErrorMetaTypes();
    UIDJError error;
    error.kind = DJERROR_track_load;
    error.text = tr("Playing Deck %1, Stop deck to load a new Track!").arg(m_channel);
    error.priority = 95;
    error.channel = m_channel;
    emit send_error(DJERROR_track_load, m_channel, QVariant::fromValue(error));
}

void dropzone_view::dropUrl(const QUrl& url)
{
    qDebug() << "Dropzone drop url" << url.toString();
    // The local path is taken as it is: on this system a backslash is an
    // ordinary file-name character.
    const QString path = url.toLocalFile();
    control_value value;
    // An unloadable path sends a browser error whose text contains the path; the value's kind is
    // left at its default.
    if (!loadableFile(path)) {
        value.text = QStringLiteral("File %1 does not exist. Please relocate.").arg(path);
        emit do_action(ACTION_browser_error, m_channel, value);
        return;
    }
    value.kind = VALUE_string;
    value.text = path;
    // A channel of 999 or less is a deck load. From 1000 to 9999 it is a sample load, and above
    // that an arranger load; both also carry the path in extra. For example, channel 1003 gives
    // ACTION_sample_load.
    if (m_channel <= 999) {
        emit do_action(ACTION_load, m_channel, value);
        return;
    }
    value.extra = QVariant(path);
    emit do_action(m_channel <= 9999 ? ACTION_sample_load : ACTION_arranger_sample_load, m_channel, value);
}

void dropzone_view::dropText(const QString& text)
{
    // Only sample channels from 1001 to 9999 take text, so channel 1000 does not.
    if (m_channel < 1001 || m_channel > 9999)
        return;
    bool ok = false;
    const int deck = text.toInt(&ok, 10);
    // Only a whole number above 0 names a deck; any other text from another
    // program is taken and does nothing.
    if (!ok || deck <= 0)
        return;
    control_value value;
    // The deck becomes the action's channel and the zone's channel goes into the value: dropping
    // "2" on zone 1005 sends drag2sample on channel 2 with value 1005.
    value.value = double(m_channel);
    emit do_action(ACTION_drag2sample, deck, value);
}

void dropzone_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant)
{
    // Reports for other channels are ignored, and any other property leaves the flag unchanged.
    if (channel != m_channel)
        return;
    if (property == AUDIO_play)
        m_deckPlaying = true;
    else if (property == AUDIO_pause || property == AUDIO_stop || property == AUDIO_track_unloaded)
        m_deckPlaying = false;
}

void dropzone_view::resize_received(float zoom_x, float zoom_y)
{
    // Each zoom starts from the stored base rectangle, not from the current geometry.
    setGeometry(zoomedGeometry(QRect(m_baseX, m_baseY, m_baseWidth, m_baseHeight), zoom_x, zoom_y));
}

}  // namespace dj::view

#include "moc_dropzone_view.cpp"
