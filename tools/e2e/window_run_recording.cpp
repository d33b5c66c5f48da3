// The recording step of the window run, with a signed-in account: the record
// button records deck 1 playing for a few seconds and stops; the "Save the
// record" question is answered with "Save And Share"; the engine re-encodes
// the recording as Ogg and the upload dialog comes up over the window; its
// Upload sends the file to the SoundCloud stand-in, and the dialog's
// finished state shows the stand-in's link. The stand-in's list of received
// uploads tells the size and kind of the audio file it got.
#include "window_run.h"

#include "audio/engine/engine_controller.h"
#include "audio/engine/pages/encoding_options.h"
#include "audio/engine/types/audio_record.h"
#include "online/upload_dialog.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

namespace orvane::e2e {

namespace {

// Shared by every wait in this file.
constexpr int kRecordReplyMs = 120000;  // the recorder, the encoder and the upload under load
constexpr int kRecordSeconds = 3;
// 44100 * 2 * 2 = 176400 bytes a second, so three seconds means at least 529200 bytes on disk.
constexpr qint64 kBytesPerSecond = 44100 * 2 * 2;  // at least 16-bit stereo samples
const QString kUploadTitle = QStringLiteral("Deck one live");

// This returns null when no child has that object name; every caller checks for that.
template <class T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

// The encode watcher is connected before the recording starts, so an AUDIO_encode_finished report
// is caught whenever it arrives during the chain. The && chain stops at the first failing link.
// The connection is dropped before returning because its lambda refers to the local `encoded`.
bool WindowRun::shareRecording()
{
    // This step runs only with a signed-in account.
    if (m_options.connect == RunOptions::Connect::none)
        return true;
    beginStep(18, QStringLiteral("a recording shared"));
    QString encoded;
    const QMetaObject::Connection watch =
        connect(m_engine, &dj::audio::BassControl::send_audio_property_changed, this,
                [&](dj::AUDIOEnum property, int, const QVariant& value) {
                    if (property == dj::AUDIO_encode_finished)
                        encoded = value.toString();
                });
    const bool ok = recordDeck1() && saveAndShare() && uploadRecording(encoded);
    disconnect(watch);
    return ok;
}

// Starts the recording, waits until a few seconds are written, stops it.
bool WindowRun::recordDeck1()
{
    // saveAndShare looks up this same button again and clicks it a second time to stop the
    // recording.
    auto* record = qobject_cast<QAbstractButton*>(find("top_volume_widget", "pushButton"));
    if (!record)
        return false;
    QString path;
    // The watcher is connected before the click so the engine's report is not missed. It takes the
    // file path from the channel-0 AUDIO_record report whose recording flag is 1.
    const QMetaObject::Connection watch = connect(
        m_engine, &dj::audio::BassControl::send_audio_property_changed, this,
        [&](dj::AUDIOEnum property, int channel, const QVariant& value) {
            if (property == dj::AUDIO_record && channel == 0 && value.value<dj::AudioRecord>().recording == 1)
                path = value.value<dj::AudioRecord>().path;
        });
    auto* play = qobject_cast<QAbstractButton*>(find("Deck1_subwidget", "play_button_deck1"));
    // The recording is meant to capture deck 1 playing, so deck 1's play button must already be
    // checked.
    if (!play || !play->isChecked())
        return fail(QStringLiteral("deck 1 does not play before the recording"));
    QTest::mouseClick(record, Qt::LeftButton);
    // Both conditions must hold: the button is checked and the engine has reported a path.
    const bool started = waitFor([&] { return record->isChecked() && !path.isEmpty(); }, kRecordReplyMs);
    disconnect(watch);
    if (!started)
        return fail(QStringLiteral("the record button started no recording (checked: %1)").arg(record->isChecked()));
    log(QStringLiteral("the record button started a recording to %1").arg(QFileInfo(path).fileName()));
    const qint64 wanted = kRecordSeconds * kBytesPerSecond;
    // A fresh QFileInfo is built on each poll, so the size is read anew every time.
    if (!waitFor([&] { return QFileInfo(path).size() >= wanted; }, kRecordReplyMs))
        return fail(QStringLiteral("the recording holds %1 bytes, not %2").arg(QFileInfo(path).size()).arg(wanted));
    log(QStringLiteral("the recording holds %1 bytes; the record button stops it").arg(QFileInfo(path).size()));
    return true;
}

// Stops the recording with the record button and answers the modal save
// question while it runs. Each link of the chain is told apart: the click
// reaching the engine's command entry as a record command, the engine's
// report that the recording stopped, and the question itself.
bool WindowRun::saveAndShare()
{
    auto* record = qobject_cast<QAbstractButton*>(find("top_volume_widget", "pushButton"));
    if (!record)
        return false;
    bool stopped = false;
    const QMetaObject::Connection watch =
        connect(m_engine, &dj::audio::BassControl::send_audio_property_changed, this,
                [&](dj::AUDIOEnum property, int, const QVariant&) {
                    if (property == dj::AUDIO_record_stopped)
                        stopped = true;
                });
    QString title;
    // The save question is modal, so it is answered from a timer. Once a title is returned, later
    // ticks do nothing, which keeps it from being answered twice.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        if (title.isEmpty())
            title = answerSaveQuestion();
    });
    answerer.start(50);
    // The mark is taken before the click, so only commands sent after it are searched.
    const std::size_t mark = commandMark();
    QTest::mouseClick(record, Qt::LeftButton);
    const auto stopSent = [&] {
        for (const Command& c : commandsSince(mark)) {
            if (c.action == dj::ACTION_record)
                return true;
        }
        return false;
    };
    const bool sent = waitFor(stopSent, kRecordReplyMs);
    // Each wait runs only if the one before it succeeded, so the failure message below names the
    // first link that broke.
    const bool reported = sent && waitFor([&] { return stopped; }, kRecordReplyMs);
    const bool asked = reported && waitFor([&] { return !title.isEmpty(); }, kRecordReplyMs);
    answerer.stop();
    disconnect(watch);
    if (!sent)
        return fail(QStringLiteral("the record button's second click sent no record command"));
    if (!reported)
        return fail(QStringLiteral("the engine did not report the recording stopped"));
    if (!asked)
        return fail(QStringLiteral("the stopped recording asked no save question"));
    log(QStringLiteral("the record button stopped the recording (button checked: %1); \"%2\" answered with "
                       "\"Save And Share\"")
            .arg(record->isChecked())
            .arg(title));
    return true;
}

// The open save question, when there is one: its "Save And Share" is
// clicked and its title returned; otherwise an empty text.
QString WindowRun::answerSaveQuestion()
{
    auto* question = qobject_cast<dj::audio::Encoding_options*>(QApplication::activeModalWidget());
    if (!question)
        return {};
    QString title;
    // The title is the last non-empty label text in the dialog's child order.
    for (const QLabel* label : question->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            title = label->text();
    }
    for (QPushButton* button : question->findChildren<QPushButton*>()) {
        // The button is clicked only once a title has been found, so a non-empty return always
        // means the question was answered.
        if (button->text() == QLatin1String("Save And Share") && button->isVisible() && !title.isEmpty()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return title;
        }
    }
    return {};
}

// The upload dialog over the window: a title typed, Upload, the link.
bool WindowRun::uploadRecording(const QString& encoded)
{
    UploadDialog* dialog = nullptr;
    // This waits for both the visible dialog and the encoder's file report, because the file's
    // name and size are needed below.
    const auto up = [&] {
        dialog = m_window->findChild<UploadDialog*>();
        return dialog && dialog->isVisible() && !encoded.isEmpty();
    };
    if (!waitFor(up, kRecordReplyMs))
        return fail(QStringLiteral("no upload dialog came up over the window after the encoding of %1")
                        .arg(encoded.isEmpty() ? QStringLiteral("(none reported)") : encoded));
    // The guarded pointer goes null if the dialog is deleted, and the waits below test it before
    // touching the dialog.
    QPointer<UploadDialog> alive(dialog);
    auto* title = child<QLineEdit>(dialog, "titleEdit");
    auto* upload = child<QPushButton>(dialog, "uploadButton");
    auto* cancel = child<QPushButton>(dialog, "cancelButton");
    auto* link = child<QLabel>(dialog, "linkLabel");
    auto* progress = child<QProgressBar>(dialog, "progressBar");
    if (!title || !upload || !cancel || !link || !progress)
        return fail(QStringLiteral("the upload dialog lacks its title, Upload, Cancel, link or progress widgets"));
    if (!QTest::qWaitForWindowExposed(dialog))
        return fail(QStringLiteral("the upload dialog was not shown on the screen"));
    // The dialog's global rectangle is used only to log whether it lies inside the window's
    // rectangle.
    const QRect over = QRect(dialog->mapToGlobal(QPoint()), dialog->size());
    log(QStringLiteral("the upload dialog \"%1\" is up (%2 x %3 at %4,%5, within the window: %6) for %7 of %8 bytes")
            .arg(dialog->windowTitle())
            .arg(dialog->width())
            .arg(dialog->height())
            .arg(over.x())
            .arg(over.y())
            .arg(QRect(m_window->mapToGlobal(QPoint()), m_window->size()).contains(over))
            .arg(QFileInfo(encoded).fileName())
            .arg(QFileInfo(encoded).size()));
    QTest::keyClicks(title, kUploadTitle);
    if (!m_options.screenshot.isEmpty() &&
        !saveWindowWithDialog(dialog, besideScreenshot(QStringLiteral("-upload-editing")), QStringLiteral("editing")))
        return false;
    if (!waitFor([&] { return upload->isEnabled(); }, kRecordReplyMs))
        return fail(QStringLiteral("the dialog's Upload stays disabled"));
    QTest::mouseClick(upload, Qt::LeftButton);
    // Upload is done when the link label gets text. The step also fails if the dialog was deleted
    // meanwhile.
    if (!waitFor([&] { return !alive || !link->text().isEmpty(); }, kRecordReplyMs) || !alive)
        return fail(QStringLiteral("no result reached the dialog after Upload (progress %1)").arg(progress->value()));
    const QString shown = link->text();
    log(QStringLiteral("Upload finished: progress %1, the button reads \"%2\", the link label shows %3")
            .arg(progress->value())
            .arg(cancel->text(), shown));
    const QString base = qEnvironmentVariable("ORVANE_SOUNDCLOUD_API_URL");
    // The finished state must show an anchor into ORVANE_SOUNDCLOUD_API_URL, and the Cancel button
    // must read "Close".
    if (!shown.contains(QLatin1String("<a href=\"") + base) || cancel->text() != QLatin1String("Close"))
        return fail(QStringLiteral("the finished dialog shows no link on %1").arg(base));
    if (!m_options.screenshot.isEmpty() &&
        !saveWindowWithDialog(dialog, besideScreenshot(QStringLiteral("-upload-finished")), QStringLiteral("finished")))
        return false;
    if (!receivedUpload(base, kUploadTitle, QFileInfo(encoded).size()))
        return false;
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Both deletion and hiding count as closed.
    if (!waitFor([&] { return !alive || !alive->isVisible(); }, kRecordReplyMs))
        return fail(QStringLiteral("Close did not close the upload dialog"));
    log(QStringLiteral("Close closed the upload dialog"));
    return true;
}

// The window with the dialog drawn where it stands over it.
bool WindowRun::saveWindowWithDialog(QWidget* dialog, const QString& path, const QString& state)
{
    // Posted events are delivered first, so pending updates are handled before the grab.
    QCoreApplication::sendPostedEvents();
    QImage shot = m_window->grab().toImage();
    {
        QPainter painter(&shot);
        // The offset is the dialog's global position minus the window's. For example, a dialog at
        // 400,300 over a window at 100,50 is drawn at 300,250.
        painter.drawPixmap(dialog->mapToGlobal(QPoint()) - m_window->mapToGlobal(QPoint()), dialog->grab());
    }
    // The painter's scope has ended by this point, so painting is finished before the image is
    // saved.
    if (shot.isNull() || !shot.save(path))
        return fail(QStringLiteral("could not save the window and the dialog to %1").arg(path));
    log(QStringLiteral("the %1 dialog over the window saved to %2 (%3 x %4)")
            .arg(state, path)
            .arg(shot.width())
            .arg(shot.height()));
    return true;
}

// The stand-in's list of received uploads: the last one's audio size and kind.
bool WindowRun::receivedUpload(const QString& base, const QString& title, qint64 encodedBytes)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(base + QStringLiteral("/uploads.json"))));
    if (!waitFor([&] { return reply->isFinished(); }, kRecordReplyMs))
        return fail(QStringLiteral("the stand-in did not list its uploads"));
    // Unreadable JSON, or JSON that is not an array, gives an empty array and ends in the
    // "received no upload" failure.
    const QJsonArray uploads = QJsonDocument::fromJson(reply->readAll()).array();
    reply->deleteLater();
    if (uploads.isEmpty())
        return fail(QStringLiteral("the stand-in received no upload"));
    const QJsonObject last = uploads.last().toObject();
    // JSON numbers come back as doubles, so the value is read that way and then truncated to a
    // whole byte count.
    const qint64 bytes = qint64(last.value(QLatin1String("bytes")).toDouble());
    log(QStringLiteral("the stand-in received \"%1\" with %2 bytes of audio (kind %3)")
            .arg(last.value(QLatin1String("title")).toString())
            .arg(bytes)
            .arg(last.value(QLatin1String("kind")).toString()));
    // The newest upload must have kind "ogg", the title that was typed, and exactly the encoded
    // file's byte size.
    if (last.value(QLatin1String("kind")).toString() != QLatin1String("ogg") || bytes != encodedBytes ||
        last.value(QLatin1String("title")).toString() != title)
        return fail(QStringLiteral("the stand-in did not receive \"%1\" as the encoded Ogg file of %2 bytes")
                        .arg(title)
                        .arg(encodedBytes));
    return true;
}

}  // namespace orvane::e2e
