#pragma once
// The update checker wired to the about page as the application controller
// wires them, over a loopback HTTP server that plays the update server. The
// page's boxes are answered "Yes" (or "Ok") and recorded; the Downloads and
// temporary folders are those of the isolated test home.
#include "settings/settings_about.h"
#include "settings/update_checker.h"
#include "support/loopback_http_server.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test::update {

inline const QString kFolder = QStringLiteral("/pub/webupdate/ORVANE40");
inline const QString kVersionPath = kFolder + QStringLiteral("/orvane_linux.txt");

inline QString downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// Everything in `folder`, hidden files included.
inline QStringList folderContent(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Waits (running events) until `done` holds, at most 2 minutes.
template <typename Done>
bool waitUntil(Done done)
{
    return QTest::qWaitFor(done, 120000);
}

// The about page's controls, found by their names.
struct AboutForm {
    explicit AboutForm(const QWidget& page)
        : labelImage(find<QLabel>(page, "labelImage"))
        , labelVersion(find<QLabel>(page, "labelVersion"))
        , logo_widget(find<QWidget>(page, "logo_widget"))
        , check_update_button(find<QPushButton>(page, "check_update_button"))
        , updateButton(find<QPushButton>(page, "updateButton"))
        , progress_download(find<QProgressBar>(page, "progress_download"))
        , labelCopyright(find<QLabel>(page, "labelCopyright"))
        , labelAbout(find<QLabel>(page, "labelAbout"))
        , labelThirdParty(find<QLabel>(page, "labelThirdParty"))
    {
    }
    template <typename T>
    static T* find(const QWidget& page, const char* name)
    {
        T* child = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << name;
        return child;
    }

    QLabel* labelImage;
    QLabel* labelVersion;
    QWidget* logo_widget;
    QPushButton* check_update_button;
    QPushButton* updateButton;
    QProgressBar* progress_download;
    QLabel* labelCopyright;
    QLabel* labelAbout;
    QLabel* labelThirdParty;
};

struct Road {
    explicit Road(LoopbackHttpServer& server, int silenceMs = 5000)
        : checker(server.url(kFolder), silenceMs)
        , page(&checker, nullptr)
        , ui(page)
    {
        using dj::common::updateChecker;
        page.setMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.windowTitle() + QStringLiteral(": ") + box.text();
            box.show();
            QAbstractButton* answer = box.buttons().value(0);
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == (answerYes ? QStringLiteral("Yes") : QStringLiteral("No")))
                    answer = button;
            }
            answer->click();
        });
        QObject::connect(&checker, &updateChecker::new_version_found, &page, &dj::settings_about::show_update_button);
        QObject::connect(&checker, &updateChecker::setup_downloaded, &page, [this](const QString& path) {
            downloaded << path;
        });
        QObject::connect(&checker, &updateChecker::setup_downloaded, &page, &dj::settings_about::hide_update_button);
        QObject::connect(&checker, &updateChecker::transfer_progress, &page, &dj::settings_about::update_progress_bar);
        QObject::connect(&checker, &updateChecker::transfer_progress, &page, [this] {
            if (!bar()->isHidden() && bar()->maximum() == 0)
                sawBusyBar = true;
        });
        QObject::connect(&checker, &updateChecker::send_error, &page, &dj::settings_about::error_received);
        QObject::connect(&page, &dj::settings_about::set_apply_button_enable, &page,
                         [this](bool enable) { okEnabled << enable; });
    }

    const AboutForm* form() const { return &ui; }
    QProgressBar* bar() const { return ui.progress_download; }

    // The check runs to its end.
    bool check()
    {
        checker.get_new_version();
        return waitUntil([this] { return checker.get_status() != dj::common::updateChecker::Checking; });
    }
    // The offer is taken: the page asks and the download runs to its end.
    bool download()
    {
        page.check_update();
        form()->updateButton->click();
        return waitUntil([this] { return checker.get_status() != dj::common::updateChecker::Downloading; });
    }

    // Idle (or done): the check button alone.
    bool idle() const
    {
        return !form()->check_update_button->isHidden() && form()->updateButton->isHidden() && bar()->isHidden();
    }

    dj::common::updateChecker checker;
    dj::settings_about page;
    AboutForm ui;
    bool answerYes = true;
    QStringList boxes;
    QStringList downloaded;
    QList<bool> okEnabled;
    bool sawBusyBar = false;
};

// A test with an update server on 127.0.0.1 and empty Downloads.
class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        // Nothing but the loopback is ever handed to the checker.
        ASSERT_EQ(server.url().host(), QStringLiteral("127.0.0.1"));
        QDir(downloadsFolder()).removeRecursively();
    }
    void offerVersion(const QByteArray& answer)
    {
        server.answer(kVersionPath, {200, "text/plain", answer});
    }
    void offerInstaller(const QString& name, const LoopbackHttpServer::Answer& answer)
    {
        server.answer(kFolder + QLatin1Char('/') + name, answer);
    }

    LoopbackHttpServer server;
};

}  // namespace orvane::test::update
