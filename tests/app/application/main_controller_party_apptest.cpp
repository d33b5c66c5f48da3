// The start-up installs the party dialog's runner: the browser's party
// entries are enabled when their menu opens in the started program, and an
// entry runs the real dialog, which ends by itself when no party service is
// set up.
#include "main_controller_test_support.h"

#include "online/party_upload_widget.h"
#include "support/scripted_modals.h"
#include "ui/browser/browser_view.h"
#include "ui/skin/resizable_skin_view.h"
#include "ui_resizable_skin.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace orvane::test::controller {
namespace {

QAction* browserEntry(dj::view::browser_view* browser, const QString& text)
{
    for (QAction* action : browser->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

int partyDialogs()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<dj::party_upload_widget*>(widget) != nullptr;
    return count;
}

class PartyStartUp : public FreshLibraryTest {
protected:
    void SetUp() override
    {
        FreshLibraryTest::SetUp();
        qunsetenv("ORVANE_PARTY_URL");
    }
};

TEST_F(PartyStartUp, TheBrowsersPartyEntriesRunTheDialog)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_NE(window, nullptr);
    dj::view::browser_view* browser = window->mainForm().main_skin_browser;
    ASSERT_NE(browser, nullptr);
    QAction* create = browserEntry(browser, QStringLiteral("&Create a party"));
    QAction* show = browserEntry(browser, QStringLiteral("&Get party info"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(show, nullptr);
    // The menu enables its dialog entries when it opens, as a click on the
    // browser's party button opens it.
    auto* menu = qobject_cast<QMenu*>(create->associatedObjects().value(0));
    ASSERT_NE(menu, nullptr);
    menu->popup(browser->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 120000));
    menu->close();
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(show->isEnabled());

    // The dialog in show mode, without a service address: one box, then the
    // dialog's own run ends and the runner deletes it.
    QStringList titles;
    bool boxOverTheDialog = false;
    ScriptedModals modals({{"QMessageBox", [&](QWidget* modal) {
                                auto* box = static_cast<QMessageBox*>(modal);
                                titles << box->windowTitle();
                                boxOverTheDialog = qobject_cast<dj::party_upload_widget*>(box->parentWidget()) != nullptr;
                                box->button(QMessageBox::Ok)->click();
                            }}});
    show->trigger();
    EXPECT_EQ(modals.done(), 1u);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Party service")});
    EXPECT_EQ(modals.boxTexts(), QStringList{QStringLiteral("The party service is not set up.")});
    EXPECT_TRUE(boxOverTheDialog);
    EXPECT_EQ(partyDialogs(), 0);
}

}  // namespace
}  // namespace orvane::test::controller
