/*
 * A dialog that logs the last kShownLines messages of one controller and sends a typed message to
 * it. The constructor connects the controller engine both ways: incoming input goes to
 * receive_midi_input, which drops other controllers' messages, keeps a rolling list of lines and
 * rewrites the whole log. The send button stays disabled until the line edit holds a full "SS DD
 * VV" line. messageOfLine then turns that line into a wire-order message for the engine.
 */
#include "controllers/editor/midi_debug_widget.h"

#include "controllers/editor/binding_dialog_styles.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/hex_string_validator.h"
#include "controllers/midi_controller.h"
#include "ui_midiDebugWidget.h"

namespace dj {

namespace {

constexpr int kShownLines = 10;
// The length of "SS DD VV": three two-digit bytes and two separators.
constexpr qsizetype kFullLine = 8;

// The low byte as two zero-padded lowercase hex digits, e.g. 9 gives "09".
QString byteText(int byte) { return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')); }

}  // namespace

midiDebugWidget::midiDebugWidget(console_id id, QWidget* parent)
    : QDialog(parent), form(std::make_unique<Ui_midiDebugWidget>()), _console_id(std::move(id)),
      _validator(nullptr)
{
    form->setupUi(this);
    const QString buttons = controller_editor_style::dialogButtons() + QStringLiteral("QPushButton { width: 75; height:23;}");
    form->_sendPushButton->setStyleSheet(buttons);
    form->_exitPushButton->setStyleSheet(buttons);
    setStyleSheet(controller_editor_style::dialogBackground());
    form->_inputLineEdit->setStyleSheet(QStringLiteral("QLineEdit { background: white;color: black;}"));
    form->_sendPushButton->setDefault(true);
    form->_sendPushButton->setEnabled(false);
    _validator = new HexStringValidator(this);
    form->_inputLineEdit->setValidator(_validator);
    form->_inputLineEdit->setToolTip(tr("STATUS DATA1 DATA2"));
    form->_inputLineEdit->setFocus();
    midi::MidiController* engine = midi::MidiController::instance();
    connect(engine, &midi::MidiController::send_midi_input, this, &midiDebugWidget::receive_midi_input);
    connect(this, &midiDebugWidget::send_RAW_midi_message, engine, &midi::MidiController::receive_RAW_midi_message);
    connect(form->_inputLineEdit, &QLineEdit::textChanged, this, &midiDebugWidget::on__inputLineEdit_textChanged);
}

midiDebugWidget::~midiDebugWidget() = default;

QString midiDebugWidget::messageLine(int message, int timestamp)
{
    // A negative stamp is shown as '-' with the hex of its magnitude, e.g. -255 gives "-ff". It is
    // widened to qint64 first so the most negative int negates without overflow.
    const QString stamp = timestamp < 0 ? QLatin1Char('-') + QString::number(-qint64(timestamp), 16)
                                        : QString::number(timestamp, 16);
    // Status is the low byte, e.g. 0x7F3C90 gives "90\t3c\t7f" plus the stamp.
    return byteText(message) + QLatin1Char('\t') + byteText(message >> 8) + QLatin1Char('\t') +
           byteText(message >> 16) + QLatin1Char('\t') + stamp;
}

int midiDebugWidget::messageOfLine(const QString& line)
{
    // Fields are read at fixed positions, which the full-length check on the line edit makes
    // valid. E.g. "90 3C 7F" gives 0x90 + 0x3C*256 + 0x7F*65536 = 0x7F3C90. A field that does not
    // parse counts as 0.
    const int status = line.left(2).toInt(nullptr, 16);
    const int first = line.mid(3, 2).toInt(nullptr, 16);
    const int second = line.right(2).toInt(nullptr, 16);
    return status + first * 256 + second * 65536;
}

void midiDebugWidget::receive_midi_input(dj::console_id devId, int message, int timestamp)
{
    if (!(devId == _console_id))
        return;
    _lines.append(messageLine(message, timestamp));
    // Only the newest kShownLines lines are kept; the oldest is dropped first.
    if (_lines.size() > kShownLines)
        _lines.removeFirst();
    QString text = QStringLiteral("STATUS\tDATA1\tDATA2\tTIMESTAMP\n");
    for (const QString& line : std::as_const(_lines))
        text += line + QLatin1Char('\n');
    form->_logTextEdit->setPlainText(text);
}

void midiDebugWidget::on__sendPushButton_clicked()
{
    emit send_RAW_midi_message(_console_id, messageOfLine(form->_inputLineEdit->text()));
    form->_inputLineEdit->clear();
    form->_sendPushButton->setEnabled(false);
}

void midiDebugWidget::on__exitPushButton_clicked() { accept(); }

void midiDebugWidget::on__inputLineEdit_textChanged(const QString& text)
{
    // Send is enabled only at exactly kFullLine characters.
    form->_sendPushButton->setEnabled(text.size() == kFullLine);
}

}  // namespace dj

#include "moc_midi_debug_widget.cpp"
