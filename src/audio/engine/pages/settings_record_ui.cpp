/*
 * Builds the recording settings page in code and keeps its values under keys of the audio settings
 * group. GetSettings reads each key, writes back a default for a missing or unreadable one, and
 * showRecord puts the result into the controls. apply_settings only checks the file path and marks
 * the page as changed; close_settings then writes every control to the store and publishes the
 * record into global_settings. Cancelling, or closing without an accepted apply, reads the store
 * again instead. The constructor runs this sequence once with notification off, so a complete
 * record is stored and published at start-up.
 */
#include "audio/engine/pages/settings_record_ui.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace dj::audio {

namespace {

// These keys live in the audio group (SETTINGS_audio), not in the record category the page is
// registered under.
const QString kFileSizeKey = QStringLiteral("record-file-size");
const QString kDirectoryKey = QStringLiteral("record-directory");
const QString kFileNameKey = QStringLiteral("record-filename");
const QString kDirectModeKey = QStringLiteral("record-direct-mode");
const QString kBufferSizeKey = QStringLiteral("record-buffer-size");
const QString kEncoderKey = QStringLiteral("record-encoder");
const QString kFormatKey = QStringLiteral("record-format");
const QString kBitrateKey = QStringLiteral("record-bitrate");
const QString kQualityKey = QStringLiteral("encoding-quality");

// Equals the value of the "4 GB" split item, so showRecord finds the default in the split box.
constexpr double kDefaultFileSize = 4194303.0;
const QString kDefaultFileName = QStringLiteral("rec");
// Characters that no folder or file name of a recording may hold.
const QString kForbiddenCharacters = QStringLiteral("*?:<>\"|");

const QString kBrowseButtonStyle =
    QStringLiteral("QPushButton {border-image:url(:/sampler/btn_browse_normal_settings.png);}"
                   "QPushButton:normal {border-image:url(:/sampler/btn_browse_normal_settings.png);}"
                   "QPushButton:hover {border-image:url(:/sampler/btn_browse_over_settings.png);}"
                   "QPushButton:pressed {border-image:url(:/sampler/btn_browse_pressed_settings.png);}"
                   "QPushButton::menu-indicator{background: transparent;}QPushButton { height:22; width: 22;}");

const QString kRefusalStyle =
    QStringLiteral("QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
                   "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
                   "QLabel{font-weight: bold;color:#E6E6E6}"
                   "QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                   "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                   "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
                   "QPushButton::menu-indicator{background: transparent;}QPushButton { height:23; width: 75;}");

// One box item: the shown text and the item data that the code stores.
struct SizeItem {
    const char* text;
    int value;
};
// Split sizes in kilobytes.
constexpr SizeItem kSplitSizes[] = {
    {"650 MB", 665600}, {"700 MB", 716800}, {"1 GB", 1048576}, {"2 GB", 2097152}, {"4 GB", 4194303},
};
// Live-input buffer sizes in megabytes; "200 MB" is the fallback.
constexpr SizeItem kBufferSizes[] = {{"50 MB", 50}, {"100 MB", 100}, {"200 MB", 200}, {"500 MB", 500}};
// Index of the "200 MB" item; it has to follow the order of kBufferSizes and matches the default
// buffer_size of 200.
constexpr int kFallbackBufferIndex = 2;

settings_manager* store() { return settings_manager::instance(); }

// True as soon as any one listed character occurs; an empty text holds none.
bool holdsForbiddenCharacter(const QString& text)
{
    for (const QChar c : kForbiddenCharacters) {
        if (text.contains(c))
            return true;
    }
    return false;
}

QPushButton* browseButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(kBrowseButtonStyle);
    return button;
}

// Takes any iterable of SizeItem; each item's value becomes that entry's item data.
QComboBox* sizeCombo(QWidget* parent, const char* name, const auto& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const SizeItem& item : items)
        combo->addItem(QString::fromLatin1(item.text), item.value);
    return combo;
}

// The index of the first item whose data is `value`, or -1.
int indexOfData(const QComboBox* combo, double value)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toDouble() == value)
            return i;
    }
    return -1;
}

}  // namespace

// The controls are connected before the first record is shown, so their slots set which controls
// are enabled. Setting m_changed forces close_settings to write every key and publish, while
// m_notify false keeps settings_changed from being emitted during construction.
settings_record_ui::settings_record_ui(QWidget* parent) : settings_panel(SETTINGS_record, parent)
{
    buildControls();
    connectControls();
    hideUnshownControls();

    SetDefaultSettings();
    open_settings();
    global_settings.record.set(m_record);
    m_notify = false;
    m_changed = true;
    close_settings();
    m_notify = true;
    m_changed = false;
}

settings_record_ui::~settings_record_ui() = default;

// Looks for "lame" on the executable search path. If it is absent, it returns a path in the
// application directory without checking that a file exists there.
QString settings_record_ui::default_encoder()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("lame"));
    return found.isEmpty() ? get_application_directory() + QStringLiteral("/lame") : found;
}

// ---------------------------------------------------------------- controls

void settings_record_ui::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    m_fileLabel = new QLabel(tr("Recording file:"), this);
    layout->addWidget(m_fileLabel);
    auto* fileRow = new QHBoxLayout();
    fileRow->setSpacing(6);
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("recordFile"));
    m_browseButton = browseButton(this, "recordFileBrowse");
    fileRow->addWidget(m_fileEdit);
    fileRow->addWidget(m_browseButton);
    layout->addLayout(fileRow);

    auto* qualityRow = new QHBoxLayout();
    qualityRow->setSpacing(6);
    m_qualityLabel = new QLabel(tr("Compression Quality "), this);
    // The label keeps a fixed width; only the vertical policy is carried over.
    m_qualityLabel->setSizePolicy(QSizePolicy::Fixed, m_qualityLabel->sizePolicy().verticalPolicy());
    m_qualityLabel->setMaximumSize(150, 60);
    m_qualityCombo = new QComboBox(this);
    m_qualityCombo->setObjectName(QStringLiteral("recordQuality"));
    // Item i shows quality i+1; showRecord relies on this with quality - 1.
    for (int quality = 1; quality <= 10; ++quality)
        m_qualityCombo->addItem(QString::number(quality));
    m_qualityCombo->setSizePolicy(QSizePolicy::Fixed, m_qualityCombo->sizePolicy().verticalPolicy());
    m_qualityCombo->setMaximumSize(60, 60);
    qualityRow->addWidget(m_qualityLabel);
    qualityRow->addWidget(m_qualityCombo);
    qualityRow->addStretch();
    layout->addLayout(qualityRow);

    m_splitLabel = new QLabel(tr("Split file at size:"), this);
    layout->addWidget(m_splitLabel);
    m_splitCombo = sizeCombo(this, "recordSplitSize", kSplitSizes);
    // Preselects the last split item until a record is shown.
    m_splitCombo->setCurrentIndex(m_splitCombo->count() - 1);
    layout->addWidget(m_splitCombo);

    m_formatLabel = new QLabel(QStringLiteral("Format:"), this);
    layout->addWidget(m_formatLabel);
    m_waveRadio = new QRadioButton(QStringLiteral("wave"), this);
    m_waveRadio->setObjectName(QStringLiteral("recordWave"));
    m_mp3Radio = new QRadioButton(QStringLiteral("mp3"), this);
    m_mp3Radio->setObjectName(QStringLiteral("recordMp3"));
    layout->addWidget(m_waveRadio);
    layout->addWidget(m_mp3Radio);

    auto* encoderRow = new QHBoxLayout();
    encoderRow->setSpacing(16);
    m_encoderLabel = new QLabel(QStringLiteral("Encoder:"), this);
    m_encoderEdit = new QLineEdit(this);
    m_encoderEdit->setObjectName(QStringLiteral("recordEncoder"));
    m_encoderBrowseButton = browseButton(this, "recordEncoderBrowse");
    encoderRow->addWidget(m_encoderLabel);
    encoderRow->addWidget(m_encoderEdit);
    encoderRow->addWidget(m_encoderBrowseButton);
    layout->addLayout(encoderRow);

    auto* bitrateRow = new QHBoxLayout();
    m_bitrateLabel = new QLabel(QStringLiteral("Bitrate:"), this);
    m_bitrateCombo = new QComboBox(this);
    m_bitrateCombo->setObjectName(QStringLiteral("recordBitrate"));
    // The order of g_bitrates defines the box index that showRecord and storeControls convert to
    // and from.
    for (const int bitrate : g_bitrates)
        m_bitrateCombo->addItem(QStringLiteral("%1 Kbs").arg(bitrate));
    bitrateRow->addWidget(m_bitrateLabel);
    bitrateRow->addWidget(m_bitrateCombo);
    bitrateRow->addStretch(150);
    layout->addLayout(bitrateRow);

    // The Full and Direct radios have the group box as parent. Auto-exclusive radios only exclude
    // siblings, so they stay independent of the wave/mp3 pair, whose parent is the page.
    m_modeBox = new QGroupBox(this);
    m_modeBox->setStyleSheet(QStringLiteral("border:0;"));
    auto* modeRow = new QHBoxLayout(m_modeBox);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(new QLabel(tr("Record Mode"), m_modeBox));
    modeRow->addItem(new QSpacerItem(30, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_fullRadio = new QRadioButton(tr("Full"), m_modeBox);
    m_fullRadio->setObjectName(QStringLiteral("recordFull"));
    m_fullRadio->setMinimumWidth(50);
    m_directRadio = new QRadioButton(tr("Direct"), m_modeBox);
    m_directRadio->setObjectName(QStringLiteral("recordDirect"));
    modeRow->addWidget(m_fullRadio);
    modeRow->addWidget(m_directRadio);
    modeRow->addStretch();
    layout->addWidget(m_modeBox);

    m_bufferLabel = new QLabel(tr("Record size limit:"), this);
    layout->addWidget(m_bufferLabel);
    m_bufferCombo = sizeCombo(this, "recordBufferSize", kBufferSizes);
    m_bufferCombo->setCurrentIndex(kFallbackBufferIndex);
    layout->addWidget(m_bufferCombo);

    layout->addStretch();
}

void settings_record_ui::connectControls()
{
    connect(m_fileEdit, &QLineEdit::textChanged, this, &settings_record_ui::lineEditTextChanged);
    connect(m_browseButton, &QPushButton::clicked, this, &settings_record_ui::clickedBrowseButton);
    connect(m_waveRadio, &QRadioButton::toggled, this, &settings_record_ui::toggledRadioButton1);
    connect(m_mp3Radio, &QRadioButton::toggled, this, &settings_record_ui::toggledRadioButton2);
    connect(m_fullRadio, &QRadioButton::toggled, this, &settings_record_ui::toggledRadioFull);
    connect(m_directRadio, &QRadioButton::toggled, this, &settings_record_ui::toggledRadioDirect);
    connect(m_encoderEdit, &QLineEdit::textChanged, this, &settings_record_ui::lineEditTextChangedEnc);
    connect(m_encoderBrowseButton, &QPushButton::clicked, this, &settings_record_ui::clickedBrowseButtonEnc);
    connect(m_bitrateCombo, &QComboBox::currentIndexChanged, this, &settings_record_ui::bitrateChanged);
}

void settings_record_ui::hideUnshownControls()
{
    // These controls are hidden but still shown into and read by storeControls, so their values
    // keep being stored.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_formatLabel, m_waveRadio, m_mp3Radio, m_encoderLabel,
                                                           m_encoderEdit, m_encoderBrowseButton, m_bitrateLabel,
                                                           m_bitrateCombo, m_modeBox, m_bufferLabel, m_bufferCombo})
        widget->hide();
}

// ---------------------------------------------------------------- values

void settings_record_ui::SetDefaultSettings()
{
    // mkdir does not create parents, so Records has to come before Mix in this list.
    const QString records = get_user_directory() + QStringLiteral("/Records");
    const QString mix = records + QStringLiteral("/Mix");
    for (const QString& folder : {records, mix}) {
        if (!QFileInfo(folder).isDir())
            QDir().mkdir(folder);
    }
    m_defaults = cfg_record{};
    m_defaults.file_size = kDefaultFileSize;
    m_defaults.directory = mix;
    m_defaults.filename = kDefaultFileName;
    m_defaults.direct_mode = false;
    m_defaults.buffer_size = 200;
    m_defaults.encoder = default_encoder();
    m_defaults.format = 0;
    m_defaults.bitrate = 128;
    m_defaults.quality = 5;
}

// Example: a stored bitrate "abc" fails toInt, so "128" is written back and used.
int settings_record_ui::readInt(const QString& key, int fallback)
{
    bool ok = false;
    const int value = store()->get_property(SETTINGS_audio, key).toInt(&ok);
    if (ok)
        return value;
    store()->set_property(SETTINGS_audio, key, QString::number(fallback));
    return fallback;
}

// An empty stored text counts as missing and is replaced by the fallback.
QString settings_record_ui::readText(const QString& key, const QString& fallback)
{
    const QString value = store()->get_property(SETTINGS_audio, key);
    if (!value.isEmpty())
        return value;
    store()->set_property(SETTINGS_audio, key, fallback);
    return fallback;
}

// The direct mode is never read: it starts off at every start.
void settings_record_ui::GetSettings()
{
    // Starting from the defaults gives the fields that are never read, such as direct_mode, their
    // default values.
    m_record = m_defaults;
    m_record.format = readInt(kFormatKey, m_defaults.format);
    m_record.bitrate = readInt(kBitrateKey, m_defaults.bitrate);
    m_record.buffer_size = readInt(kBufferSizeKey, m_defaults.buffer_size);
    m_record.quality = readInt(kQualityKey, m_defaults.quality);
    m_record.encoder = readText(kEncoderKey, m_defaults.encoder);
    m_record.directory = readText(kDirectoryKey, m_defaults.directory);

    bool ok = false;
    // A size that matches no split item is kept in the record, but the split box then keeps its
    // previous selection.
    const double size = store()->get_property(SETTINGS_audio, kFileSizeKey).toDouble(&ok);
    if (ok) {
        m_record.file_size = size;
    } else {
        // Written as a whole number; the cast truncates any fraction.
        store()->set_property(SETTINGS_audio, kFileSizeKey,
                              QString::number(static_cast<quint64>(m_defaults.file_size)));
    }

    QString name = store()->get_property(SETTINGS_audio, kFileNameKey);
    // An absolute stored name is dropped, because the name is always joined to the directory.
    if (QDir::isAbsolutePath(name))
        name.clear();
    if (name.isEmpty()) {
        name = kDefaultFileName;
        store()->set_property(SETTINGS_audio, kFileNameKey, name);
    }
    m_record.filename = name;
}

QString settings_record_ui::storedPath() const { return m_record.directory + QLatin1Char('/') + m_record.filename; }

// Every toggle and edit below may run the control's slot, which can change
// the current record; the values come from a copy taken first.
void settings_record_ui::showRecord(const cfg_record& shown)
{
    const cfg_record record = shown;
    // Set before the encoder text, because setText runs lineEditTextChangedEnc, which resolves and
    // stores the encoder against this folder.
    m_encoderFolder =
        QDir::isAbsolutePath(record.encoder) ? QFileInfo(record.encoder).absolutePath() : get_application_directory();
    m_encoderEdit->setText(record.encoder);
    m_fileEdit->setText(record.directory + QLatin1Char('/') + record.filename);
    // The file text is already set, so checking a format radio runs chooseFormat and rewrites the
    // shown extension. Example: with format 1, "…/rec.wav" becomes "…/rec.mp3".
    if (record.format == 0 || record.format == 1) {
        (record.format == 0 ? m_waveRadio : m_mp3Radio)->setChecked(true);
    } else {
        // A checked auto-exclusive radio ignores setChecked(false), so exclusivity is turned off
        // while both are cleared.
        m_waveRadio->setAutoExclusive(false);
        m_mp3Radio->setAutoExclusive(false);
        m_waveRadio->setChecked(false);
        m_mp3Radio->setChecked(false);
        m_waveRadio->setAutoExclusive(true);
        m_mp3Radio->setAutoExclusive(true);
    }
    // A bitrate missing from g_bitrates leaves the box at its previous index.
    const auto bitrate = std::find(g_bitrates.begin(), g_bitrates.end(), record.bitrate);
    if (bitrate != g_bitrates.end())
        m_bitrateCombo->setCurrentIndex(static_cast<int>(bitrate - g_bitrates.begin()));
    if (const int split = indexOfData(m_splitCombo, record.file_size); split >= 0)
        m_splitCombo->setCurrentIndex(split);
    (record.direct_mode ? m_directRadio : m_fullRadio)->setChecked(true);
    const int buffer = indexOfData(m_bufferCombo, record.buffer_size);
    m_bufferCombo->setCurrentIndex(buffer >= 0 ? buffer : kFallbackBufferIndex);
    m_qualityCombo->setCurrentIndex(record.quality - 1);
}

// Reads the store on every open, so edits that were not applied are dropped.
void settings_record_ui::open_settings()
{
    GetSettings();
    showRecord(m_record);
}

// Shows the defaults without storing them; they reach the store only through an accepted apply
// followed by a close.
void settings_record_ui::default_settings()
{
    SetDefaultSettings();
    m_record = m_defaults;
    showRecord(m_record);
}

// Clearing m_changed makes the next close_settings read the store again instead of storing.
void settings_record_ui::cancel_settings()
{
    open_settings();
    m_changed = false;
}

void settings_record_ui::close_settings()
{
    if (!m_changed) {
        open_settings();
        return;
    }
    storeControls();
    publish();
    m_changed = false;
}

// Empty file text resets the name, folder and file size to the defaults and ignores the split box.
void settings_record_ui::storeControls()
{
    const QString text = m_fileEdit->text();
    if (text.isEmpty()) {
        m_record.file_size = m_defaults.file_size;
        m_record.filename = m_defaults.filename;
        m_record.directory = m_defaults.directory;
    } else {
        // A relative text is resolved against the stored directory.
        const QFileInfo file(absoluteFilePath());
        m_record.file_size = m_splitCombo->currentData().toDouble();
        m_record.filename = file.fileName();
        m_record.directory = file.absolutePath();
    }
    // If neither format radio is checked, this stores format 1.
    m_record.format = m_waveRadio->isChecked() ? 0 : 1;
    m_record.encoder = m_encoderEdit->text();
    const int bitrate = m_bitrateCombo->currentIndex();
    // Guards against index -1 from an empty box, which would otherwise index g_bitrates.
    if (bitrate >= 0 && bitrate < static_cast<int>(g_bitrates.size()))
        m_record.bitrate = g_bitrates[static_cast<std::size_t>(bitrate)];
    m_record.direct_mode = m_directRadio->isChecked();
    m_record.buffer_size = m_bufferCombo->currentData().toInt();
    // Read from the shown text: item "5" gives 5.
    m_record.quality = m_qualityCombo->currentText().toInt();

    settings_manager* settings = store();
    settings->set_property(SETTINGS_audio, kFileSizeKey, QString::number(static_cast<quint64>(m_record.file_size)));
    settings->set_property(SETTINGS_audio, kDirectoryKey, m_record.directory);
    settings->set_property(SETTINGS_audio, kFileNameKey, m_record.filename);
    settings->set_property(SETTINGS_audio, kDirectModeKey,
                           m_record.direct_mode ? QStringLiteral("1") : QStringLiteral("0"));
    settings->set_property(SETTINGS_audio, kBufferSizeKey, QString::number(m_record.buffer_size));
    settings->set_property(SETTINGS_audio, kEncoderKey, m_record.encoder);
    settings->set_property(SETTINGS_audio, kFormatKey, QString::number(m_record.format));
    settings->set_property(SETTINGS_audio, kBitrateKey, QString::number(m_record.bitrate));
    settings->set_property(SETTINGS_audio, kQualityKey, QString::number(m_record.quality));
}

void settings_record_ui::publish()
{
    global_settings.record.set(m_record);
    if (m_notify)
        emit global_settings.settings_changed(SETTINGS_record);
}

// ---------------------------------------------------------------- checking

QString settings_record_ui::absoluteFilePath() const
{
    const QString text = m_fileEdit->text();
    return QDir::isAbsolutePath(text) ? text : QDir(m_record.directory).absoluteFilePath(text);
}

// Splits at the last '/'. The first part is skipped by the character check, because a drive prefix
// holds ':'; that part must exist as a directory once a '/' is appended. The other folders are
// checked only for forbidden characters, not for existence.
bool settings_record_ui::isValidRecordPath(const QString& path) const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QStringList parts = path.left(slash).split(QLatin1Char('/'));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (holdsForbiddenCharacter(parts[i]))
            return false;
    }
    if (!QFileInfo(parts.first() + QLatin1Char('/')).isDir())
        return false;
    if (name.isEmpty() || holdsForbiddenCharacter(name) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return false;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without an extension is accepted.
    if (dot < 0)
        return true;
    const QString extension = name.mid(dot + 1);
    // With the mp3 format the page itself names the file ".mp3": refusing it would refuse the page's own name.
    return extension == QStringLiteral("wav") || (m_mp3Radio->isChecked() && extension == QStringLiteral("mp3"));
}

// Empty text is refused here. Storing happens later, in close_settings, and only once m_changed is
// set.
bool settings_record_ui::apply_settings()
{
    if (m_fileEdit->text().isEmpty() || !isValidRecordPath(absoluteFilePath())) {
        refusePath();
        return false;
    }
    m_changed = true;
    return true;
}

void settings_record_ui::refusePath()
{
    QMessageBox box(this);
    box.setText(QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">") +
                tr("Not a valid path or file.") + QStringLiteral("</center>"));
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setStyleSheet(kRefusalStyle);
    box.exec();
    // The edit goes back to the stored path, so the refused text is not kept.
    m_fileEdit->setText(storedPath());
}

// ---------------------------------------------------------------- slots

void settings_record_ui::clickedBrowseButton()
{
    // The dialog starts at the stored path and filters wav files only.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Record File..."), storedPath(),
                                                        QStringLiteral("Streamable files (*.wav)"));
    if (chosen.isEmpty())
        return;
    m_fileEdit->setText(chosen);
    // Uses the stored format, not the checked radio. Example: stored format 1 turns a chosen
    // "x.wav" into "x.mp3".
    updateExtension(m_record.format);
}

void settings_record_ui::lineEditTextChanged(const QString&) {}

void settings_record_ui::bitrateChanged(int) {}

// The text is left as is when there is no dot, the last dot lies in a folder part, or the dot is
// the last character. Otherwise format 1 replaces the extension with "mp3", and any other format
// removes it, so "rec.wav" becomes "rec".
void settings_record_ui::updateExtension(int format)
{
    const QString text = m_fileEdit->text();
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < text.lastIndexOf(QLatin1Char('/')) || dot == text.size() - 1)
        return;
    m_fileEdit->setText(format == 1 ? text.left(dot + 1) + QStringLiteral("mp3") : text.left(dot));
}

void settings_record_ui::toggledRadioButton1(bool checked)
{
    if (checked)
        chooseFormat(0);
}

void settings_record_ui::toggledRadioButton2(bool checked)
{
    if (checked)
        chooseFormat(1);
}

// The encoder and its bitrate serve only the mp3 format.
void settings_record_ui::chooseFormat(int format)
{
    const bool mp3 = format == 1;
    m_encoderEdit->setEnabled(mp3);
    m_encoderBrowseButton->setEnabled(mp3);
    m_bitrateCombo->setEnabled(mp3);
    // Runs only when a radio becomes checked, so the extension changes only on a switch of format.
    updateExtension(format);
}

void settings_record_ui::toggledRadioFull(bool checked)
{
    if (checked)
        chooseDirectMode(false);
}

void settings_record_ui::toggledRadioDirect(bool checked)
{
    if (checked)
        chooseDirectMode(true);
}

// The buffer size serves only the direct mode.
void settings_record_ui::chooseDirectMode(bool direct)
{
    // Writes the current record directly, which is why showRecord reads from its own copy.
    m_record.direct_mode = direct;
    m_bufferCombo->setEnabled(direct);
}

void settings_record_ui::clickedBrowseButtonEnc()
{
    // Starts in the folder of the stored encoder, not the one in the edit.
    const QString stored = store()->get_property(SETTINGS_audio, kEncoderKey);
    const QString start = stored.isEmpty() ? get_application_directory() : QFileInfo(stored).absolutePath();
    QFileDialog dialog(this, QStringLiteral("Recorder"), start);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Type"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Recorder (*)"));
    dialog.setViewMode(QFileDialog::Detail);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().first();
    // setText runs lineEditTextChangedEnc, which stores the absolute path at once; the folder is
    // updated afterwards for later relative edits.
    m_encoderEdit->setText(chosen);
    m_encoderFolder = QFileInfo(chosen).absolutePath();
}

// Stores at once, without waiting for Ok. A relative name is looked up in the
// encoder folder; a name that names no file there stores the default encoder.
void settings_record_ui::lineEditTextChangedEnc(const QString& text)
{
    // Not looked up in the working folder first: that is wherever the program was started, so the answer would vary.
    const QString candidate = QDir::isAbsolutePath(text) ? text : m_encoderFolder + QLatin1Char('/') + text;
    // Example: with encoder folder F and text "lame", "F/lame" is stored if it is a file.
    // Otherwise, or for empty text, the default encoder is stored.
    m_record.encoder = !text.isEmpty() && QFileInfo(candidate).isFile() ? candidate : default_encoder();
    store()->set_property(SETTINGS_audio, kEncoderKey, m_record.encoder);
}

}  // namespace dj::audio

#include "moc_settings_record_ui.cpp"
