#pragma once
// Showing skin panels by name, with mutually exclusive panel groups.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace dj {

// Shows the panels an expression names and hides the other panels of their
// groups. 'A;B' shows A and B; 'A;B ^ C;D' shows C and D when A and B are
// both visible, and A and B otherwise.
//
// `visible` lists the names of the panels shown and is updated; `panels`
// maps a panel name to its widgets (dj::Virtual_panel); `groups` maps a group
// number to the names of its panels. Without `apply` only the list is
// computed and no widget changes. Returns the new list of visible panels.
QStringList operate_panels(QStringList& visible, QString expression,
                           QHash<QString, QList<QWidget*>>& panels,
                           QHash<int, QList<QString>>& groups, bool apply);

// The same new list of visible panels from the names alone, for a caller
// that may hold widgets it must not touch (they may be gone already): a
// chosen name counts once for every non-null widget `panels` holds for it,
// and its group is every group other than -1 whose name list holds it. No
// widget is read. For a registry keyed by the panels' get_id() (as the main
// window registers them) the result is that of operate_panels.
QStringList operate_panel_names(QStringList& visible, const QString& expression,
                                const QHash<QString, QList<QWidget*>>& panels,
                                const QHash<int, QList<QString>>& groups);

} // namespace dj
