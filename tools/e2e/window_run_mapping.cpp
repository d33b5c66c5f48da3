// The mapping step of the window run: the settings window opened through the
// main window's settings button, its "mapping" tab picked; the tab lists the
// fake controller's two mapping files with the one in use marked. The other
// file is chosen and the window closed with Ok; the controller's note 1 must
// then reach the engine as that file's action.
#include "window_run.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "app/core/vertical_tab_widget.h"
#include "app/vocabulary/vocabulary.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/settings_mapping.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

namespace orvane::e2e {

namespace {

// Upper bound for every wait of the mapping step: the page's file search, the row selection, the
// window closing after Ok and the controller's note reaching the engine each get up to this long.
constexpr int kMappingReplyMs = 30000;
// How long the note-sending loop waits after one note before it sends the same note again.
constexpr int kResendMs = 500;

// Rows are matched by file name alone, not by folder: for example, a header whose filePath ends in
// "mappings/E2E Pad.xml" yields "E2E Pad.xml".
QString fileNameOf(const dj::ConsoleMapping& header) { return QFileInfo(header.filePath).fileName(); }

}  // namespace

bool WindowRun::chooseMapping()
{
    // Without a way to send controller messages, or without a second file to switch to, the step
    // is skipped and counts as passed.
    if (!m_options.controllerMessage || m_options.otherMapping.isEmpty())
        return true;
    beginStep(11, QStringLiteral("the controller's mapping chosen on the mapping page"));
    // The page comes from the settings manager's registry, and the cast gives null when nothing is
    // registered under SETTINGS_mapping or the panel has another type.
    auto* page = qobject_cast<dj::settings_mapping*>(
        dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_mapping));
    if (!page)
        return fail(QStringLiteral("the program registered no mapping page"));
    // The order is required: the rows must be listed before one can be clicked, and the chosen
    // file must be stored before the note can be expected to follow it. The && chain stops at the
    // first stage that returns false.
    return openMappingTab(page) && pickOtherMapping(page) && controllerUsesMapping();
}

bool WindowRun::openMappingTab(dj::settings_mapping* page)
{
    if (!openSettingsTab(page, QStringLiteral("mapping")))
        return false;
    // The page searches the controller's files on a thread of its own.
    const auto* frame = page->findChild<QWidget*>(QStringLiteral("mapping_frame"));
    // The list is held by reference, so each poll of the wait below sees the rows as they are at
    // that moment, not a copy taken before the search finished.
    const QList<dj::ConsoleMapping>& rows = page->mapping_rows()._mappings;
    // At least two rows are required: the row in use, plus the other file that pickOtherMapping
    // looks for.
    if (!frame || !waitFor([&] { return frame->isVisible() && rows.size() >= 2; }, kMappingReplyMs))
        return fail(QStringLiteral("the mapping tab listed %1 files of the controller, not its two").arg(rows.size()));
    QStringList listed;
    for (const dj::ConsoleMapping& header : rows)
        listed << QStringLiteral("%1 (%2)").arg(header.mapName, fileNameOf(header));
    // The page's row index of the file in use. It is checked for < 0 before at() uses it, and it
    // must point at the fake controller's starting file.
    const int inUse = page->mapping_rows()._in_use_row;
    if (inUse < 0 || fileNameOf(rows.at(inUse)) != QLatin1String("E2E Pad.xml"))
        return fail(QStringLiteral("the mapping tab lists %1 with row %2 in use, not \"E2E Pad.xml\"")
                        .arg(listed.join(QStringLiteral(", ")))
                        .arg(inUse));
    // names.value(0) yields an empty string, rather than failing, when the shown controller has no
    // names.
    log(QStringLiteral("the mapping tab lists %1 for \"%2\", \"%3\" in use")
            .arg(listed.join(QStringLiteral(", ")), page->shown_controller().names.value(0), rows.at(inUse).mapName));
    return true;
}

bool WindowRun::pickOtherMapping(dj::settings_mapping* page)
{
    const QList<dj::ConsoleMapping>& rows = page->mapping_rows()._mappings;
    // It stays -1 when no row matches. If two rows carry the same file name, the later row wins.
    int row = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (fileNameOf(rows.at(i)) == QFileInfo(m_options.otherMapping).fileName())
            row = i;
    }
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("_mapping_table"));
    if (row < 0 || !table || !table->item(row, 0))
        return fail(QStringLiteral("the mapping tab does not list %1").arg(m_options.otherMapping));
    // visualItemRect is in viewport coordinates, which is why the click goes to the viewport at
    // the centre of the row's first cell.
    const QRect cell = table->visualItemRect(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    if (!waitFor([&] { return table->currentRow() == row; }, kMappingReplyMs))
        return fail(QStringLiteral("a click on row %1 did not select it").arg(row + 1));
    dj::settings_window* window = settingsWindowOf(page);
    if (!m_options.screenshot.isEmpty()) {
        // The short pause lets the window repaint the new selection before it is grabbed.
        waitMs(200);
        const QImage shot = window->grab().toImage();
        if (shot.isNull() || !shot.save(mappingShotPath()))
            return fail(QStringLiteral("could not save the mapping tab to %1").arg(mappingShotPath()));
        log(QStringLiteral("mapping tab saved to %1 (%2 x %3)").arg(mappingShotPath()).arg(shot.width()).arg(shot.height()));
    }
    QTest::mouseClick(window->ok_button(), Qt::LeftButton);
    if (!waitFor([&] { return !window->isVisible(); }, kMappingReplyMs))
        return fail(QStringLiteral("Ok did not close the settings window"));
    // The stored mapping for the shown controller is read inside update's callback; the step only
    // compares its path with the requested one.
    QString current;
    dj::global_settings.controller_mappings.update(
        [&](auto& map) { current = map[page->shown_controller()].filePath; });
    // QFileInfo equality compares the two paths as the same file, so different spellings of one
    // path still match.
    if (QFileInfo(current) != QFileInfo(m_options.otherMapping))
        return fail(QStringLiteral("after Ok the controller's mapping is \"%1\"").arg(current));
    log(QStringLiteral("\"%1\" chosen and Ok clicked: the window closed and the controller's mapping is %2")
            .arg(rows.at(row).mapName, QFileInfo(current).fileName()));
    return true;
}

// The note is sent again every half second until the new binding's action
// reaches the engine (the input thread takes the bindings on the page's
// notice).
bool WindowRun::controllerUsesMapping()
{
    // The mark is taken before the first note is sent; reached is then asked about this mark
    // together with the action and deck 1.
    const std::size_t mark = commandMark();
    QElapsedTimer sinceSent;
    // While sent is false, the first poll sends at once; after that, notes go out only every
    // kResendMs.
    bool sent = false;
    QElapsedTimer waited;
    waited.start();
    const bool arrived = waitFor(
        [&] {
            // The arrival check comes before sending, so no further note is sent once the action
            // has been seen.
            if (reached(mark, dj::ACTION_headphone_cue, 1))
                return true;
            if (!sent || sinceSent.elapsed() >= kResendMs) {
                // Note-on on MIDI channel 1 (0x90), note number 1, velocity 127.
                m_options.controllerMessage(0x90, 0x01, 0x7F);
                sinceSent.start();
                sent = true;
            }
            return false;
        },
        kMappingReplyMs);
    if (!arrived)
        return fail(QStringLiteral("the controller's note 90 01 7F did not reach the engine as headphone_cue on 1"));
    // The last note sent must have gone the new way only.
    const std::size_t after = commandMark();
    m_options.controllerMessage(0x90, 0x01, 0x7F);
    if (!waitFor([&] { return reached(after, dj::ACTION_headphone_cue, 1); }, kMappingReplyMs))
        return fail(QStringLiteral("a second note did not reach the engine as headphone_cue on 1"));
    // A grace period for a late play command; the earlier mapping bound this note to deck 1's
    // play, and after the switch that must not happen.
    waitMs(300);
    if (reached(after, dj::ACTION_play, 1))
        return fail(QStringLiteral("the controller's note still plays deck 1"));
    log(QStringLiteral("the controller's note 90 01 7F reached the engine as headphone_cue on 1 after %1 ms; a "
                       "second note gave headphone_cue again and no play")
            .arg(waited.elapsed()));
    return true;
}

// Beside the final screenshot: "<name>-mapping-tab.png".
QString WindowRun::mappingShotPath() const
{
    // For example, a screenshot of "out/final.png" gives "out/final-mapping-tab.png".
    // completeBaseName keeps every dot but the last, so "a.b.png" becomes "a.b-mapping-tab.png".
    const QFileInfo final(m_options.screenshot);
    return final.dir().filePath(final.completeBaseName() + QStringLiteral("-mapping-tab.png"));
}

}  // namespace orvane::e2e
