#pragma once
// Answers the modal windows (message boxes, file dialogs) that come up while
// it lives: every few milliseconds it looks at the active modal widget and
// hands each new one once to its answer, which closes it. A stand-in until
// the views' test bench in tests/ui/support offers its own answerer; the
// tests only use the constructor, answered() and the answer callback, so the
// bench's can replace it.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <utility>

namespace orvane::test {

class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget* modal)>;

    explicit ModalAnswerer(Answer answer = pressDefaultButton) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::look);
        m_timer.start(5);
    }

    // How many modal windows were answered.
    int answered() const { return static_cast<int>(m_seen.size()); }

    // Presses a message box's default button; closes any other dialog.
    static void pressDefaultButton(QWidget* modal)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->defaultButton()) {
            box->defaultButton()->click();
            return;
        }
        modal->close();
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (const QPointer<QWidget>& seen : m_seen) {
            if (seen == modal)
                return;
        }
        m_seen.append(modal);
        m_answer(modal);
    }

    Answer m_answer;
    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
};

}  // namespace orvane::test
