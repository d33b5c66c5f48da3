/*
 * One editable row for an output message of a controller. The constructor decodes the message's
 * wire value into a channel, a message kind, a first data byte and an invert box. Only then does
 * it connect these widgets to set the changed flag, so filling them does not count as a user
 * change. savedMessage returns the untouched original unless something changed; otherwise
 * getConsoleMessage rebuilds the message from the widgets. The delete button only emits
 * outputMessageDeleted with the row itself, leaving removal to the receiver.
 */
#include "controllers/editor/midi_maping_output_widget.h"

#include "ui_MidiOutputMappingUI.h"

namespace dj {

namespace {

// The message kinds an output row offers, by the high nibble of the status.
QStringList messageKindTexts()
{
    QStringList texts;
    // Kinds 0 to 7 are listed as bare numbers, so each item's index equals the status high nibble,
    // e.g. 9 is "Note On".
    for (int nibble = 0; nibble < 8; ++nibble)
        texts << QString::number(nibble);
    texts << QStringLiteral("Note Off") << QStringLiteral("Note On") << QStringLiteral("Aftertouch")
          << QStringLiteral("Control") << QStringLiteral("Program") << QStringLiteral("Channel Pressure")
          << QStringLiteral("PitchBend");
    return texts;
}

QStringList firstDataByteTexts()
{
    QStringList texts;
    // Only 0 to 30 are listed; fillNumbers adds a larger stored value as an extra entry.
    for (int number = 0; number <= 30; ++number)
        texts << QString::number(number);
    return texts;
}

constexpr int kLedMax = 31;

}  // namespace

midi_maping_output_widget::midi_maping_output_widget(OutputConsoleMessage message_, QWidget* parent)
    : QWidget(parent), ui(new Ui_MidiOutputMappingUI), message(std::move(message_)), original(message)
{
    ui->setupUi(this);
    ui->_deleteMessagePushButton->setStyleSheet(QStringLiteral("QPushButton { width: 23; height:23;}"));
    const unsigned int wire = message.midiMessage.getValue();
    const int status = int(wire & 0xFFu);
    const int firstData = int((wire >> 8) & 0xFFu);
    fillChannels();
    const int fixed = message.midiMessage.getFixedChannel();
    // A fixed channel wins over the status low nibble. Item data is the channel minus 1, so the
    // index equals the 0 to 15 value, e.g. status 0x93 selects "Channel 4".
    ui->_channelComboBox->setCurrentIndex(fixed >= 0 ? fixed : (status & 0x0F));
    fillNumbers(ui->_typeComboBox, messageKindTexts(), status >> 4);
    fillNumbers(ui->_valueComboBox, firstDataByteTexts(), firstData);
    // Inverted means max is 0, matching how getConsoleMessage writes min and max.
    ui->_invertCheckBox->setChecked(message.max == 0);
    connect(ui->_deleteMessagePushButton, &QPushButton::clicked, this,
            &midi_maping_output_widget::deleteOutputMessageReceived);
    const auto change = [this] { changed = true; };
    connect(ui->_channelComboBox, &QComboBox::currentIndexChanged, this, change);
    connect(ui->_typeComboBox, &QComboBox::currentIndexChanged, this, change);
    connect(ui->_valueComboBox, &QComboBox::currentIndexChanged, this, change);
    connect(ui->_invertCheckBox, &QCheckBox::toggled, this, change);
}

midi_maping_output_widget::~midi_maping_output_widget() { delete ui; }

void midi_maping_output_widget::fillChannels()
{
    ui->_channelComboBox->clear();
    for (int channel = 1; channel <= 16; ++channel)
        ui->_channelComboBox->addItem(tr("Channel ") + QString::number(channel, 16), channel - 1);
}

// Fills `box` with `texts` numbered from 0 and selects `selected`; a number
// beyond the list gets one more entry of its own at the end.
void midi_maping_output_widget::fillNumbers(QComboBox* box, const QStringList& texts, int selected)
{
    box->clear();
    for (int number = 0; number < texts.size(); ++number)
        box->addItem(texts.at(number), number);
    if (selected >= texts.size())
        box->addItem(QString::number(selected), selected);
    box->setCurrentIndex(box->findData(selected));
}

OutputConsoleMessage midi_maping_output_widget::getConsoleMessage()
{
    const unsigned int channel = ui->_channelComboBox->currentData().toUInt();
    const unsigned int kind = ui->_typeComboBox->currentData().toUInt();
    const unsigned int firstData = ui->_valueComboBox->currentData().toUInt();
    const bool inverted = ui->_invertCheckBox->isChecked();
    // Besides returning the rebuilt message, this also overwrites the member message.
    message.min = inverted ? kLedMax : 0;
    message.max = inverted ? 0 : kLedMax;
    // The status byte is kind*16+channel and the first data byte goes in the second byte; the
    // third byte stays 0. E.g. kind 11, channel 2, data 7 gives 0xB2 + 7*256 = 0x07B2, which is
    // byte-reversed before parsing.
    const unsigned int wire = (kind * 16 + channel) + firstData * 256;
    message.midiMessage = MidiMessageParser(midi_endian_reverse(wire));
    return message;
}

OutputConsoleMessage midi_maping_output_widget::savedMessage()
{
    return changed ? getConsoleMessage() : original;
}

void midi_maping_output_widget::deleteOutputMessageReceived() { emit outputMessageDeleted(this); }

}  // namespace dj

#include "moc_midi_maping_output_widget.cpp"
