#pragma once
// Helpers of the binding dialogs' tests: widgets by object name, and the
// opener's side of a modal run (exec() with scripted steps on the dialog and
// on the boxes it opens).
#include "support/scripted_modals.h"

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace binding_dialog_test {

// The child of `root` named `name`; a test failure when there is none (the
// caller then gets a null pointer).
template <class T>
T* child(const QWidget& root, const char* name)
{
    T* widget = root.findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr)
        ADD_FAILURE() << "no " << name;
    return widget;
}

// Clicks the button named `name` of `root` with the mouse: a check box or
// radio button on its indicator (a laid-out one may be wider than its text),
// a push button in its middle.
inline void click(const QWidget& root, const char* name)
{
    auto* button = child<QAbstractButton>(root, name);
    if (button == nullptr)
        return;
    const bool indicator = button->inherits("QCheckBox") || button->inherits("QRadioButton");
    const QPoint where = indicator ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

// A step on the dialog of class `className`: `act` runs on it.
inline orvane::test::ScriptedModals::Step onDialog(const char* className, std::function<void(QWidget&)> act)
{
    return {className, [act = std::move(act)](QWidget* modal) { act(*modal); }};
}

// Runs `dialog` modally while `steps` act on the modal windows that come up;
// returns exec()'s result. The box texts met go to `boxTexts` when given.
inline int runModal(QDialog& dialog, std::vector<orvane::test::ScriptedModals::Step> steps,
                    QStringList* boxTexts = nullptr)
{
    orvane::test::ScriptedModals modals(std::move(steps));
    const int result = dialog.exec();
    if (boxTexts)
        *boxTexts = modals.boxTexts();
    return result;
}

}  // namespace binding_dialog_test
