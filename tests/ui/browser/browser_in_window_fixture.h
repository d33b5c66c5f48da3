#pragma once
// A browser in the skin's test window with the engine installed, over a
// real library in the test's HOME: the window and engine every browser
// fixture shares, and the engine's command probe: what reaches the engine's
// command entry, the window and the mapping editors.
#include "ui/browser/browser_view.h"

#include "track_list_view_fixture.h"
#include "test_browser.h"

#include "app/base/app_settings.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/skin_test_window.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <utility>
#include <vector>

namespace browser_test {

// The skin's test window with the engine installed behind it, over a real
// library in the test's HOME; browsers made in it have the tree's delayed
// first load called off (test_browser.h).
class BrowserWindowTest : public TrackListViewTest {
protected:
    using Received = orvane::test::views::SkinTestWindow::Received;

    void SetUp() override
    {
        TrackListViewTest::SetUp();
        dj::view::install_skin_font_substitutes();
        engine = std::make_unique<orvane::test::views::BenchEngine>();
        window = std::make_unique<orvane::test::views::SkinTestWindow>();
        engine->connect(window.get());
    }
    void TearDown() override
    {
        window.reset();
        engine.reset();
        dj::global_settings.learn_mode = false;
        afterWindowClosed();
        TrackListViewTest::TearDown();
    }
    // What a fixture undoes once the window and the engine are gone, while
    // the library is still open.
    virtual void afterWindowClosed() {}

    // A browser of the window on this channel ("default" or a number).
    dj::view::browser_view* makeBrowser(const QString& channel = QStringLiteral("default"))
    {
        return makeTestBrowser(window.get(), testBrowserDescriptor(channel));
    }
    // The window shown with the browser laid out at this size.
    void showAt(dj::view::browser_view* browser, int width, int height)
    {
        ASSERT_TRUE(showTestBrowserAt(window.get(), browser, width, height));
    }
    // The actions of this kind that reached the window since it was last
    // cleared (those the engine leaves to the views, such as the track count,
    // the table update and the browser's error line, never reach its probe).
    std::vector<Received> received(dj::UIActionEnum action) const { return receivedBy(*window, action); }

    std::unique_ptr<orvane::test::views::BenchEngine> engine;
    std::unique_ptr<orvane::test::views::SkinTestWindow> window;
};

// The same with the engine's command probe: what reached the engine's
// command entry and was not taken yet by the test.
class BrowserInWindowTest : public BrowserWindowTest {
protected:
    using Command = orvane::test::views::Command;

    // The main browser (channel 0) or another, a child of the window.
    dj::view::browser_view* makeBrowser(int channel = 0)
    {
        return BrowserWindowTest::makeBrowser(channel == 0 ? QStringLiteral("default") : QString::number(channel));
    }
    // The text typed into the search field and searched (the typing pause
    // over).
    static void typeSearch(dj::view::browser_view* browser, const QString& text)
    {
        QTest::keyClicks(browser->searchEdit(), text);
        ASSERT_TRUE(QTest::qWaitFor([browser] { return !browser->searchPause()->isActive(); }));
    }
    // The window shown with the browser laid out at this size, its events
    // run.
    void showAt(dj::view::browser_view* browser, int width = 1000, int height = 400)
    {
        BrowserWindowTest::showAt(browser, width, height);
        QCoreApplication::processEvents();
    }
    // The commands of `action` that reached the engine and were not taken
    // yet; they are taken.
    std::vector<Command> sent(dj::UIActionEnum action)
    {
        for (Command& command : engine->commands())
            notTaken.push_back(std::move(command));
        std::vector<Command> found;
        std::erase_if(notTaken, [&](const Command& command) {
            if (command.action != action)
                return false;
            found.push_back(command);
            return true;
        });
        return found;
    }
    // Every command that reached the engine and was not taken yet, in order;
    // all are taken.
    std::vector<Command> allSent()
    {
        for (Command& command : engine->commands())
            notTaken.push_back(std::move(command));
        return std::exchange(notTaken, {});
    }

    std::vector<Command> notTaken;
};

// Records what the mapping editors are taught while it lives (learn mode
// on).
class Learning {
public:
    Learning() { dj::global_settings.learn_mode = true; }
    ~Learning() { dj::global_settings.learn_mode = false; }
    Learning(const Learning&) = delete;
    Learning& operator=(const Learning&) = delete;

    // The actions taught, leaving out the focus reports of clicks on the
    // tree and the table.
    std::vector<dj::UIActionEnum> actions() const
    {
        std::vector<dj::UIActionEnum> taught;
        for (const QList<QVariant>& call : calls())
            taught.push_back(call[0].value<dj::UIActionEnum>());
        return taught;
    }
    dj::control_value value(int n) const { return calls()[n][2].value<dj::control_value>(); }
    int channel(int n) const { return calls()[n][1].toInt(); }

private:
    QList<QList<QVariant>> calls() const
    {
        QList<QList<QVariant>> kept;
        for (const QList<QVariant>& call : spy)
            if (call[0].value<dj::UIActionEnum>() != dj::ACTION_browser_folder_files)
                kept.append(call);
        return kept;
    }


private:
    QSignalSpy spy{&dj::global_settings, &dj::app_settings::control_learned};
};

}  // namespace browser_test
