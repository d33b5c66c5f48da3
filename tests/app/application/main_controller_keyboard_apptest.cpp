// The start-up registers the keyboard page, which fills the keyboard shortcut
// list: from the user's shortcut file when there is one, else with the
// built-in shortcuts; the main window then holds one live shortcut per
// distinct key.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "settings/keyboard_map.h"
#include "settings/settings_keyboard_control.h"
#include "ui/elements/skin_shortcut.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace orvane::test::controller {
namespace {

// Each test starts without a user shortcut file and with an empty shortcut list, so whatever the
// list holds afterwards was put there by the start-up.
class StartUpShortcuts : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        QFile::remove(dj::get_keyboard_map_path(true));
        dj::global_settings.keyboard_shortcuts.set({});
    }
    void TearDown() override
    {
        // The file and the list are cleared again after the base shut-down, so the next test
        // inherits neither of them.
        ControllerTest::TearDown();
        QFile::remove(dj::get_keyboard_map_path(true));
        dj::global_settings.keyboard_shortcuts.set({});
    }

    // The keys of the shortcut list in list order, in PortableText form, for example "Shift+K" or
    // "F5".
    static QStringList keys()
    {
        QStringList texts;
        for (const dj::KeyboardShorcut& s : dj::global_settings.keyboard_shortcuts.get())
            texts << s.key.toString(QKeySequence::PortableText);
        return texts;
    }
};

TEST_F(StartUpShortcuts, WithoutAUserFileTheBuiltInShortcutsAreLive)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    // With no user file, the 14 built-in keys are expected in exactly this order.
    EXPECT_EQ(keys(),
              QStringList({"S", "8", "7", "6", "5", "4", "3", "2", "1", "Right", "Left", "Down", "Up", "Space"}));
    // These 14 keys are all distinct, so there is one live shortcut per entry.
    EXPECT_EQ(window->findChildren<dj::view::SkinShortcut*>().size(), 14);
    auto* page = qobject_cast<dj::settings_keyboard_control*>(store()->getSettingsPannel(dj::SETTINGS_keyboard));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->category(), dj::SETTINGS_keyboard);
}

TEST_F(StartUpShortcuts, AUserFileGivesExactlyItsEntries)
{
    QFile file(dj::get_keyboard_map_path(true));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // There are three entries, two of them on F5 (channels 2 and 1); the values are quoted with
    // &quot; entities inside the action attribute.
    file.write(R"(<!DOCTYPE KeyboardML>
<keyboard>
 <map name="Shift+K" action="chann=1  action=play value=&quot;0&quot;"/>
 <map name="F5" action="chann=2  action=pitch_bend value=&quot;+5 temporary&quot;"/>
 <map name="F5" action="chann=1  action=pitch_bend value=&quot;+5 temporary&quot;"/>
</keyboard>
)");
    file.close();

    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    // Both F5 entries are kept in file order: the list is not de-duplicated.
    EXPECT_EQ(keys(), QStringList({"Shift+K", "F5", "F5"}));
    const QList<dj::KeyboardShorcut> list = dj::global_settings.keyboard_shortcuts.get();
    ASSERT_EQ(list.size(), 3);
    // list[1] is the first F5 entry, so it carries channel 2, and "+5 temporary" sets its
    // temporary flag.
    EXPECT_EQ(list[1].action, dj::ACTION_pitch_bend);
    EXPECT_EQ(list[1].channel, 2);
    EXPECT_TRUE(list[1].value.temporary);
    // Only two live shortcuts exist for the three entries, one for each distinct key: Shift+K and
    // F5.
    EXPECT_EQ(window->findChildren<dj::view::SkinShortcut*>().size(), 2);
}

}  // namespace
}  // namespace orvane::test::controller
