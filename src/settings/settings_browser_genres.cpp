// The browser page's genre buttons: adding a genre through AddGenreDialog and
// removing the selected one.
#include "settings/add_genre_dialog.h"
#include "settings/genre_widget.h"
#include "settings/settings_browser.h"

#include "ui_settings_browser.h"

namespace dj {

// The new genre goes into the table only; the page's list follows at the
// next removal or store.
void settings_browser::AddGenreColor()
{
    AddGenreDialog dialog(this);
    dialog.setStyleSheet(QStringLiteral("QDialog {background-color:#000000;color:white;}"));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(270, 60);
    if (dialog.exec() != QDialog::Accepted)
        return;
    form->tableViewGenreColor->UpdateGenreColorPairs({{dialog.genre(), dialog.color().name()}});
    form->tableViewGenreColor->applyRowHeights();
}

// The page's list becomes the table, also when nothing was selected.
void settings_browser::RemoveGenreColor()
{
    form->tableViewGenreColor->RemoveGenreColor();
    m_current.UpdateGenreColors(form->tableViewGenreColor->genreColors(), true, true);
    form->tableViewGenreColor->applyRowHeights();
}

}  // namespace dj
