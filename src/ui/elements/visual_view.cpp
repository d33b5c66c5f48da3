/*
 * Builds a display-only visual from a ";"-separated descriptor and wires it to whatever feeds its
 * source. The constructor parses the descriptor first, which loads the pictures, sets the fixed
 * size and picks type, source and channel. Only after that does it convert the pictures, take
 * their copies, set the tooltip and connect signals. The engine connections depend on the source.
 * Settings changes always arrive. The main window's relay is connected only when a
 * "resizable_skin" ancestor exists at construction time.
 */
#include "ui/elements/visual_view.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "audio/engine/engine_controller.h"
#include "library/db/playlist_database.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/picture_cache.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace dj::view {

// All ten flags start false.
std::array<bool, 10> cue_array{};

namespace {

// The row id of `name` in a keyword table; `fallback` when no row matches.
template <std::size_t N>
int rowOf(const std::array<UIKeywordRow, N>& table, const QString& name, int fallback)
{
    // Linear scan with a case-sensitive match, so the first row whose keyword equals `name` wins.
    for (const UIKeywordRow& row : table) {
        if (name == QLatin1String(row.keyword))
            return row.id;
    }
    return fallback;
}

// Directions a linear visual accepts; any other word gives "up".
int directionOf(const QString& name)
{
    // Unknown words fall back to kUp. A row id past kRight, such as kCw (4), is also turned into
    // kUp, so a linear visual only moves along an axis.
    const int id = rowOf(UIDirections, name, visual_view::kUp);
    return id <= visual_view::kRight ? id : visual_view::kUp;
}

}  // namespace

visual_view::visual_view(QWidget* parent, QString descriptor) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    readDescriptor(descriptor);
    // This must run after readDescriptor, because only the linear type loads these pictures there;
    // for other types they stay null. The copies are what scaling later replaces.
    m_normal = m_normal.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_selected = m_selected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_normalCopy = m_normal;
    m_selectedCopy = m_selected;
    m_level = 0.0;
    m_trackLength = 0.0;
    m_lastDrawn = -1.0;
    // The range check also covers kNoSource (-1), so a view without a source gets no tooltip.
    if (m_source >= 0 && m_source < int(UIVisualSources.size()))
        setToolTip(QCoreApplication::translate("VisualString", UIVisualSources[std::size_t(m_source)].description));
    connect(&global_settings, &app_settings::settings_changed, this, &visual_view::app_settings_changed);
    connectSources();
    setCursor(Qt::ArrowCursor);
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
}

void visual_view::connectWindow(GUIView* window)
{
    connect(window, &GUIView::send_audio_property_changed, this, &visual_view::received_audio_property_changed);
}

visual_view::~visual_view() = default;

void visual_view::readDescriptor(const QString& descriptor)
{
    // A descriptor of fewer than nine fields reads the rest as empty.
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    const QString picture = fields.value(0);
    m_channel = get_channel_id_by_name(fields.value(2));
    m_type = rowOf(UIVisualTypes, fields.value(3), kOnoff);
    bool ok = false;
    // A factor that does not parse, including an empty field, becomes 0.
    const int factor = fields.value(5).toInt(&ok, 10);
    m_factor = ok ? factor : 0;
    // The reference geometry is fixed at (38, 9) with the size of the first frame.
    if (m_type == kCustom) {
        m_frames.append(loadPicture(skinPicturePath(picture, QStringLiteral(".png"))));
        m_orientation = rowOf(UIOrientations, fields.value(6), kProgressBar);
        setFixedSize(m_frames.first().size());
        m_referenceSize = m_frames.first().size();
        m_referenceX = 38;
        m_referenceY = 9;
    }
    if (m_type == kLinear) {
        m_orientation = rowOf(UIOrientations, fields.value(6), kProgressBar);
        m_direction = directionOf(fields.value(1));
    }
    // The source is read only after the type branches, yet the second custom block below needs it.
    // That is why this block is split in two.
    m_source = rowOf(UIVisualSources, fields.value(4), kNoSource);
    m_selectedStep = 0;
    if (m_type == kLinear)
        loadLinearPictures(fields);
    if (m_type == kCustom) {
        m_hasPictures = true;
        if (m_source == kAlbumArt || m_source == kPosition) {
            if (m_source == kAlbumArt)
                connect(dbase::HPlaylistDatabase::getInstance(), &dbase::HPlaylistDatabase::updateCoverForTrack, this,
                        &visual_view::updateCoverForTrack);
            // Album art and position visuals get a second frame from the same picture, and the
            // view takes that frame's size.
            m_frames.append(loadPicture(skinPicturePath(picture, QStringLiteral(".png"))));
            setFixedSize(m_frames.last().size());
        }
    }
    if (m_type == kLengthInCircles)
        m_hasPictures = true;
}

void visual_view::loadLinearPictures(const QStringList& fields)
{
    // Linear views let mouse events pass through to the widgets beneath them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString picture = fields.value(0);
    m_normal = loadPicture(skinPicturePath(picture, QStringLiteral("_normal.png")));
    m_selected = loadPicture(skinPicturePath(picture, QStringLiteral("_selected.png")));
    // With neither picture present, the view draws colour bars at most 15 pixels high. Empty
    // colour fields keep the default colours.
    if (m_normal.isNull() && m_selected.isNull()) {
        m_hasPictures = false;
        setMaximumHeight(15);
        if (!fields.value(7).isEmpty())
            m_backColour = QColor::fromString(fields.value(7));
        if (!fields.value(8).isEmpty())
            m_foreColour = QColor::fromString(fields.value(8));
        return;
    }
    m_hasPictures = true;
    setFixedSize(m_normal.size());
}

void visual_view::connectSources()
{
    audio::BassControl* engine = audio::BassControl::instance();
    // Meters come from the engine's visuals signal and play positions from its position signal.
    // Every other source depends on the window relay. Progress views paint their whole area, so
    // they are marked opaque.
    switch (m_source) {
    case kBeat:
    case kLevel:
    case kLevelLeft:
    case kLevelRight:
    case kCpu:
    case kBattery:
        connect(engine, &audio::BassControl::send_audio_visuals_changed, this,
                &visual_view::received_audio_visual_changed);
        break;
    case kRotationSource:
    case kPosition:
    case kSamplePosition:
        connect(engine, &audio::BassControl::send_audio_position_changed, this,
                &visual_view::received_audio_position_changed);
        break;
    case kProgress: setAttribute(Qt::WA_OpaquePaintEvent); break;
    default: break;
    }
}

// Resizing does nothing here; only resize_received rescales.
void visual_view::resizeEvent(QResizeEvent*) {}

int visual_view::towardZero(double value)
{
    // NaN maps to 0. The clamp keeps the cast within int range, and the cast truncates toward
    // zero, so -2.7 gives -2 and 3e12 gives 1000000000.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -1.0e9, 1.0e9));
}

}  // namespace dj::view

#include "moc_visual_view.cpp"
