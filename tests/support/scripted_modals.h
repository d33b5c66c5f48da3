#pragma once
// Acts on the modal windows (and the menus run with exec) that come up while it lives, one step each in
// turn: a step waits for an active modal window of its class that is not the
// one the previous step acted on (a dialog that stays after a message box it
// opened gets the next step again). The texts of the message boxes met are
// kept.
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
// The widget overloads of QTest's mouse helpers are declared only with
// QT_WIDGETS_LIB; this header needs Qt Widgets anyway, so it asks for them
// itself (and compiles on its own in a target that does not define it).
#ifndef QT_WIDGETS_LIB
#define QT_WIDGETS_LIB
#endif
#include <QtTest/QTest>
#include <QtTest/qtestmouse.h>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace orvane::test {

class ScriptedModals : public QObject {
public:
    struct Step {
        const char* className;
        std::function<void(QWidget*)> act;
    };

    explicit ScriptedModals(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &ScriptedModals::look);
        m_timer.start(5);
    }
    // How many steps were taken.
    std::size_t done() const { return m_next; }
    QStringList boxTexts() const { return m_boxTexts; }

    // A step that clicks the button showing `text` in a modal window of the class.
    static Step clickButton(const char* className, const QString& text)
    {
        return {className, [text](QWidget* modal) {
                    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
                        if (button->text() == text) {
                            QTest::mouseClick(button, Qt::LeftButton);
                            return;
                        }
                    }
                    ADD_FAILURE() << "no button " << text.toStdString();
                    modal->close();
                }};
    }
    // A step that chooses `path` in Qt's own file dialog as the user would:
    // typed into the name field, then accepted. (selectFile() leaves the
    // name field alone while it has the focus, and the dialog then stays
    // open on an empty choice.) A dialog that does not close on it fails the
    // test and is cancelled instead of waiting for ever.
    static Step chooseFile(const QString& path)
    {
        return {"QFileDialog", [path](QWidget* modal) {
                    auto* dialog = static_cast<QFileDialog*>(modal);
                    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    if (!name) {
                        ADD_FAILURE() << "no name field in the file dialog";
                        dialog->reject();
                        return;
                    }
                    name->setText(path);
                    static_cast<QDialog*>(dialog)->accept();
                    if (dialog->isVisible()) {
                        ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
                        dialog->reject();
                    }
                }};
    }
    // A step that clicks the message box's button.
    static Step answerBox(QMessageBox::StandardButton which)
    {
        return {"QMessageBox", [which](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(which)->click(); }};
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();  // a menu run with exec()
        if (!modal || modal == m_last || m_next >= m_steps.size() || !modal->inherits(m_steps[m_next].className))
            return;
        m_last = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            m_boxTexts << box->text();
        // Acted on from a timer of its own: a step that opens a modal window
        // waits in that window's loop, and this timer (which Qt does not fire
        // again while its slot runs) must stay free for the next step.
        QTimer::singleShot(0, this, [act = m_steps[m_next++].act, target = QPointer<QWidget>(modal)] {
            if (target)
                act(target);
        });
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QPointer<QWidget> m_last;
    QStringList m_boxTexts;
    QTimer m_timer;
};

}  // namespace orvane::test
