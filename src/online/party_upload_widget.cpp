// The dialog half of the party playlist dialog: the form, the three views,
// the success view, print and save.
#include "online/party_upload_widget.h"

#include "app/base/common_helpers.h"
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "online/party_dialogs.h"
#include "online/party_link.h"
#include "online/party_picture.h"
#include "online/net/request_rules.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <initializer_list>

namespace dj {

namespace {

// The settings key of the party uid, which is generated once and then reused by every later
// dialog.
const QString kPartyUidKey = QStringLiteral("party-uid");
// Show mode's requests: the private id, then the party (100 each).
constexpr int kShowModeProgressMaximum = 200;

// The rules of the dark dialog look that reach this dialog's widgets.
QString partyDialogStyle()
{
    // These rules come after the dark dialog style, so at equal specificity they override it.
    return dark_dialog_style() +
           QStringLiteral("QPushButton { width: 120; height: 23;}"
                          "QProgressBar { border: 1px solid grey; border-radius: 2px; text-align: center;}"
                          "QProgressBar::chunk { background-color: #05B8CC; width: 10px;}"
                          "#_windowFrame { border: 1px solid #4f4f4f; border-radius: 0px; padding: 2px;}"
                          "#_line1, #_line2 { border: 1px solid #4f4f4f; border-radius: 0px; padding: 0px;}"
                          "QLineEdit { color: white; border: 2px solid darkgray; background: darkgray;"
                          " selection-background-color: blue;}");
}

}  // namespace

party_upload_widget::party_upload_widget(bool showMode, QWidget* parent)
    : QDialog(parent), m_manager(new QNetworkAccessManager(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui.setupUi(this);
    m_showMode = showMode;
    setStyleSheet(partyDialogStyle());
    // Texts from the service (the party's name and code) show as they are,
    // never as markup.
    for (QLabel* label : {ui._statusLabel, ui._uploadSuccessLabel, ui._partyCodeLabel, ui._masterCodeLabel})
        label->setTextFormat(Qt::PlainText);
    connect(ui._startUploadPushButton, &QPushButton::clicked, this, &party_upload_widget::upload_button_clicked);
    connect(ui._cancelUploadPushButton, &QPushButton::clicked, this, &party_upload_widget::cancel_button_clicked);
    connect(ui._okPushButton, &QPushButton::clicked, this, &party_upload_widget::ok_button_clicked);
    connect(ui._printPushButton, &QPushButton::clicked, this, &party_upload_widget::qr_print_clicked);
    connect(ui._savePushButton, &QPushButton::clicked, this, &party_upload_widget::qr_save_clicked);
    // The rules are applied before any request goes out through this manager.
    online::applyRules(*m_manager);
    // Every reply of this manager, at every stage, arrives in replyFinished.
    connect(m_manager, &QNetworkAccessManager::finished, this, &party_upload_widget::replyFinished);
    m_uploadStage = 6;
    // The uid is read, or created, before show mode's first request below.
    readPartyUID();
    showUiBeforeUpload();
    m_currentReply = nullptr;
    ui._partyNameLineEdit->setText(tr("My Party"));
    // Show mode skips the form: it requests at once and shows the progress view, with room for its
    // two requests of 100 each.
    if (m_showMode) {
        getServerPrivateID();
        ui._uploadPartyProgressBar->setMaximum(kShowModeProgressMaximum);
        showUiDuringUpload();
    }
}

party_upload_widget::~party_upload_widget() = default;

void party_upload_widget::readPartyUID()
{
    settings_manager* settings = settings_manager::instance();
    m_partyUID = settings->get_property(SETTINGS_general, kPartyUidKey);
    if (m_partyUID.isEmpty()) {
        // Stored right away, so the next dialog reads the same uid.
        m_partyUID = generateUID4String();
        settings->set_property(SETTINGS_general, kPartyUidKey, m_partyUID);
    }
}

void party_upload_widget::setViewVisibility(bool before, bool during, bool success)
{
    struct Rule {
        QWidget* widget;
        bool before, during, success;
    };
    // Each widget's views: a widget is visible when any active view lists it; cancel shows both
    // before and during the upload.
    const std::initializer_list<Rule> rules = {
        {ui._partyNameLabel, true, false, false},       {ui._partyNameLineEdit, true, false, false},
        {ui._statusLabel, false, true, true},           {ui._line1, false, false, true},
        {ui._uploadPartyProgressBar, false, true, false}, {ui._uploadSuccessLabel, false, false, true},
        {ui._uploadURLLabel, false, false, true},       {ui._partyCodeLabel, false, false, true},
        {ui._masterCodeLabel, false, false, true},      {ui._QRWidget, false, false, true},
        {ui._line2, false, false, true},                {ui._startUploadPushButton, true, false, false},
        {ui._cancelUploadPushButton, true, true, false}, {ui._okPushButton, false, false, true},
        {ui._printPushButton, false, false, true},      {ui._savePushButton, false, false, true},
    };
    for (const Rule& rule : rules)
        rule.widget->setVisible((before && rule.before) || (during && rule.during) || (success && rule.success));
    // The name can be edited only in the form view.
    ui._partyNameLineEdit->setReadOnly(!before);
}

void party_upload_widget::showUiBeforeUpload() { setViewVisibility(true, false, false); }

void party_upload_widget::showUiDuringUpload()
{
    setViewVisibility(false, true, false);
    // Show mode has no name of the user's to announce, so the status stays empty.
    ui._statusLabel->setText(m_showMode ? QString() : tr("Uploading %1 to server.").arg(ui._partyNameLineEdit->text()));
}

void party_upload_widget::showUiAfterUpload()
{
    setViewVisibility(false, false, true);
    ui._uploadSuccessLabel->setText(tr("%1 successfully created.").arg(ui._partyNameLineEdit->text()));
    ui._statusLabel->setText(masterCaption());
}

QString party_upload_widget::masterCaption() const
{
    return tr("%1 with ORVANE Master.").arg(ui._partyNameLineEdit->text());
}

void party_upload_widget::handleUploadSuccess(QString link, QString partyCode, QString masterCode)
{
    // Only the link label takes rich text; linkLabelText escapes the link before it becomes
    // markup.
    ui._uploadURLLabel->setTextFormat(Qt::RichText);
    ui._uploadURLLabel->setText(linkLabelText(link));
    ui._partyCodeLabel->setText(tr("Party code: %1").arg(partyCode));
    ui._masterCodeLabel->setText(tr("My MASTER code: %1").arg(masterCode));
    // A link too long for any QR code: the widget says so in the code's
    // place, and there is no picture to print or save.
    const bool drawn = ui._QRWidget->GenerateQRImage(link);
    // Print and save are enabled only after the success view is shown, and only when a symbol was
    // drawn.
    showUiAfterUpload();
    ui._printPushButton->setEnabled(drawn);
    ui._savePushButton->setEnabled(drawn);
}

void party_upload_widget::upload_button_clicked()
{
    showUiDuringUpload();
    // repaint() paints the progress view at once instead of at the next pass of the event loop.
    repaint();
    getServerPrivateID();
}

// Closes the dialog with result 1.
void party_upload_widget::ok_button_clicked() { done(1); }

void party_upload_widget::qr_print_clicked()
{
    // At screen resolution the printer reports the screen's dpi, so printedModuleSize may choose
    // the on-screen module size.
    QPrinter printer(QPrinter::ScreenResolution);
    if (!PartyDialogs::acceptPrint(printer, this))
        return;
    // The symbol printed at half a millimetre a module or more (the picture
    // on screen has as few as one pixel a module).
    const QImage symbol = ui._QRWidget->symbol();
    QPainter painter(&printer);
    // The page caption is the same text as the success view's status line.
    paintPartyPage(painter, masterCaption(), symbol,
                   printedModuleSize(printer, symbol.width(), ui._QRWidget->moduleSize()));
    // Ends the painting before the printer is destroyed at the end of the method.
    painter.end();
}

void party_upload_widget::qr_save_clicked()
{
    // The picture is built before the name is asked for, with at least kLeastSavedModule pixels a
    // module.
    const QImage picture =
        codePicture(ui._QRWidget->symbol(), std::max(kLeastSavedModule, ui._QRWidget->moduleSize()));
    const PartyDialogs::SaveAnswer answer = PartyDialogs::askSaveName(
        this, tr("Save"), QStringLiteral("ORVANE_Party"), QStringLiteral("(*.bmp);; (*.jpg);;(*.png)"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (answer.fileName.isEmpty())
        return;
    const QString fileName = nameWithFilterSuffix(answer.fileName, answer.selectedFilter);
    if (!savePicture(picture, fileName))
        reportUnsavedPicture(fileName);
}

void party_upload_widget::reportUnsavedPicture(const QString& fileName)
{
    // The message shows the path with the platform's own separators.
    QMessageBox box(QMessageBox::Critical, tr("Save"),
                    tr("The picture could not be saved as \"%1\".").arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::Ok, this);
    box.exec();
}

// Only forwards to QDialog; the dialog adds nothing when it is shown.
void party_upload_widget::showEvent(QShowEvent* event) { QDialog::showEvent(event); }

}  // namespace dj

#include "moc_party_upload_widget.cpp"
