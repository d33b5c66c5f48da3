#pragma once
// The widget-tree dump of the skin's form tests: a live widget tree as text,
// one line per object, compared with a fixture written by hand.
//
//   QStringList lines = orvane::test::views::dumpWidgetTree(window);
//   EXPECT_TRUE(orvane::test::views::treeMatchesFixture(window, fixturePath));
//   EXPECT_TRUE(orvane::test::views::formMatchesFixture(
//       [](SkinTestWindow& window) -> QWidget* { Ui_x ui; ui.setupUi(&window); return &window; }, fixturePath));
//
// The lines, in creation order (depth first: a widget, its own layout with
// its items in order, then its children placed without a layout in stacking
// order); fields are separated by one space:
//
//   widget <name> <class> parent=<name> [layout=<layout>:<index>] min=<w>x<h> max=<w>x<h> policy=<H>/<V>
//          [geometry=<x>,<y>,<w>x<h>] [frame=<shape>/<shadow>] [style="<style sheet>"]
//   layout <name> <class> in=<widget>|<layout>:<index> spacing=<n> margins=<l>,<t>,<r>,<b> stretch=<s>,<s>,...
//   spacer in=<layout>:<index> size=<w>x<h> policy=<H>/<V>
//
// (each line is one text line; it is wrapped here). <class> is the object's
// demangled C++ type ("dj::view::close_button_mac", "QWidget"); parent is the
// parent widget's object name ("-" for the root); layout=<layout>:<index>
// names the layout that holds the widget and its place in it (from 0);
// policy uses Qt's names (Fixed, Minimum, Maximum, Preferred, Expanding,
// MinimumExpanding, Ignored). geometry is printed for the children placed
// without a layout (and for the root: its size only, "size=<w>x<h>" in place
// of geometry); frame for objects of class QFrame; style when the widget has a
// style sheet, line breaks written as \n and quotes as \". Spacing and margins
// are the values the layout works with (a layout's defaults resolved by the
// style), the stretch list has one factor per item. Only named widgets and
// layouts are listed: unnamed ones (the internals of Qt's and the skin's own
// classes, such as a status bar's size grip) are left out with their subtrees;
// a QMainWindow's central widget and status bar count as laid out.
//
// A fixture file holds the same lines; lines that are empty or start with "#"
// are comments.
//
// The dump and the comparisons are the library orvane_widget_tree (Qt Widgets
// only); formMatchesFixture, which builds on the skin's test window, comes
// with the views bench (orvane_views_bench).
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <functional>

class QWidget;

namespace orvane::test::views {

class SkinTestWindow;

// The dump of `root` and everything below it.
QStringList dumpWidgetTree(const QWidget* root);

// The fixture's lines without its comments; empty with an error line when the
// file cannot be read.
QStringList readTreeFixture(const QString& path, QString* error = nullptr);

// An empty text when both lists are equal; otherwise a report of where they
// part: the first differing lines (at most `maxLines`), each with its line
// number, "-" for the fixture's and "+" for the live tree's.
QString treeDifference(const QStringList& expected, const QStringList& actual, int maxLines = 12);

// Success when the dump of `root` equals the fixture at `fixturePath`;
// the failure message holds treeDifference's report.
::testing::AssertionResult treeMatchesFixture(const QWidget* root, const QString& fixturePath);

// Builds a form on a fresh SkinTestWindow (not shown): `build` sets the form
// up, on the window or on a widget it makes inside it, and returns the widget
// to dump; then as treeMatchesFixture.
::testing::AssertionResult formMatchesFixture(const std::function<QWidget*(SkinTestWindow&)>& build,
                                              const QString& fixturePath);

}  // namespace orvane::test::views
