/*
 * Provides a test fixture for the recording upload dialog, built on top of the connect page's
 * fixture. SetUp adds several pieces to the base fixture: the settings window with an audio panel
 * ahead of the connect page, a wide avatar, a successful upload answer on the tracks path, and a
 * 200 kB recording in a temporary folder. It also swaps the dialog's file-question and info-box
 * hooks for lambdas that return `chosenFile` and record each call in `questions` or `boxes`. Tests
 * then open the dialog, reach its widgets by object name and inspect the multipart forms the
 * server received. TearDown destroys the dialog before it clears the hooks.
 */
#pragma once
// The recording upload dialog's fixture: the connect page's fixture (a
// loopback HTTPS server trusted by this process as both SoundCloud hosts,
// the account answers, a home of the test's own) with the settings window
// installed, the connect page registered after another page, the server
// answering uploads, a recording file, and the dialog's questions answered.
#include "app/core/gui_services.h"
#include "app/core/settings_panel.h"
#include "app/core/settings_window.h"
#include "online/connect/connect_page_fixture.h"
#include "online/soundcloud/track_uploader.h"
#include "online/upload_dialog.h"
#include "online/upload_dialogs.h"
#include "online/soundcloud/multipart_reader.h"

#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>

#include <memory>
#include <vector>

namespace orvane::test {

class UploadDialogFixture : public ConnectPageFixture {
protected:
    // The link the default upload answer carries; tests compare the shown and copied link with it.
    static constexpr char kPermalink[] = "https://127.0.0.1/jane/friday-mix";

    // One info box the dialog asked for, kept in `boxes` in the order of the calls.
    struct Box {
        QString title;
        QString text;
    };

    void SetUp() override
    {
        // If the base fixture failed fatally, nothing here runs on its half-built state.
        ConnectPageFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        dj::install_settings_window();
        // The audio panel is registered first, so the connect page is not the only tab and showing
        // it means switching to it.
        store()->register_settings_panel(dj::SETTINGS_audio, new dj::settings_panel(dj::SETTINGS_audio));
        // The page must exist before the next line registers it.
        makePage();
        store()->register_settings_panel(dj::SETTINGS_connect, page.get());
        server->answer(QStringLiteral("/avatar.png"), widePicture());
        // Every upload by default gets status 201 and a JSON body holding `kPermalink`; tests may
        // replace this answer at any time.
        answerUpload(QByteArray("{\"permalink_url\":\"") + kPermalink + "\"}");
        // 200 * 1000 = 200 000 bytes, small enough that an upload at full pace ends at once.
        recording = makeFile(QStringLiteral("rec.ogg"), 200 * 1000);
        // The hook records caption, folder and filter, then returns whatever the test put in
        // `chosenFile`; an empty string stands for a cancelled choice.
        dj::online::UploadDialogs::setFileQuestion(
            [this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
                questions << QStringList{caption, folder, filter};
                return chosenFile;
            });
        // Boxes are recorded instead of shown, so no modal window blocks the test.
        dj::online::UploadDialogs::setInfoBox(
            [this](QWidget*, const QString& title, const QString& text) { boxes.push_back({title, text}); });
    }

    void TearDown() override
    {
        // The dialog goes first, while the hooks are still set; both lambdas capture `this`, so
        // clearing them afterwards leaves no hook pointing into a finished fixture.
        dialog.reset();
        dj::online::UploadDialogs::setFileQuestion({});
        dj::online::UploadDialogs::setInfoBox({});
        // The settings window may never have been created, so it is hidden only if present.
        if (QWidget* window = store()->settings_window())
            window->hide();
        ConnectPageFixture::TearDown();
        dj::settings_manager::set_window_factory({});
    }

    // An avatar twice as wide as high.
    static Answer widePicture()
    {
        Answer answer = picture();
        QImage image(QSize(64, 32), QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        // The base picture's answer is kept for its other fields; only the body is replaced by a
        // 64 x 32 PNG.
        answer.body.clear();
        QBuffer buffer(&answer.body);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return answer;
    }

    // Replaces the answer for the tracks path, so a later call changes what the next upload
    // receives.
    void answerUpload(const QByteArray& body, int status = 201)
    {
        Answer answer = json(body);
        answer.status = status;
        server->answer(QStringLiteral("/tracks.json"), answer);
    }

    // A file of `size` pseudo-random bytes in the test's folder; its path.
    QString makeFile(const QString& name, qint64 size)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT lets the helper still return a path while the failure is
        // recorded.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Uninitialized is enough because the loop overwrites every byte; a size of 0 gives an
        // empty file.
        QByteArray block(size, Qt::Uninitialized);
        // A fixed seed mixed with the size, so equal sizes always give the same bytes and
        // different sizes give different streams.
        quint32 state = 0x2545f491u ^ quint32(size);
        for (char& byte : block) {
            // One linear congruential step modulo 2^32; the top 8 bits of the state become the
            // byte.
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        file.write(block);
        return path;
    }

    QString makePicture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Signed in with the avatar loaded.
    ::testing::AssertionResult signInWithAvatar()
    {
        if (!signIn())
            return ::testing::AssertionFailure() << "no sign-in";
        // The avatar loads after sign-in; waiting for it lets the dialog opened next show the
        // scaled avatar.
        if (!QTest::qWaitFor([&] { return !page->getSoundCloudProfile()->getAvatarPixmap().isNull(); }, kWaitMs))
            return ::testing::AssertionFailure() << "no avatar";
        return ::testing::AssertionSuccess();
    }

    UploadDialog& openDialog(const QString& path = QString())
    {
        // The old dialog is destroyed before the new one is built, so two are never alive at once
        // through the fixture.
        dialog.reset();
        // An empty path stands for the fixture's recording.
        dialog = std::make_unique<UploadDialog>(path.isEmpty() ? recording : path);
        return *dialog;
    }

    template <typename T>
    T* form(const char* name) const
    {
        // findChild searches all descendants by object name; a miss is recorded with the name that
        // was asked for.
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    // Upload pressed; true once the result shows (the cancel button reads
    // "Close").
    bool uploadToTheEnd()
    {
        form<QPushButton>("uploadButton")->click();
        // Gives false if the text does not change within kWaitMs.
        return QTest::qWaitFor([&] { return form<QPushButton>("cancelButton")->text() == QStringLiteral("Close"); },
                               kWaitMs);
    }

    // The uploads the server received, in order.
    QList<LoopbackHttpServer::Request> uploads() const
    {
        QList<LoopbackHttpServer::Request> found;
        for (const auto& request : server->requests()) {
            // The query (the client id) is cut off, so only the path is compared.
            if (QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0) == QStringLiteral("/tracks.json"))
                found.append(request);
        }
        return found;
    }

    // The form of the `index`th upload the server received.
    QList<FormPart> sentForm(int index = 0)
    {
        const QList<LoopbackHttpServer::Request> sent = uploads();
        // The failure is recorded, and an empty list is returned instead of reading past the end.
        EXPECT_GT(sent.size(), index);
        if (sent.size() <= index)
            return {};
        // The request is handed to partsOf together with a path in the test's folder.
        return partsOf(sent.at(index), files.filePath(QStringLiteral("body.bin")));
    }

    // Gives the first part with that name, or null if there is none.
    static const FormPart* partNamed(const QList<FormPart>& parts, const char* name)
    {
        for (const FormPart& part : parts) {
            if (part.name == QLatin1String(name))
                return &part;
        }
        return nullptr;
    }

    static QString textOf(const QList<FormPart>& parts, const char* name)
    {
        const FormPart* part = partNamed(parts, name);
        // "<missing>" makes a failed comparison show that the part was absent rather than empty.
        return part ? part->text : QStringLiteral("<missing>");
    }

    // The folder for every file the tests make; QTemporaryDir removes it when the fixture ends.
    QTemporaryDir files;
    QString recording;
    // What the file-question hook returns on its next call.
    QString chosenFile;
    // One entry (caption, folder, filter) for each file question the dialog asked.
    QList<QStringList> questions;
    std::vector<Box> boxes;
    // The dialog under test, owned here until TearDown or the next openDialog.
    std::unique_ptr<UploadDialog> dialog;
};

}  // namespace orvane::test
