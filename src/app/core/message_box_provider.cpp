#include "app/core/message_box_provider.h"

#include "app/core/dark_theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <mutex>

namespace dj {

namespace {

const char* const kBoxStyle =
    "QDialog{background:#000000;}"
    "QMessageBox{background:#000000;}"
    "QAbstractButton{font-weight: bold;text-align: center;color:white}"
    "QLabel{font-weight: bold;color:white}";

} // namespace

void register_message_box_meta_types()
{
    qRegisterMetaType<QMessageBox::Icon>("QMessageBox::Icon");
    qRegisterMetaType<QMessageBox::StandardButtons>("QMessageBox::StandardButtons");
}

MessageBoxProvider* MessageBoxProvider::instance()
{
    static std::once_flag once;
    static MessageBoxProvider* relay = nullptr;
    std::call_once(once, [] {
        register_message_box_meta_types();
        relay = new MessageBoxProvider();
        // Boxes are widgets: the relay's slot must run in the GUI thread.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && relay->thread() != app->thread())
            relay->moveToThread(app->thread());
    });
    return relay;
}

MessageBoxProvider::MessageBoxProvider() = default;

MessageBoxProvider::~MessageBoxProvider() = default;

QString MessageBoxProvider::style_sheet()
{
    return QString::fromLatin1(kBoxStyle) + dialog_button_style();
}

void MessageBoxProvider::SetParent(QWidget* parent)
{
    m_parent = parent;
}

int MessageBoxProvider::GetResult() const
{
    return m_lastResult;
}

void MessageBoxProvider::SendResult(int res, int channel)
{
    emit message_box_closed(res, channel);
}

void MessageBoxProvider::show_message_box(QMessageBox::Icon icon, QString strTitle, QString strMessage,
                                          QMessageBox::StandardButtons buttons, int channel)
{
    QPointer<QMessageBox> box = new QMessageBox(icon, strTitle, strMessage, buttons, m_parent);
    box->setStyleSheet(style_sheet());
    const int result = box->exec();
    // The parent may go away while the box waits (it then takes the box with
    // it); a box that survives is deleted once its result is read.
    if (box)
        box->deleteLater();
    m_lastResult = result;
    emit message_box_closed(result, channel);
}

} // namespace dj

#include "moc_message_box_provider.cpp"
