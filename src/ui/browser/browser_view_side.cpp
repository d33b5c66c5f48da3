// The library-management button, the browser extension and revealing a file.
#include "ui/browser/browser_view.h"

#include "library/db/track/track.h"
#include "library/models/search_table_model.h"
#include "ui/browser/file_manager_launcher.h"
#include "ui/browser/track_list_view.h"

#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

namespace dj::view {

void browser_view::ManageLibraries()
{
    if (m_dbMenu)
        m_dbMenu->popup(QCursor::pos());
}

// Always channel 0: the main window extends its one browser row.
void browser_view::ExtendBrowser() { emit do_action(dj::ACTION_extend_browser, 0, dj::control_value()); }

void browser_view::OpenInExplorer()
{
    const QModelIndex current = m_table->currentIndex();
    const auto track = current.data(dj::dbase::SearchTableModel::TrackRole).value<dj::dbase::TrackPtr>();
    if (!track)
        return;
    const QString path = track->column(dj::dbase::COLUMN_absolute_path);
    if (!path.isEmpty())
        revealInFileManager(QUrl::fromLocalFile(path));
}

}  // namespace dj::view
