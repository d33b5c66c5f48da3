#pragma once
// What the tests of the library's dialogs share: a track over a real file in
// the test's home, and a dialog's widget tree as text (the views' tree dump
// followed by one line of texts and limits per named widget and one line per
// action) compared with a tree fixture beside the tests.
#include "library/db/track/track.h"
#include "ui/support/widget_tree_dump.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace library_dialogs_test {

// A file of a few bytes at `path` (folders made as needed).
inline void makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("RIFF0000WAVE");
}

// A track record for `path` with the given column texts.
inline dj::dbase::TrackPtr trackFor(const QString& path, const QList<std::pair<int, QString>>& columns)
{
    auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
    track->setColumns(columns);
    return track;
}

inline QString quoted(QString text)
{
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
}

// The alignment the widget's layout gives it, as flag names ("" for none).
inline QString layoutAlignment(const QWidget* widget)
{
    QLayout* top = widget->parentWidget() ? widget->parentWidget()->layout() : nullptr;
    std::vector<QLayout*> layouts{top};
    while (!layouts.empty()) {
        QLayout* layout = layouts.back();
        layouts.pop_back();
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->layout())
                layouts.push_back(item->layout());
            if (item->widget() != widget)
                continue;
            QStringList names;
            const Qt::Alignment a = item->alignment();
            for (const auto& [flag, name] : {std::pair{Qt::AlignLeft, "left"}, std::pair{Qt::AlignRight, "right"},
                                             std::pair{Qt::AlignTop, "top"}, std::pair{Qt::AlignBottom, "bottom"}})
                if (a & flag)
                    names << QString::fromLatin1(name);
            return names.join(QLatin1Char('|'));
        }
    }
    return QString();
}

// "props <name>" followed by what the widget shows and how it is limited.
inline QString propsLine(const QWidget* widget)
{
    QStringList fields{QStringLiteral("props"), widget->objectName()};
    if (const auto* dialog = qobject_cast<const QDialog*>(widget))
        fields << QStringLiteral("title=") + quoted(dialog->windowTitle());
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        fields << QStringLiteral("text=") + quoted(label->text());
        if (label->buddy())
            fields << QStringLiteral("buddy=") + label->buddy()->objectName();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        fields << QStringLiteral("text=") + quoted(button->text());
    if (const auto* button = qobject_cast<const QPushButton*>(widget); button && button->isDefault())
        fields << QStringLiteral("default");
    if (const auto* box = qobject_cast<const QDialogButtonBox*>(widget)) {
        fields << QStringLiteral("buttons=") +
                      QString::fromLatin1(QMetaEnum::fromType<QDialogButtonBox::StandardButtons>().valueToKeys(
                          int(box->standardButtons())));
        fields << (box->orientation() == Qt::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        fields << QStringLiteral("title=") + quoted(box->title());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        fields << QStringLiteral("maxLength=%1").arg(edit->maxLength());
        if (edit->isReadOnly())
            fields << QStringLiteral("readOnly");
        if (edit->hasFrame())
            fields << QStringLiteral("framed");
    }
    if (widget->font().bold())
        fields << QStringLiteral("bold");
    if (!widget->toolTip().isEmpty())
        fields << QStringLiteral("tip=") + quoted(widget->toolTip());
    if (const QString align = layoutAlignment(widget); !align.isEmpty())
        fields << QStringLiteral("align=") + align;
    if (widget->isHidden())
        fields << QStringLiteral("hidden");
    return fields.join(QLatin1Char(' '));
}

// The tree dump without the internals Qt names itself ("qt_..."), then a
// props line per dumped widget and an action line per named action, in the
// dump's order.
inline QStringList dialogTree(const QWidget* dialog)
{
    QStringList lines;
    for (const QString& line : orvane::test::views::dumpWidgetTree(dialog)) {
        if (!line.startsWith(QStringLiteral("widget qt_")))
            lines << line;
    }
    const QStringList dumped = lines;
    for (const QString& line : dumped) {
        if (!line.startsWith(QStringLiteral("widget ")))
            continue;
        const QString name = line.section(QLatin1Char(' '), 1, 1);
        const QWidget* widget = name == dialog->objectName() ? dialog : dialog->findChild<QWidget*>(name);
        lines << (widget ? propsLine(widget) : QStringLiteral("props %1 missing").arg(name));
    }
    for (const QAction* action : dialog->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (!action->objectName().isEmpty())
            lines << QStringLiteral("action %1 text=%2").arg(action->objectName(), quoted(action->text()));
    }
    return lines;
}

inline ::testing::AssertionResult dialogMatchesTree(const QWidget* dialog, const QString& fixture)
{
    QString error;
    const QStringList expected = orvane::test::views::readTreeFixture(fixture, &error);
    if (!error.isEmpty())
        return ::testing::AssertionFailure() << error.toStdString();
    const QString difference = orvane::test::views::treeDifference(expected, dialogTree(dialog), 40);
    if (difference.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference.toStdString();
}

}  // namespace library_dialogs_test
