#pragma once
// The browser in the skin's test window over a real library, for the tests
// of its menus, stored options, focus looks and settings reactions: the
// engine bench behind the window, the browser's menus found by an entry
// they hold, and the "BROWSER" rows of the library's key/value table read
// from the file itself.
#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"

#include "browser_in_window_fixture.h"

#include "app/base/app_settings.h"
#include "ui/support/skin_test_window.h"

#include <QtSql/QSqlQuery>
#include <QtWidgets/QMenu>

#include <memory>

namespace browser_test {

class BrowserOptionsTest : public BrowserWindowTest {
protected:
    void SetUp() override
    {
        BrowserWindowTest::SetUp();
        savedSettings = dj::global_settings.browser.get();
    }
    void afterWindowClosed() override { dj::global_settings.browser.set(savedSettings); }

    // The browser's menu holding an entry with this text (null when none).
    static QMenu* menuHolding(dj::view::browser_view* browser, const QString& entry)
    {
        for (QMenu* menu : browser->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    return menu;
        return nullptr;
    }

    // The value of a "BROWSER" row as the database file holds it (null text
    // when there is no row), read past the library's own cache.
    static QString storedOption(const QString& key)
    {
        QSqlDatabase* db = library()->MainDatabasePtr();
        QSqlQuery query(*db);
        query.prepare(QStringLiteral("SELECT keyval FROM tblAdmin WHERE key = :key"));
        query.bindValue(QStringLiteral(":key"), key);
        if (!query.exec() || !query.next())
            return QString();
        return query.value(0).toString();
    }
    static void storeOption(const QString& key, const QString& value)
    {
        library()->SetSettingsKeyValues(key, value, QStringLiteral("BROWSER"));
    }
    static void removeOption(const QString& key)
    {
        QSqlDatabase* db = library()->MainDatabasePtr();
        QSqlQuery query(*db);
        query.prepare(QStringLiteral("DELETE FROM tblAdmin WHERE key = :key"));
        query.bindValue(QStringLiteral(":key"), key);
        EXPECT_TRUE(query.exec());
    }

    dj::cfg_browser savedSettings;
};

}  // namespace browser_test
