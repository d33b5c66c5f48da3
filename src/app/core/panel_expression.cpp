#include "app/core/panel_expression.h"

#include "ui/elements/types/virtual_panel.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace dj {

namespace {

// The side of the expression to show.
QString chosenPanels(const QStringList& visible, const QString& expression)
{
    const QStringList sides = expression.split(u'^', Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (sides.size() != 2)
        return sides.first().trimmed();
    const QString left = sides.at(0).trimmed();
    const QStringList leftNames = left.split(u';');
    for (const QString& name : leftNames) {
        if (!visible.contains(name.trimmed()))
            return left;
    }
    return sides.at(1).trimmed();
}

QList<QWidget*> collectWidgets(const QString& names, const QHash<QString, QList<QWidget*>>& panels)
{
    QList<QWidget*> widgets;
    for (const QString& name : names.split(u';')) {
        for (QWidget* widget : panels.value(name.trimmed())) {
            if (widget)
                widgets.append(widget);
        }
    }
    return widgets;
}

// Disables the enabled layout of the widget's parent, so that the window is
// laid out once at the end; remembers it to enable it again.
void holdParentLayout(QWidget* widget, QList<QLayout*>& held)
{
    QWidget* parent = widget->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (layout && layout->isEnabled()) {
        layout->setEnabled(false);
        held.append(layout);
    }
}

QString panelName(QWidget* widget)
{
    auto* panel = qobject_cast<Virtual_panel*>(widget);
    return panel ? panel->get_id() : QString();
}

int panelGroup(QWidget* widget)
{
    auto* panel = qobject_cast<Virtual_panel*>(widget);
    return panel ? panel->get_group_id() : -1;
}

// Hides the panels that share a group with the shown ones.
void hideGroupMates(const QList<QWidget*>& shown, QStringList& visible,
                    const QHash<QString, QList<QWidget*>>& panels,
                    const QHash<int, QList<QString>>& groups, bool apply)
{
    QStringList mates;
    for (QWidget* widget : shown) {
        const int group = panelGroup(widget);
        // -1 is no group: its names are every ungrouped panel, which showing a grouped one must not hide.
        if (group != -1)
            mates += groups.value(group);
    }
    for (QWidget* widget : shown)
        mates.removeAll(panelName(widget));
    for (const QString& name : mates) {
        for (QWidget* widget : panels.value(name)) {
            if (!widget)
                continue;
            if (apply)
                widget->hide();
            visible.removeOne(panelName(widget));
        }
    }
}

// How many registered widgets a name has; null entries do not count. The
// pointers are only compared, never followed.
qsizetype registeredWidgets(const QString& name, const QHash<QString, QList<QWidget*>>& panels)
{
    const QList<QWidget*> widgets = panels.value(name);
    return std::count_if(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) { return widget != nullptr; });
}

// The groups whose name lists hold the name; -1 (no group) is none.
QList<int> groupsHolding(const QString& name, const QHash<int, QList<QString>>& groups)
{
    QList<int> found;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it.key() != -1 && it.value().contains(name))
            found.append(it.key());
    }
    return found;
}

} // namespace

QStringList operate_panel_names(QStringList& visible, const QString& expression,
                                const QHash<QString, QList<QWidget*>>& panels,
                                const QHash<int, QList<QString>>& groups)
{
    // One entry per registered widget of a chosen name, as the widget form
    // collects them.
    QStringList shown;
    for (const QString& part : chosenPanels(visible, expression).split(u';')) {
        const QString name = part.trimmed();
        for (qsizetype n = registeredWidgets(name, panels); n > 0; --n)
            shown.append(name);
    }
    QStringList mates;
    for (const QString& name : std::as_const(shown)) {
        if (!visible.contains(name))
            visible.append(name);
        for (int group : groupsHolding(name, groups))
            mates += groups.value(group);
    }
    for (const QString& name : std::as_const(shown))
        mates.removeAll(name);
    for (const QString& name : std::as_const(mates)) {
        for (qsizetype n = registeredWidgets(name, panels); n > 0; --n)
            visible.removeOne(name);
    }
    return visible;
}

QStringList operate_panels(QStringList& visible, QString expression,
                           QHash<QString, QList<QWidget*>>& panels,
                           QHash<int, QList<QString>>& groups, bool apply)
{
    const QList<QWidget*> shown = collectWidgets(chosenPanels(visible, expression), panels);
    QList<QLayout*> held;
    bool grouped = false;
    for (QWidget* widget : shown) {
        if (apply) {
            holdParentLayout(widget, held);
            widget->show();
        }
        auto* panel = qobject_cast<Virtual_panel*>(widget);
        if (!panel)
            continue; // not a panel: shown, but it has no name and no group
        const QString name = panel->get_id();
        if (!visible.contains(name))
            visible.append(name);
        grouped = grouped || panel->get_group_id() != -1;
    }
    if (grouped)
        hideGroupMates(shown, visible, panels, groups, apply);
    for (QLayout* layout : held)
        layout->setEnabled(true);
    return visible;
}

} // namespace dj
