#pragma once
// A panel visibility expression with the panel registry, carried by
// show_panel and AUDIO_panel. The engine never touches the widgets.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

namespace dj {

struct Panel_info {
    QString name;                               // the panel expression
    QStringList visible;                        // visible panel names
    QHash<QString, QList<QWidget*> > widgets;   // widgets by panel name
    QHash<int, QList<QString> > groups;         // panel names by group id

    bool operator==(const Panel_info&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::Panel_info)
