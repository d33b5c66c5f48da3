#pragma once
// The browser in the views' test window over a real library, with the
// engine installed: the window's actions and the library's actions reach the
// engine's command probe as the start-up wires them. Tracks may be backed by
// real files. The party runner and the file-manager launcher are removed at
// the end.
#include "track_list_view_fixture.h"
#include "test_browser.h"

#include "app/base/app_settings.h"
#include "audio/engine/engine_controller.h"
#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/file_manager_launcher.h"
#include "ui/browser/party_dialog_runner.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/views_bench.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>

#include <memory>

namespace browser_test {

class BrowserEngineActionsTest : public TrackListViewTest {
protected:
    void SetUp() override
    {
        TrackListViewTest::SetUp();
        dj::view::install_skin_font_substitutes();
        engine = std::make_unique<orvane::test::views::BenchEngine>();
        window = std::make_unique<orvane::test::views::TestWindow>();
        engine->connect(window.get());
        QObject::connect(library(), &HPlaylistDatabase::send_ui_action, engine->engine(),
                         &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
    }
    void TearDown() override
    {
        window.reset();
        engine.reset();
        dj::global_settings.learn_mode = false;
        dj::view::setPartyDialogRunner({});
        dj::view::setFileManagerLauncher({});
        TrackListViewTest::TearDown();
    }

    // A browser in the window; `descriptor` names its channel first.
    dj::view::browser_view* makeBrowser(const QString& descriptor = QStringLiteral("default"))
    {
        return makeTestBrowser(window.get(), descriptor);
    }

    // A known track whose file exists (a few bytes).
    static TrackPtr fileTrack(const QString& title)
    {
        TrackPtr track = knownTrack(title);
        const QString file = path(track);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not really sound");
        return track;
    }

    // The browser's menu entry with exactly this text; null when none.
    static QAction* entry(dj::view::browser_view* browser, const QString& text)
    {
        for (QAction* action : browser->findChildren<QAction*>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // The actions the window passed on, of one kind.
    std::vector<orvane::test::views::TestWindow::Sent> sentOf(dj::UIActionEnum action) const
    {
        std::vector<orvane::test::views::TestWindow::Sent> found;
        for (const auto& sent : window->sent) {
            if (sent.action == action)
                found.push_back(sent);
        }
        return found;
    }

    std::unique_ptr<orvane::test::views::BenchEngine> engine;
    std::unique_ptr<orvane::test::views::TestWindow> window;
};

}  // namespace browser_test
