/*
 * Helpers for the width-fitting rows: gather every widget under a row sorted from left to right,
 * and shift a list of widgets sideways by one offset.
 */
#include "ui/skin/containers/row_geometry.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace dj::view {

QList<QWidget*> descendantsByX(QWidget* row)
{
    QList<QWidget*> found = row->findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively);
    // Each x is relative to that widget's own parent, so nested children are compared by their
    // local x; stable_sort keeps search order at equal x.
    std::stable_sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return found;
}

void moveHorizontally(const QList<QWidget*>& widgets, int dx)
{
    if (dx == 0)
        return;
    for (QWidget* widget : widgets)
        widget->move(widget->x() + dx, widget->y());
}

}  // namespace dj::view
