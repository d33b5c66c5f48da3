/*
 * Builds one route row of the audio page from four combo boxes and a delete button, and keeps the
 * boxes and the route in step. Each fill method clears its box and asks listedRoute whether the
 * route is still in the shared list. It then fills the box from the route and the host's device
 * lists, and may write a default device or channel back into the route. Every box change goes
 * through editRoute, which edits the route and then refills all boxes through UpdateUI. While a
 * fill runs, the Updating guard sets m_updating, so the signals that clearing and filling raise
 * are not taken as user edits.
 */
#include "audio/engine/pages/audio_element_widget.h"

#include "audio/engine/io/audio_routing.h"

#include <QtCore/QDebug>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace dj::audio {

namespace {

// Images for the normal, hover and pressed states of the delete button, and a fixed 26-pixel size.
const QString kDeleteStyle =
    QStringLiteral("QPushButton {border-image:url(:/sampler/remove_normal_settings.png);}"
                   "QPushButton:hover {border-image:url(:/sampler/remove_over_settings.png);}"
                   "QPushButton:pressed {border-image:url(:/sampler/remove_pressed_settings.png);}"
                   "QPushButton { height:26; width: 26;}");

// The box's text of a device: its display name with the kind's suffix; null
// for a kind the boxes do not list.
QString deviceItemText(const AudioDevice& device)
{
    // A kind outside the three cases falls through to the null string, and PopulateComboSoundcard
    // leaves such a device out.
    switch (device.kind()) {
    case AudioDeviceTypeEnum::Default: return device.displayName();
    case AudioDeviceTypeEnum::ASIO: return QStringLiteral("%1 (ASIO)").arg(device.displayName());
    case AudioDeviceTypeEnum::WASAPI: return QStringLiteral("%1 (WASAPI)").arg(device.displayName());
    }
    return QString();
}

// An input device gives its input channel count and any other device its output count;
// PopulateComboChannel builds its entries from this number.
int channelCount(const AudioDevice& device)
{
    return device.isInput() ? device.inputChannels() : device.outputChannels();
}

// Sets the updating flag for the lifetime of the guard.
class Updating {
public:
    // The flag is a reference to the widget's member. The destructor always writes false rather
    // than the earlier value; the fill methods each hold one guard at a time.
    explicit Updating(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Updating() { m_flag = false; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& m_flag;
};

}  // namespace

// Keeps both pointers without owning them; the list is read on every fill and edit, so it has to
// outlive the row. The boxes and the button are children of the row and are deleted with it.
AudioElementWidget::AudioElementWidget(EditedAudioElements* list, AudioElement* route, QWidget* parent)
    : QWidget(parent), m_route(route), m_list(list), m_comboType(new QComboBox(this)),
      m_comboMonoType(new QComboBox(this)), m_comboSoundcard(new QComboBox(this)), m_comboChannel(new QComboBox(this)),
      m_btnDelete(new QPushButton(this))
{
    m_comboType->setObjectName(QStringLiteral("comboType"));
    m_comboMonoType->setObjectName(QStringLiteral("comboMonoType"));
    m_comboSoundcard->setObjectName(QStringLiteral("comboSoundcard"));
    m_comboChannel->setObjectName(QStringLiteral("comboChannel"));
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    SetupUI();
}

AudioElementWidget::~AudioElementWidget() = default;

void AudioElementWidget::SetupUI()
{
    // Takes the channel box's font, sets it to 10 points and gives it to all four boxes.
    QFont font = m_comboChannel->font();
    font.setPointSize(10);
    for (QComboBox* box : {m_comboType, m_comboMonoType, m_comboSoundcard, m_comboChannel}) {
        box->setFont(font);
        // Alternating colours apply to the popup list of each box.
        box->view()->setAlternatingRowColors(true);
    }
    m_btnDelete->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_btnDelete->setStyleSheet(kDeleteStyle);

    // The signals are connected before the first fill, so the fills' setCurrentIndex calls do
    // reach the handlers; the Updating guard makes them return at once.
    connect(m_btnDelete, &QPushButton::clicked, this, &AudioElementWidget::on_btnDelete);
    connect(m_comboType, &QComboBox::currentIndexChanged, this, &AudioElementWidget::on_comboType_changed);
    connect(m_comboMonoType, &QComboBox::currentIndexChanged, this, &AudioElementWidget::on_comboMonoType_changed);
    connect(m_comboSoundcard, &QComboBox::currentIndexChanged, this, &AudioElementWidget::on_comboSoundcard_changed);
    connect(m_comboChannel, &QComboBox::currentIndexChanged, this, &AudioElementWidget::on_comboChannel_changed);

    m_comboType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_comboMonoType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_comboChannel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the device box grows sideways, and it keeps its vertical policy; the other boxes stay
    // at their fixed sizes.
    m_comboSoundcard->setSizePolicy(QSizePolicy::Expanding, m_comboSoundcard->sizePolicy().verticalPolicy());
    m_comboType->setMinimumWidth(100);
    m_comboMonoType->setMinimumWidth(50);
    m_comboChannel->setMinimumWidth(100);

    // First fill. UpdateUI at the end fills every box again after setting the mono box's
    // visibility.
    PopulateComboType();
    PopulateComboMonoType();
    PopulateComboSoundcard();
    PopulateComboChannel();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_comboType);
    layout->addWidget(m_comboMonoType);
    layout->addWidget(m_comboSoundcard);
    // The device box sits in the layout but is hidden. PopulateComboSoundcard still chooses a
    // device and writes it into the route.
    m_comboSoundcard->hide();
    layout->addWidget(m_comboChannel);
    // The stretch pushes the delete button to the right end of the row.
    layout->addStretch();
    layout->addWidget(m_btnDelete);

    UpdateUI();
}

void AudioElementWidget::UpdateUI()
{
    // A route no longer in the list hides the mono box. The fills that follow then leave the type,
    // device and channel boxes empty, while the mono box keeps its items with the first one
    // selected.
    AudioElement* route = listedRoute("UpdateUI");
    m_comboMonoType->setVisible(route && route->mono);
    PopulateComboType();
    PopulateComboMonoType();
    PopulateComboSoundcard();
    PopulateComboChannel();
}

AudioElement* AudioElementWidget::listedRoute(const char* what) const
{
    // Looks the route up by address, not by value, so two routes with equal settings are told
    // apart. A row whose route was erased gets null and writes a debug line.
    if (indexOfAudioElement(*m_list, m_route) >= 0)
        return m_route;
    qDebug() << what << "index not found!";
    return nullptr;
}

// Dereferences m_route directly; each caller here asks only after listedRoute has found the route.
bool AudioElementWidget::isInputRow() const { return m_route->isInput(); }

void AudioElementWidget::PopulateComboType()
{
    Updating updating(m_updating);
    m_comboType->clear();
    const AudioElement* route = listedRoute("PopulateComboType");
    if (!route)
        return;
    const bool input = isInputRow();
    // Each item stores its type key as data, so findData below can match route->type.
    for (auto it = AudioElementDescriptors.cbegin(); it != AudioElementDescriptors.cend(); ++it) {
        // Input rows skip the master and headphone types.
        if (input && (it.key() == AudioElement_Master || it.key() == AudioElement_Headphones))
            continue;
        m_comboType->addItem(it.value(), it.key());
    }
    const int found = m_comboType->findData(int(route->type));
    // A type that is not offered shows the first item; for example, a master route on an input row
    // shows the first item. The route itself is not changed, because the guard makes editRoute
    // return.
    m_comboType->setCurrentIndex(found >= 0 ? found : 0);
}

void AudioElementWidget::PopulateComboMonoType()
{
    Updating updating(m_updating);
    m_comboMonoType->clear();
    // The mono sides are listed whether or not the route is still listed.
    for (auto it = MonoTypeDescriptors.cbegin(); it != MonoTypeDescriptors.cend(); ++it)
        m_comboMonoType->addItem(it.value(), it.key());
    const AudioElement* route = listedRoute("PopulateComboMonoType");
    // Selects by position: mono_type is taken as the item index, with 0 when the route is gone.
    m_comboMonoType->setCurrentIndex(route ? route->mono_type : 0);
}

void AudioElementWidget::PopulateComboSoundcard()
{
    Updating updating(m_updating);
    m_comboSoundcard->clear();
    AudioElement* route = listedRoute("PopulateComboSoundcard");
    if (!route)
        return;
    // A copy of the host's input or output list, matching the row's side.
    const AudioDeviceList devices = isInputRow() ? AudioRouting::copyInputDevices() : AudioRouting::copyOutputDevices();
    for (const auto& device : devices) {
        const QString text = deviceItemText(*device);
        if (!text.isNull())
            m_comboSoundcard->addItem(text, QVariant::fromValue(device));
    }
    // Matches the route's current device by kind and case-insensitive name rather than by pointer.
    // On a match, the route is switched to the box's own device object.
    for (int i = 0; i < m_comboSoundcard->count(); ++i) {
        const auto device = m_comboSoundcard->itemData(i).value<QSharedPointer<AudioDevice>>();
        if (route->device && device->kind() == route->device->kind() &&
            device->name().compare(route->device->name(), Qt::CaseInsensitive) == 0) {
            route->device = device;
            m_comboSoundcard->setCurrentIndex(i);
            return;
        }
    }
    // With no match or no device yet, the first listed device becomes both the selection and the
    // route's device. With an empty list, the route keeps what it had.
    if (m_comboSoundcard->count() > 0) {
        m_comboSoundcard->setCurrentIndex(0);
        route->device = m_comboSoundcard->itemData(0).value<QSharedPointer<AudioDevice>>();
    }
}

void AudioElementWidget::PopulateComboChannel()
{
    Updating updating(m_updating);
    m_comboChannel->clear();
    AudioElement* route = listedRoute("PopulateComboChannel");
    if (!route)
        return;
    const bool input = isInputRow();
    // No device means zero channels and an empty box.
    const int n = route->device ? channelCount(*route->device) : 0;
    // Mono rows list one entry per channel with the 0-based channel as data: 4 output channels
    // give Output 1 to Output 4 with data 0 to 3.
    if (route->mono) {
        const QString text = input ? tr("Input %1") : tr("Output %1");
        for (int i = 1; i <= n; ++i)
            m_comboChannel->addItem(text.arg(i), i - 1);
    } else {
        // Stereo rows list pairs with the pair's first 0-based channel as data: 4 output channels
        // give "Outputs 1&2" (0) and "Outputs 3&4" (2). An input device with one channel gives a
        // single "Input 1" entry.
        for (int i = 0; i < n; i += 2) {
            QString text;
            if (!input)
                text = tr("Outputs %1&%2").arg(i + 1).arg(i + 2);
            else if (n == 1)
                text = tr("Input %1").arg(i + 1);
            else
                text = tr("Inputs %1&%2").arg(i + 1).arg(i + 2);
            m_comboChannel->addItem(text, i);
        }
    }
    // A stored channel that is not in the new list falls back to the first entry, and that entry's
    // channel is written into the route. For example, channel 3 on a stereo row with 4 channels,
    // whose data are 0 and 2, becomes 0.
    const int found = m_comboChannel->findData(route->channel);
    if (found >= 0) {
        m_comboChannel->setCurrentIndex(found);
    } else if (m_comboChannel->count() > 0) {
        m_comboChannel->setCurrentIndex(0);
        route->channel = m_comboChannel->itemData(0).toInt();
    }
}

void AudioElementWidget::on_comboType_changed(int index)
{
    // The item data holds the type as an int, which is cast back to the enum.
    editRoute(index, "on_comboType_changed",
              [&](AudioElement& route) { route.type = AudioElementType(m_comboType->itemData(index).toInt()); });
}

void AudioElementWidget::on_comboMonoType_changed(int index)
{
    editRoute(index, "on_comboMonoType_changed",
              [&](AudioElement& route) { route.mono_type = m_comboMonoType->itemData(index).toInt(); });
}

void AudioElementWidget::on_comboSoundcard_changed(int index)
{
    editRoute(index, "on_comboSoundcard_changed", [&](AudioElement& route) {
        route.device = m_comboSoundcard->itemData(index).value<QSharedPointer<AudioDevice>>();
    });
}

void AudioElementWidget::on_comboChannel_changed(int index)
{
    editRoute(index, "on_comboChannel_changed",
              [&](AudioElement& route) { route.channel = m_comboChannel->itemData(index).toInt(); });
}

void AudioElementWidget::editRoute(int index, const char* what, const std::function<void(AudioElement&)>& change)
{
    // A negative index comes from a box being cleared, and m_updating marks changes that the fills
    // themselves cause; neither counts as an edit.
    if (index < 0 || m_updating)
        return;
    if (AudioElement* route = listedRoute(what))
        change(*route);
    // Every box is refilled because one choice changes the others: a new device changes the
    // channel list. This also runs when the route is no longer listed, and then the boxes are
    // emptied.
    UpdateUI();
}

// The page's handler takes the row out of its layout and erases the route from the list.
void AudioElementWidget::on_btnDelete() { emit signal_delete_audio_element_widget(this); }

}  // namespace dj::audio

#include "moc_audio_element_widget.cpp"
