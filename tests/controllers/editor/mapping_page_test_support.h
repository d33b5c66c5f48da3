#pragma once
// The mapping files page's fixture: the controller editor's fixture (fake
// MIDI back end, the controller list page with its tabs) plus a temporary
// factory folder, the real settings store and window with the page
// registered as the start-up registers it, and helpers to wait for the
// page's list.
#include "app/core/gui_services.h"
#include "app/core/settings_window.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_finder_thread.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_file.h"
#include "editor_test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace mapping_page_test {

using namespace editor_test;

// How long a test waits for the page's list (the finder's thread).
constexpr int kWait = 120000;

// `text` with the first `from` replaced by `to`.
inline QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, from.size(), to);
    return text;
}

// The mapping document `text` without its three header attributes.
inline QString withoutHeader(const QByteArray& text)
{
    QDomDocument document;
    if (!document.setContent(text))
        return QStringLiteral("(not a document)");
    QDomElement root = document.documentElement();
    for (const char* name : {"map-name", "description", "version"})
        root.removeAttribute(QString::fromLatin1(name));
    return document.toString(1);
}

class MappingPageTest : public ControllerEditorTest {
protected:
    void SetUp() override
    {
        ControllerEditorTest::SetUp();
        ASSERT_TRUE(factory.isValid());
        dj::settings_mapping::set_mapping_folders(factory.path(), dj::user_mapping_folder());
        dj::install_settings_window();
    }
    void TearDown() override
    {
        mappingPage = nullptr;
        dj::settings_manager::set_read_only(true);
        dj::settings_manager::release();
        dj::settings_manager::set_read_only(false);
        dj::settings_manager::set_window_factory({});
        dj::settings_mapping::set_mapping_folders(QString(), QString());
        dj::setMappingFileCommit({});
        ControllerEditorTest::TearDown();
    }

    QString factoryPath(const QString& fileName) const { return factory.path() + u'/' + fileName; }
    void writeFactoryMapping(const QString& fileName, const QByteArray& text) const
    {
        mapping_test::writeFile(factoryPath(fileName), text);
    }

    // The controller list page (and with it the tabs), then the mapping
    // page registered as the mapping category and the window shown on it.
    void openPage()
    {
        if (!page)
            makePage();
        dj::settings_manager* store = dj::settings_manager::instance();
        mappingPage = new dj::settings_mapping();
        store->register_settings_panel(dj::SETTINGS_mapping, mappingPage);
        store->show_settings_window(true);
        window()->enableWindow(mappingPage);
    }
    static dj::settings_window* window()
    {
        return qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
    }
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        T* found = mappingPage->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QTableWidget* mappingTable() const { return child<QTableWidget>("_mapping_table"); }
    QTableWidget* deviceTable() const { return child<QTableWidget>("_device_table"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    const QList<dj::ConsoleMapping>& rows() const { return mappingPage->mapping_rows()._mappings; }
    int inUseRow() const { return mappingPage->mapping_rows()._in_use_row; }
    bool listShown() const { return !child("mapping_frame")->isHidden() && !finder()->isRunning(); }
    dj::MidiFinderThread* finder() const { return mappingPage->findChild<dj::MidiFinderThread*>(); }
    // The file names of the listed rows.
    QStringList rowFiles() const
    {
        QStringList names;
        for (const dj::ConsoleMapping& row : rows())
            names << QFileInfo(row.filePath).fileName();
        return names;
    }
    int rowOf(const QString& fileName) const { return int(rowFiles().indexOf(fileName)); }
    void select(const QString& fileName) const { mappingTable()->selectRow(rowOf(fileName)); }

    QTemporaryDir factory;
    dj::settings_mapping* mappingPage = nullptr;  // owned by the store
};

}  // namespace mapping_page_test
