// Questions asked from another thread through the message box relay.
#include "app/core/message_box_provider.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace {

using dj::MessageBoxProvider;

// Lives in a worker thread like the engine: asks and collects the answers.
// Requests and answers pass through standard mutexes, which the thread
// sanitizer sees (Qt's own locks are outside its view).
class Asker : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString text;
        int channel;
    };
    struct Answer {
        int result;
        int channel;
        QThread* thread;
    };

    void queue(const Request& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(request);
    }

    QList<Answer> answers() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

signals:
    void show_messageBox(QMessageBox::Icon icon, QString title, QString text, QMessageBox::StandardButtons buttons,
                         int channel);

public slots:
    // Emits the queued requests, in the worker thread.
    void ask()
    {
        QList<Request> requests;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            requests.swap(m_requests);
        }
        for (const Request& request : requests) {
            emit show_messageBox(QMessageBox::Question, QStringLiteral("ORVANE"), request.text,
                                 QMessageBox::Yes | QMessageBox::No, request.channel);
        }
    }

    void receive_messageBox_res(int res, int channel)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.append({res, channel, QThread::currentThread()});
    }

private:
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    QList<Answer> m_answers;
};

// Answers the boxes the user would see: whenever the top modal box shows a
// text with a scripted answer, it presses that button.
class Clicker : public QObject {
public:
    explicit Clicker(QMap<QString, QMessageBox::StandardButton> script)
        : m_script(std::move(script))
    {
        connect(&m_timer, &QTimer::timeout, this, &Clicker::tick);
        m_timer.start(5);
    }

    // The boxes seen, in the order they came up.
    QList<QPointer<QMessageBox>> boxes;
    QList<QThread*> boxThreads;
    QStringList texts;
    QStringList styles;

    // A box stays open until this text has been seen (to stack the next on it).
    QString holdUntilSeen;

private:
    void tick()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!boxes.contains(box)) {
            boxes.append(box);
            boxThreads.append(box->thread());
            texts.append(box->text());
            styles.append(box->styleSheet());
        }
        const QString text = box->text();
        if (!holdUntilSeen.isEmpty() && !texts.contains(holdUntilSeen))
            return;
        if (m_script.contains(text))
            box->button(m_script.take(text))->click();
    }

    QMap<QString, QMessageBox::StandardButton> m_script;
    QTimer m_timer;
};

bool serveEventsUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class MessageBoxRelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        worker.start();
        asker.moveToThread(&worker);
        MessageBoxProvider* relay = MessageBoxProvider::instance();
        QObject::connect(&asker, &Asker::show_messageBox, relay, &MessageBoxProvider::show_message_box);
        QObject::connect(relay, &MessageBoxProvider::message_box_closed, &asker, &Asker::receive_messageBox_res);
    }

    void TearDown() override
    {
        QObject::disconnect(MessageBoxProvider::instance(), nullptr, &asker, nullptr);
        worker.quit();
        worker.wait();
        MessageBoxProvider::instance()->SetParent(nullptr);
    }

    // Emits a request from the worker thread, as the engine does.
    void askFromWorker(const QString& text, int channel)
    {
        asker.queue({text, channel});
        QMetaObject::invokeMethod(&asker, "ask", Qt::BlockingQueuedConnection);
    }

    QThread worker;
    Asker asker;
};

TEST(MessageBoxRelayThread, TheRelayLivesInTheGuiThreadWhoeverCreatesIt)
{
    MessageBoxProvider* relay = nullptr;
    std::thread([&relay] { relay = MessageBoxProvider::instance(); }).join();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(MessageBoxProvider::instance(), relay);
    EXPECT_TRUE(QMetaType::fromName("QMessageBox::Icon").isValid());
    EXPECT_TRUE(QMetaType::fromName("QMessageBox::StandardButtons").isValid());
}

TEST_F(MessageBoxRelay, AQuestionFromAnotherThreadComesBackToItWithItsChannel)
{
    QWidget mainWindow;
    MessageBoxProvider::instance()->SetParent(&mainWindow);
    Clicker clicker({{QStringLiteral("Stop automix?"), QMessageBox::Yes}});
    askFromWorker(QStringLiteral("Stop automix?"), 1);
    ASSERT_TRUE(serveEventsUntil([this] { return asker.answers().size() == 1; }));

    const Asker::Answer answer = asker.answers().at(0);
    EXPECT_EQ(answer.result, int(QMessageBox::Yes));
    EXPECT_EQ(answer.channel, 1);
    EXPECT_EQ(answer.thread, &worker);
    EXPECT_EQ(MessageBoxProvider::instance()->GetResult(), int(QMessageBox::Yes));

    ASSERT_EQ(clicker.boxes.size(), 1);
    EXPECT_EQ(clicker.boxThreads.at(0), QCoreApplication::instance()->thread());
    // The finished box is deleted, not kept as a hidden child of the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicker.boxes.at(0).isNull());
    EXPECT_TRUE(mainWindow.findChildren<QMessageBox*>().isEmpty());
}

TEST_F(MessageBoxRelay, StackedQuestionsAnswerTopFirstEachWithItsChannel)
{
    Clicker clicker({{QStringLiteral("first"), QMessageBox::No}, {QStringLiteral("second"), QMessageBox::Yes}});
    clicker.holdUntilSeen = QStringLiteral("second");
    askFromWorker(QStringLiteral("first"), 1001);
    askFromWorker(QStringLiteral("second"), 2);
    ASSERT_TRUE(serveEventsUntil([this] { return asker.answers().size() == 2; }));

    const QList<Asker::Answer> answers = asker.answers();
    EXPECT_EQ(answers.at(0).result, int(QMessageBox::Yes));
    EXPECT_EQ(answers.at(0).channel, 2);
    EXPECT_EQ(answers.at(1).result, int(QMessageBox::No));
    EXPECT_EQ(answers.at(1).channel, 1001);
    // "first" could answer only after "second": the second box stood on it.
    QStringList texts = clicker.texts;
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(MessageBoxRelay, BoxesCarryTheDarkStyleWithWhiteTexts)
{
    Clicker clicker({{QStringLiteral("styled"), QMessageBox::No}});
    askFromWorker(QStringLiteral("styled"), 7);
    ASSERT_TRUE(serveEventsUntil([this] { return asker.answers().size() == 1; }));
    ASSERT_EQ(clicker.styles.size(), 1);
    const QString style = clicker.styles.at(0);
    EXPECT_EQ(style, MessageBoxProvider::style_sheet());
    EXPECT_TRUE(style.contains(QStringLiteral("QLabel{font-weight: bold;color:white}")));
    EXPECT_TRUE(style.contains(QStringLiteral(":/closeDialog/res/btn_normal.png")));
}

} // namespace

#include "message_box_provider_test.moc"
