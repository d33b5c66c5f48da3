// The start-up registers the connect page under category connect: the
// settings window shows it in its connect tab, disconnected at first start.
#include "main_controller_test_support.h"

#include "app/core/settings_window.h"
#include "app/core/vertical_tab_widget.h"
#include "online/settings_connect.h"

namespace orvane::test::controller {
namespace {

TEST_F(ControllerTest, StartUpRegistersTheConnectPageInItsTab)
{
    ASSERT_TRUE(start());
    auto* page = qobject_cast<dj::settings_connect*>(store()->getSettingsPannel(dj::SETTINGS_connect));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isConnected());
    store()->show_settings_window(true);
    auto* window = qobject_cast<dj::settings_window*>(store()->settings_window());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->pages().contains(page));
    ASSERT_TRUE(window->enableWindow(page));
    EXPECT_EQ(window->tab_widget()->currentWidget(), page);
    EXPECT_EQ(window->tab_widget()->tabText(window->tab_widget()->currentIndex()), QStringLiteral("connect"));
    store()->hide_settings_window(true);
}

}  // namespace
}  // namespace orvane::test::controller
