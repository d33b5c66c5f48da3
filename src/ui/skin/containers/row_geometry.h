#pragma once
// What the two width-fitting rows share: their children in reading order
// and the move of a whole row of widgets.
#include <QtCore/QList>

class QWidget;

namespace dj::view {

// Every descendant widget of `row`, ordered by x; widgets at equal x keep
// the order in which the search met them.
QList<QWidget*> descendantsByX(QWidget* row);

// Moves every widget horizontally by `dx`, keeping its y.
void moveHorizontally(const QList<QWidget*>& widgets, int dx);

}  // namespace dj::view
