// The settings window and page groups drive recording pages through the
// page protocol; the store shows, hides and re-parents the window.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_panel.h"
#include "app/core/settings_panel_group.h"
#include "app/core/settings_window.h"
#include "app/core/vertical_tab_bar.h"
#include "app/core/vertical_tab_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using dj::settings_manager;
using dj::settings_window;

// A page that writes every call it gets into a shared log, as
// "<name>:<operation>" (close also notes whether the window was still shown).
class RecordingPage : public dj::settings_panel {
public:
    // accepts is what apply_settings reports. The log is held by reference, so it must outlive the
    // page. The fixture declares log before window, and TearDown resets the window first.
    RecordingPage(QString name, QStringList& log, bool accepts = true,
                  dj::SettingsCategory_enum category = dj::SETTINGS_general)
        : dj::settings_panel(category, nullptr)
        , accepts(accepts)
        , m_name(std::move(name))
        , m_log(log)
    {
    }

    void open_settings() override { note(QStringLiteral("open")); }
    void close_settings() override
    {
        // For a page with no parent, window() is the page itself. That is why the page is excluded
        // here.
        const QWidget* window = this->window();
        // "close(shown)" is written only when the page sits in another window that is still
        // visible. The plain "close" entries in the tests therefore show the window was hidden
        // before the close pass.
        note(window && window->isVisible() && window != this ? QStringLiteral("close(shown)")
                                                              : QStringLiteral("close"));
        // Runs after the log entry, so a test can store a value during the close pass.
        if (onClose)
            onClose();
    }
    bool apply_settings() override
    {
        note(QStringLiteral("apply"));
        return accepts;
    }
    void cancel_settings() override { note(QStringLiteral("cancel")); }
    void default_settings() override { note(QStringLiteral("default")); }

    bool accepts;
    std::function<void()> onClose;

private:
    // Writes entries such as "B:apply".
    void note(const QString& operation) { m_log << m_name + QLatin1Char(':') + operation; }

    QString m_name;
    QStringList& m_log;
};

// Builds the expected log from Latin-1 literals.
QStringList calls(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// A window with three recording pages A, B, C, shown without reload.
class SettingsWindowProtocol : public orvane::test::SettingsStoreTest {
protected:
    // Adds A, B and C in that order, which is the order the window calls them.
    // show_settings(false) shows the window without calling open on the pages, and clearing the
    // log leaves each test only its own calls.
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        window = std::make_unique<settings_window>();
        for (const char* name : {"A", "B", "C"}) {
            auto* page = new RecordingPage(QString::fromLatin1(name), log);
            owned.emplace_back(page);
            window->add_panel(QString::fromLatin1(name), page);
        }
        window->show_settings(false);
        log.clear();
    }

    void TearDown() override
    {
        // Destroys the window, and the pages its tab widget holds, before the base fixture's
        // teardown.
        window.reset();
        SettingsStoreTest::TearDown();
    }

    // The QPointer becomes null if the page is deleted, so this cast is meaningful only while the
    // page exists.
    RecordingPage* page(int index) { return static_cast<RecordingPage*>(owned.at(std::size_t(index)).data()); }

    QStringList log;
    std::unique_ptr<settings_window> window;
    // Guarded pointers, because the window deletes these pages and the test must not be left with
    // dangling ones.
    std::vector<QPointer<dj::settings_panel>> owned;  // children of the window's tab widget
};

TEST_F(SettingsWindowProtocol, OkAsksEveryPageEvenAfterARefusalAndStaysOpen)
{
    // One page refusing still lets B and C be asked. There is no close pass, and the window stays
    // shown.
    page(0)->accepts = false;
    window->apply_settings();
    EXPECT_EQ(log, calls({"A:apply", "B:apply", "C:apply"}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsWindowProtocol, OkClosesOnlyWhenEveryPageAccepts)
{
    window->apply_settings();
    // All pages accept: apply in tab order, then hide, then close each page in the same order.
    EXPECT_EQ(log, calls({"A:apply", "B:apply", "C:apply", "A:close", "B:close", "C:close"}));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowProtocol, CancelCancelsAllThenHidesThenClosesAll)
{
    window->cancel_settings();
    // Cancel goes to every page before the hide, then the close pass follows. No page is asked to
    // apply.
    EXPECT_EQ(log, calls({"A:cancel", "B:cancel", "C:cancel", "A:close", "B:close", "C:close"}));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowProtocol, ACloseRequestOnlyHidesAndClosesThePages)
{
    // close() reports the close event accepted. The pages get only close, never cancel or apply.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(log, calls({"A:close", "B:close", "C:close"}));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowProtocol, ShowAndHideCallThePagesOnlyWhenAsked)
{
    // With false, hiding and showing never reach the pages. With true, each page gets open or
    // close.
    window->hide_settings(false);
    window->show_settings(false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(window->isVisible());
    window->show_settings(true);
    EXPECT_EQ(log, calls({"A:open", "B:open", "C:open"}));
    log.clear();
    window->hide_settings(true);
    EXPECT_EQ(log, calls({"A:close", "B:close", "C:close"}));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowProtocol, OkAndCancelActWhenPressedNotWhenReleased)
{
    // The press alone runs the cancel pass. The window is shown again because cancel hid it.
    QTest::mousePress(window->cancel_button(), Qt::LeftButton);
    EXPECT_EQ(log.first(), QStringLiteral("A:cancel"));
    QTest::mouseRelease(window->cancel_button(), Qt::LeftButton);
    window->show_settings(false);
    log.clear();

    // While the OK button is disabled, press and release do nothing. Once it is enabled again, the
    // press alone starts the apply pass.
    window->receive_apply_button_enable(false);
    QTest::mousePress(window->ok_button(), Qt::LeftButton);
    QTest::mouseRelease(window->ok_button(), Qt::LeftButton);
    EXPECT_TRUE(log.isEmpty());
    window->receive_apply_button_enable(true);
    QTest::mousePress(window->ok_button(), Qt::LeftButton);
    EXPECT_EQ(log.first(), QStringLiteral("A:apply"));
    QTest::mouseRelease(window->ok_button(), Qt::LeftButton);
}

TEST_F(SettingsWindowProtocol, EnableWindowSelectsOnlyItsOwnPages)
{
    // A page the window holds becomes the current tab, index 2 for C. A foreign widget or null
    // returns false and leaves the current tab alone.
    EXPECT_TRUE(window->enableWindow(page(2)));
    EXPECT_EQ(window->tab_widget()->currentIndex(), 2);
    QWidget foreign;
    EXPECT_FALSE(window->enableWindow(&foreign));
    EXPECT_FALSE(window->enableWindow(nullptr));
    EXPECT_EQ(window->tab_widget()->currentIndex(), 2);
}

TEST_F(SettingsWindowProtocol, RemovingAllTabsKeepsThePagesForTheNextAdding)
{
    // Removing the tabs leaves the pages alive. Adding them back as C then A makes that the apply
    // and close order, and the tabs stay on the West side.
    window->remove_all_panels();
    EXPECT_EQ(window->tab_widget()->count(), 0);
    ASSERT_TRUE(owned[0] && owned[1] && owned[2]);
    window->add_panel(QStringLiteral("C"), page(2));
    window->add_panel(QStringLiteral("A"), page(0));
    window->apply_settings();
    EXPECT_EQ(log, calls({"C:apply", "A:apply", "C:close", "A:close"}));
    EXPECT_EQ(window->tab_widget()->tabPosition(), QTabWidget::West);
}

// What a page stores while it is closed reaches the settings file, whichever
// way the window went away.
TEST_F(SettingsWindowProtocol, TheStoreWritesTheFileAfterTheClosePass)
{
    // The three ways the window can go away, each run in its own round.
    const std::function<void(settings_window&)> closings[] = {
        [](settings_window& w) { w.apply_settings(); },
        [](settings_window& w) { w.cancel_settings(); },
        [](settings_window& w) { w.close(); },
    };
    int round = 0;
    for (const auto& closeWindow : closings) {
        ++round;
        const QString value = QString::number(round);
        // Each round, C stores the round number while it is closed. The file must contain that
        // number afterwards, so the store writes only after the close pass. value is captured by
        // copy for the lambda.
        page(2)->onClose = [value] {
            settings_manager::instance()->set_property(dj::SETTINGS_general, QStringLiteral("song-end-alert"), value);
        };
        window->show_settings(false);
        closeWindow(*window);
        EXPECT_TRUE(orvane::test::readAll(path).contains("<song-end-alert>" + value.toLatin1() + "</song-end-alert>"))
            << "round " << round;
    }
}

TEST(SettingsWindowEmpty, OkCancelAndCloseJustHide)
{
    // A window with no pages starts hidden, and each closing path only hides it again.
    settings_window window;
    EXPECT_FALSE(window.isVisible());
    const std::function<void(settings_window&)> closings[] = {
        [](settings_window& w) { w.apply_settings(); },
        [](settings_window& w) { w.cancel_settings(); },
        [](settings_window& w) { w.close(); },
    };
    for (const auto& closeWindow : closings) {
        window.show_settings(true);
        EXPECT_TRUE(window.isVisible());
        closeWindow(window);
        EXPECT_FALSE(window.isVisible());
    }
    // Releases the store used here while it is read-only, then clears the flag so later tests
    // start writable.
    settings_manager::set_read_only(true);
    settings_manager::release();
    settings_manager::set_read_only(false);
}

TEST(SettingsPanelGroup, ForwardsInOrderAndAppliesWithoutStoppingEarly)
{
    QStringList log;
    dj::settings_panel_group group;
    EXPECT_EQ(group.category(), dj::SETTINGS_general);
    // A group with no members reports acceptance.
    EXPECT_TRUE(group.apply_settings());  // empty
    auto* first = new RecordingPage(QStringLiteral("1"), log, false);
    auto* second = new RecordingPage(QStringLiteral("2"), log);
    group.add_element(first);
    group.add_element(second);
    // add_element re-parents the page to the group.
    EXPECT_EQ(first->parentWidget(), &group);

    // The first member refuses, yet the log below shows the second is still asked. Every other
    // operation, including the Default button, is forwarded in the order added.
    EXPECT_FALSE(group.apply_settings());
    first->accepts = true;
    EXPECT_TRUE(group.apply_settings());
    group.open_settings();
    group.cancel_settings();
    group.close_settings();
    group.findChild<QPushButton*>(QStringLiteral("btnDefault"))->click();
    EXPECT_EQ(log, calls({"1:apply", "2:apply", "1:apply", "2:apply", "1:open", "2:open", "1:cancel", "2:cancel",
                          "1:close", "2:close", "1:default", "2:default"}));

    // A member deleted elsewhere is skipped.
    delete first;
    // Once the first member is deleted elsewhere, only the second is asked, and its acceptance
    // decides the result.
    log.clear();
    EXPECT_TRUE(group.apply_settings());
    EXPECT_EQ(log, calls({"2:apply"}));
}

TEST(SettingsPanelGroup, TheFormHasItsNamesAndTheDefaultButtonTheCancelLook)
{
    dj::settings_panel_group group;
    // The object and layout names are checked by lookup, so renaming them breaks findChild.
    EXPECT_EQ(group.objectName(), QStringLiteral("settings_panel_group"));
    for (const char* name : {"verticalLayout_2", "verticalLayout0", "verticalLayout", "horizontalLayout_2"})
        EXPECT_NE(group.findChild<QLayout*>(QString::fromLatin1(name)), nullptr) << name;
    auto* button = group.findChild<QPushButton*>(QStringLiteral("btnDefault"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Default"));
    EXPECT_EQ(button->styleSheet(), settings_window::cancel_button_style());
}

TEST(VerticalTabBar, LabelsAreUpperCasedAndBoldAndTenPointsOnceTouchIsUsed)
{
    // Upper-casing also covers accented letters, so "général" becomes "GÉNÉRAL".
    EXPECT_EQ(dj::VerticalTabBar::label_text(QStringLiteral("record")), QStringLiteral("RECORD"));
    EXPECT_EQ(dj::VerticalTabBar::label_text(QStringLiteral("général")), QStringLiteral("GÉNÉRAL"));
    QFont base;
    base.setPointSize(13);
    // With touch on, a 13 pt base becomes 10 pt bold. Without it, the size stays 13 and only the
    // weight changes.
    const QFont touch = dj::VerticalTabBar::label_font(base, true);
    EXPECT_EQ(touch.pointSize(), 10);
    EXPECT_EQ(touch.weight(), QFont::Bold);
    const QFont mouse = dj::VerticalTabBar::label_font(base, false);
    EXPECT_EQ(mouse.pointSize(), 13);
    EXPECT_EQ(mouse.weight(), QFont::Bold);
}

TEST(SettingsWindowLook, TouchSwitchesToLargeTabsAndALargerTitleForGood)
{
    settings_window window;
    EXPECT_TRUE(qobject_cast<dj::VerticalTabBar*>(window.tab_widget()->tabBar()) != nullptr);
    EXPECT_EQ(window.title_label()->text(), QStringLiteral("SETTINGS"));
    window.applyStyles();
    EXPECT_EQ(window.tab_widget()->styleSheet(), settings_window::tab_style(false));
    EXPECT_EQ(window.title_label()->styleSheet(), settings_window::title_style(false));
    EXPECT_TRUE(window.tab_widget()->styleSheet().endsWith(QStringLiteral("QTabWidget::tab-bar {subcontrol-position: left;}")));

    // Turning touch off again restores the small tab style, but the 24px title stays. The flag is
    // reset here because it is global.
    dj::global_settings.touch_used = true;
    window.applyStyles();
    EXPECT_EQ(window.tab_widget()->styleSheet(), settings_window::tab_style(true));
    EXPECT_TRUE(window.title_label()->styleSheet().contains(QStringLiteral("font-size:24px")));
    dj::global_settings.touch_used = false;
    window.applyStyles();
    EXPECT_EQ(window.tab_widget()->styleSheet(), settings_window::tab_style(false));
    EXPECT_TRUE(window.title_label()->styleSheet().contains(QStringLiteral("font-size:24px")));
}

// A host window with the settings window over it, as the store places it.
class SettingsWindowDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings window is a child filling the host. processEvents lets the show take effect
        // before the drag.
        host.setGeometry(100, 100, 900, 700);
        window = new settings_window(&host);
        window->setGeometry(0, 0, 900, 700);
        window->show_settings(false);
        host.show();
        QCoreApplication::processEvents();
    }

    void drag(QPoint from, QPoint to)
    {
        // Sends press, move and release straight to the window, bypassing its children. The global
        // positions shift by the same vector as the local ones.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(window->mapToGlobal(from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(window->mapToGlobal(from) + (to - from)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(window->mapToGlobal(from) + (to - from)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        QCoreApplication::processEvents();
    }

    QWidget host;
    settings_window* window = nullptr;
};

TEST_F(SettingsWindowDrag, APressOverTheTabsStartsNoDragButOneOnTheTitleMovesTheHost)
{
    const QPoint start = host.pos();
    // The centre of the tab widget, in window coordinates. Pressing there must not move the host.
    const QPoint insideTabs = window->tab_widget()->mapTo(window, window->tab_widget()->rect().center());
    drag(insideTabs, insideTabs + QPoint(40, 30));
    EXPECT_EQ(host.pos(), start);

    // A point just inside the title. Dragging from it moves the host by exactly the drag vector,
    // here (40, -10).
    const QPoint onTitle = window->title_label()->mapTo(window, QPoint(5, 5));
    // The move stays above the tabs (moves over them are dropped as well).
    drag(onTitle, onTitle + QPoint(40, -10));
    EXPECT_EQ(host.pos(), start + QPoint(40, -10));
}

// The store, with the widget side the program installs, owns the registered
// pages and builds the window from them, over the main window.
class SettingsStoreWindow : public orvane::test::SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        // Installs the factory the store builds its window with. TearDown clears it with an empty
        // factory after the base teardown.
        dj::install_settings_window();
    }

    void TearDown() override
    {
        SettingsStoreTest::TearDown();
        settings_manager::set_window_factory({});
    }
};

class FakePage : public dj::settings_panel {
public:
    explicit FakePage(dj::SettingsCategory_enum category) : dj::settings_panel(category) {}
};

TEST_F(SettingsStoreWindow, PageRegistryOwnsItsPages)
{
    settings_manager* store = settings_manager::instance();
    QPointer<FakePage> first = new FakePage(dj::SETTINGS_general);
    QPointer<FakePage> second = new FakePage(dj::SETTINGS_general);
    QPointer<FakePage> other = new FakePage(dj::SETTINGS_mixer);

    // Registering the same page twice keeps it alive and registered.
    store->register_settings_panel(dj::SETTINGS_general, first);
    store->register_settings_panel(dj::SETTINGS_general, first);
    EXPECT_EQ(store->getSettingsPannel(dj::SETTINGS_general), first.data());
    EXPECT_FALSE(first.isNull());

    // A different page in a taken slot deletes the page that was there.
    store->register_settings_panel(dj::SETTINGS_general, second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(store->getSettingsPannel(dj::SETTINGS_general), second.data());

    // A category cast from 20 is not kept, while SETTINGS_notice_19 is.
    store->register_settings_panel(static_cast<dj::SettingsCategory_enum>(20), other);
    EXPECT_EQ(store->getSettingsPannel(static_cast<dj::SettingsCategory_enum>(20)), nullptr);
    store->register_settings_panel(dj::SETTINGS_notice_19, other);
    EXPECT_EQ(store->getSettingsPannel(dj::SETTINGS_notice_19), other.data());
    EXPECT_EQ(store->getSettingsPannel(dj::SETTINGS_audio), nullptr);
    EXPECT_EQ(second->category(), dj::SETTINGS_general);

    // A page deleted by someone else leaves an empty slot, not a dangling one.
    QPointer<FakePage> gone = new FakePage(dj::SETTINGS_browser);
    store->register_settings_panel(dj::SETTINGS_browser, gone);
    // The slot of a page deleted outside the store reads back as null.
    delete gone.data();
    EXPECT_EQ(store->getSettingsPannel(dj::SETTINGS_browser), nullptr);

    // Releasing the store deletes the pages still registered.
    settings_manager::release();
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(other.isNull());
}

TEST_F(SettingsStoreWindow, MainWindowIsReplacedOnlyByItsPredecessor)
{
    settings_manager* store = settings_manager::instance();
    QWidget first;
    QWidget second;
    // The main window changes only when the first argument matches the current one. After first is
    // set, (nullptr, &second) is ignored, while (&first, &second) succeeds.
    store->set_main_window(nullptr, &first);
    EXPECT_EQ(store->main_window(), &first);
    store->set_main_window(nullptr, &second);
    EXPECT_EQ(store->main_window(), &first);
    store->set_main_window(&first, &second);
    EXPECT_EQ(store->main_window(), &second);
    store->set_main_window(&second, nullptr);
    EXPECT_EQ(store->main_window(), nullptr);
    // Clearing the main window leaves no settings window.
    EXPECT_EQ(store->settings_window(), nullptr);
}


TEST_F(SettingsStoreWindow, ShowsThePagesInCategoryOrderOverTheMainWindowAndSurvivesIt)
{
    QStringList log;
    settings_manager* store = settings_manager::instance();
    QPointer<dj::settings_panel> general = new RecordingPage(QStringLiteral("general"), log);
    QPointer<dj::settings_panel> audio = new RecordingPage(QStringLiteral("audio"), log, true, dj::SETTINGS_audio);
    store->register_settings_panel(dj::SETTINGS_general, general);
    store->register_settings_panel(dj::SETTINGS_audio, audio);

    auto host = std::make_unique<QWidget>();
    host->resize(1100, 800);
    store->set_main_window(nullptr, host.get());
    // The window is built over the host at the host's full size. The audio page is tab 0 and
    // general is tab 1, so audio's category sorts first, and open runs in tab order.
    store->show_settings_window(true);

    auto* window = qobject_cast<settings_window*>(store->settings_window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), host.get());
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1100, 800));
    EXPECT_FALSE(window->isHidden());
    ASSERT_EQ(window->tab_widget()->count(), 2);
    EXPECT_EQ(window->tab_widget()->tabText(0), QStringLiteral("audio"));
    EXPECT_EQ(window->tab_widget()->tabText(1), QStringLiteral("general"));
    EXPECT_EQ(log, calls({"audio:open", "general:open"}));

    log.clear();
    // Hiding and showing with false never reach the pages.
    store->hide_settings_window(false);
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(log.isEmpty());
    store->show_settings_window(false);
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(log.isEmpty());
    store->hide_settings_window(true);
    EXPECT_EQ(log, calls({"audio:close", "general:close"}));

    // The main window goes away: it hands the settings window back first.
    store->set_main_window(host.get(), nullptr);
    host.reset();
    ASSERT_EQ(store->settings_window(), window);
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(general && audio);
}

} // namespace
