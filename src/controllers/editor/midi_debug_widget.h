#pragma once
// The MIDI monitor of one controller ("MIDI debug tool"): shows the last 10
// messages the controller sent (status, data bytes and time stamp in
// hexadecimal) and sends typed three-byte messages to it through the
// controller engine. Run modally for one look; GUI thread only.
#include "controllers/types/console_id.h"

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <memory>

class Ui_midiDebugWidget;

namespace dj {

class HexStringValidator;

class midiDebugWidget : public QDialog {
    Q_OBJECT
public:
    explicit midiDebugWidget(console_id id, QWidget* parent = nullptr);
    ~midiDebugWidget() override;
    midiDebugWidget(const midiDebugWidget&) = delete;
    midiDebugWidget& operator=(const midiDebugWidget&) = delete;

    // One line of the log: the three bytes of a message in wire order and
    // the time stamp, in hexadecimal, separated by tabs.
    static QString messageLine(int message, int timestamp);
    // The message (wire order) of a full send line "SS DD VV".
    static int messageOfLine(const QString& line);

signals:
    void send_RAW_midi_message(dj::console_id devId, int message);

public slots:
    void receive_midi_input(dj::console_id devId, int message, int timestamp);
    void on__sendPushButton_clicked();
    void on__exitPushButton_clicked();
    void on__inputLineEdit_textChanged(const QString& text);

private:
    std::unique_ptr<Ui_midiDebugWidget> form;
    console_id _console_id;
    QStringList _lines;
    HexStringValidator* _validator;
};

}  // namespace dj
