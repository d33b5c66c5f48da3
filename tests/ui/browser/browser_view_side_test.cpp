// The browser's extension button, revealing a track in the file manager
// (through a test launcher) and the library-management menu.
#include "browser_engine_actions_fixture.h"

#include "ui/browser/icon_button.h"
#include "ui/browser/track_list_view.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace browser_test {
namespace {

using dj::view::browser_view;

// Adds a file-manager launcher that records URLs instead of opening anything, so the reveal action
// can be checked without leaving the test.
class BrowserSideTest : public BrowserEngineActionsTest {
protected:
    void installLauncher()
    {
        // Replaces the process-wide launcher with one that appends each URL to revealed; it has to
        // be installed before the reveal action is triggered.
        dj::view::setFileManagerLauncher([this](const QUrl& file) { revealed.push_back(file); });
    }
    // Every URL handed to the launcher, in the order of the calls.
    std::vector<QUrl> revealed;
};

TEST_F(BrowserSideTest, ExtendBrowserAlwaysGoesOutOnChannelZero)
{
    // The mapping editor does not capture it either.
    for (bool learning : {false, true}) {
        SCOPED_TRACE(learning ? "learning" : "playing");
        dj::global_settings.learn_mode = learning;
        browser_view* browser = makeBrowser(QStringLiteral("2"));
        ASSERT_EQ(browser->channel(), 2);
        engine->commands();
        QTest::mouseClick(browser->button(browser_view::ExtendBrowserButton), Qt::LeftButton);
        const auto sent = engine->commands(dj::ACTION_extend_browser);
        ASSERT_EQ(sent.size(), 1u);
        // The command goes out on channel 0 even though this browser sits on channel 2, in both
        // learn mode and play mode.
        EXPECT_EQ(sent[0].channel, 0);
        EXPECT_EQ(sent[0].value, dj::control_value());
        // Deleted on each pass so that the second pass builds its own browser.
        delete browser;
    }
}

TEST_F(BrowserSideTest, RevealHandsTheCurrentTracksFileOverAsOneUrl)
{
    installLauncher();
    browser_view* browser = makeBrowser();
    QAction* reveal = entry(browser, QStringLiteral("&Reveal in File Manager"));
    ASSERT_NE(reveal, nullptr);

    // An empty table: nothing is called.
    reveal->trigger();
    EXPECT_TRUE(revealed.empty());

    // Quotes, a backslash and blanks stay in the path, never in a script.
    const TrackPtr awkward = knownTrack(QStringLiteral("say \"hi\" \\ now"));
    show({knownTrack(QStringLiteral("plain")), awkward});
    // Row 1 makes the awkward track current, so the reveal cannot fall back to the first row by
    // chance.
    browser->table()->setCurrentIndex(browser->table()->model()->index(1, 0));
    reveal->trigger();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_TRUE(revealed[0].isLocalFile());
    // The path comes back from the URL character for character, quotes and backslash included.
    EXPECT_EQ(revealed[0].toLocalFile(), path(awkward));
}

TEST_F(BrowserSideTest, ManageLibraryOpensTheLibraryMenuAtTheCursor)
{
    browser_view* browser = makeBrowser();
    window->resize(1280, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    browser->setGeometry(0, 0, 1200, 400);
    const QPoint cursor(300, 200);
    QCursor::setPos(cursor);
    QTest::mouseClick(browser->button(browser_view::ManageLibrary), Qt::LeftButton);
    // Waits up to 120000 ms for the library menu to become the active popup.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 120000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parentWidget(), browser);
    EXPECT_FALSE(menu->actions().isEmpty());
    // The menu opens at the cursor position set above, here (300, 200).
    EXPECT_EQ(menu->pos(), QCursor::pos());
    // Closed so that the popup does not outlive the test.
    menu->close();
}

}  // namespace
}  // namespace browser_test
