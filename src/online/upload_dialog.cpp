/*
 * Builds the upload dialog from its generated form, takes the account from the connect settings
 * page, and turns the form into a CommandLineInfo bag for a TrackUploader. Progress travels from
 * the uploader through updateUploadProgress and the updateProgress signal to setUpdatedProgress,
 * whose first call swaps the form for the result frame. The end of an upload travels from
 * uploadFinished through scLink to setLink. A failure before any progress shows the result frame
 * above the still-usable form, and hideFailure undoes that on the next try; m_formSize, taken in
 * SkinDialog, is the size these changes return to.
 */
#include "online/upload_dialog.h"

#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "online/settings_connect.h"
#include "online/soundcloud/command_line_info.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "online/soundcloud/track_uploader.h"
#include "online/soundcloud/upload_fields.h"
#include "online/upload_dialogs.h"
#include "ui_UploadDialog.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractItemView>

namespace {

// The fraction of every progress report; QT_LOGGING_RULES="orvane.online.upload.debug=true".
Q_LOGGING_CATEGORY(lcUpload, "orvane.online.upload", QtInfoMsg)

const QString kWindowIcon = QStringLiteral(":/sampler/res/sc-upload.ico");

// One style sheet for the whole dialog; SkinDialog sets it on the dialog, so it reaches every
// child widget.
QString dialogSheet()
{
    return QStringLiteral(
        "QDialog{border-width: 4px; background:#000000;}"
        "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
        "QLabel{font-weight: bold;color:#E6E6E6}"
        "QComboBox{border: 1px solid #363636 ; padding: 1px 5px 1px 5px; background:qradialgradient(cx:0.5, "
        "cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #212121, stop:1 #121212 ); color:white;}"
        "QComboBox::drop-down{border-width:0px;width:12px;}"
        "QComboBox::down-arrow{image: url(:/sampler/arrow_combo_settings.png);}"
        "QComboBox QAbstractItemView{border: 2px solid #414141;background: #000000;"
        "alternate-background-color:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #2B292A, stop:1 #0D0F0E); "
        "selection-background-color: qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3); "
        "color:white}"
        "QComboBox QAbstractItemView QScrollBar:vertical{border-image: url(:/sampler/scroll_bgnd.png) ; width: 14px;}"
        "QComboBox QAbstractItemView QScrollBar::handle:vertical{min-height:6px; max-height:6px; width: 14px;"
        "border-image:url(:/sampler/scroll_thumb.png) center no-repeat; border-top: 1px transparent;"
        "border-bottom: 1px transparent; margin: 0px 1px 0px 1px;}"
        "QComboBox QAbstractItemView QScrollBar::add-line:vertical{border: 0px solid transparent; background: "
        "transparent; height: 10px; subcontrol-position: bottom; subcontrol-origin: margin;}"
        "QComboBox QAbstractItemView QScrollBar::sub-line:vertical{border: 0px solid transparent; background: "
        "transparent; height: 10px; subcontrol-position: top; subcontrol-origin: margin;}"
        "QComboBox QAbstractItemView QScrollBar::down-arrow:vertical{width:0px; height: 10px;}"
        "QComboBox QAbstractItemView QScrollBar::add-page:vertical, "
        "QComboBox QAbstractItemView QScrollBar::sub-page:vertical{background: none;}"
        "QTextEdit, QLineEdit{background:#666666; color:#E6E6E6; border: 1px solid #595959;}"
        "QTextEdit:disabled, QLineEdit:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}"
        "QPushButton{border-image:url(:/closeDialog/res/btn_normal.png);}"
        "QPushButton:hover{border-image:url(:/closeDialog/res/btn_hover.png);}"
        "QPushButton:pressed{border-image:url(:/closeDialog/res/btn_pressed.png);}"
        "QPushButton:disabled{border-image:url(:/closeDialog/res/btn_disabled.png);}"
        "QPushButton::menu-indicator{background: transparent;}");
}

// Only an http or https address with a host is shown as a link: anything
// else would open through the desktop as a script, a local file or a path.
bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The result as the link label shows it: escaped, and an anchor to itself
// only when it is a web address.
QString linkText(const QString& text)
{
    // Escaping both the shown text and the href keeps a result containing < or " from turning into
    // markup, since setLink shows it as rich text.
    const QString escaped = text.toHtmlEscaped();
    if (!isWebAddress(text))
        return escaped;
    return QStringLiteral("<a href=\"") + escaped + QStringLiteral("\">") + escaped + QStringLiteral("</a>");
}

// `picture` scaled to `label`'s height, then to its width.
QPixmap fitted(const QPixmap& picture, const QWidget* label)
{
    // Scales height first, then width, keeping the aspect ratio each time. A 200×100 picture for a
    // 50×50 label becomes 100×50, then 50×25, so the width always fits and the height may end up
    // smaller. FastTransformation does no smoothing.
    return picture.scaledToHeight(label->height(), Qt::FastTransformation)
        .scaledToWidth(label->width(), Qt::FastTransformation);
}

}  // namespace

// Row i of the licence combo box sends dataValues[i], so both lists must keep the same order and
// length; row 0 is the prompt row.
const QStringList UploadDialog::displayValues = {
    QStringLiteral("Select your license"),       QStringLiteral("No rights reserved"),
    QStringLiteral("All rights reserved"),       QStringLiteral("Creative Commons BY"),
    QStringLiteral("Creative Commons BY-NC"),    QStringLiteral("Creative Commons BY-ND"),
    QStringLiteral("Creative Commons BY-SA"),    QStringLiteral("Creative Commons BY-NC-ND"),
    QStringLiteral("Creative Commons BY-NC-SA"),
};

const QStringList UploadDialog::dataValues = {
    QString(),                      QStringLiteral("no-rights-reserved"), QStringLiteral("all-rights-reserved"),
    QStringLiteral("cc-by"),        QStringLiteral("cc-by-nc"),           QStringLiteral("cc-by-nd"),
    QStringLiteral("cc-by-sa"),     QStringLiteral("cc-by-nc-nd"),        QStringLiteral("cc-by-nc-sa"),
};

UploadDialog::UploadDialog(QString path, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_form(new Ui_UploadDialogClass), m_recordingPath(std::move(path))
{
    // setupUi must run first, because everything below reaches the widgets through m_form.
    m_form->setupUi(this);
    setWindowModality(Qt::WindowModal);
    m_form->progressFrame->hide();
    m_form->radioPrivat->setChecked(true);
    m_form->progressBar->setRange(0, 100);
    // Runs after the result frame is hidden, so the m_formSize it records is the size with the
    // form alone.
    SkinDialog();
    m_form->licenceComboBox->addItems(displayValues);
    m_form->licenceComboBox->setCurrentIndex(0);

    connect(m_form->uploadButton, &QPushButton::clicked, this, &UploadDialog::uploadButtonSlot);
    connect(this, &UploadDialog::updateProgress, this, &UploadDialog::setUpdatedProgress);
    connect(m_form->cancelButton, &QPushButton::clicked, this, &UploadDialog::onCancel);
    // Both radio buttons call the same slot, so one switch calls it twice. The slot reads only
    // radioPublic, so the second call changes nothing.
    connect(m_form->radioPublic, &QRadioButton::toggled, this, &UploadDialog::privatePublic);
    connect(m_form->radioPrivat, &QRadioButton::toggled, this, &UploadDialog::privatePublic);
    connect(m_form->openDialogButton, &QPushButton::clicked, this, &UploadDialog::getCoverFilePath);
    connect(m_form->copyLinkButton, &QPushButton::clicked, this, &UploadDialog::copyLinkToClipboard);
    connect(m_form->logoutButton, &QPushButton::clicked, this, &UploadDialog::onLogOut);
    // Both success and failure text reach the link label through scLink.
    connect(this, &UploadDialog::scLink, this, &UploadDialog::setLink);

    // qobject_cast gives null when the panel is missing or of another type, and the QPointer also
    // clears itself if the page is destroyed later.
    m_connectPage = qobject_cast<dj::settings_connect*>(
        dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_connect));
    // The account's name comes from the service, the title from the user:
    // both show as they are, never as markup.
    m_form->userNameLabel->setTextFormat(Qt::PlainText);
    m_form->infoLabel->setTextFormat(Qt::PlainText);
    m_form->coverLabel->setText(QString());
    // The link shows once a result is there, not the form's placeholder.
    m_form->linkLabel->setText(QString());
    // A default tag for every upload; the user may edit or clear it, and an empty field sends no
    // tags.
    m_form->tagsEdit->setText(QStringLiteral("ORVANE"));
    m_form->pushButton_5->hide();
    for (QPushButton* button : {m_form->pushButton_5, m_form->cancelButton, m_form->logoutButton,
                                m_form->uploadButton, m_form->copyLinkButton, m_form->openDialogButton})
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);

    // Without the page, the dialog closes before it was ever shown and makes no connection to the
    // page.
    if (!m_connectPage) {
        dj::online::UploadDialogs::inform(parentWidget(), windowTitle(), tr("Sharing is not available."));
        close();
        return;
    }
    connect(m_connectPage, &dj::settings_connect::setUpdateVisible, this, &UploadDialog::setAvatarAndVisible);
    // When signed in, the account is filled in and the dialog shows now. Otherwise it stays hidden
    // until the page's setUpdateVisible(true) reaches setAvatarAndVisible.
    if (m_connectPage->isConnected()) {
        showAccount();
        show();
    } else {
        openConnectPage();
    }
}

UploadDialog::~UploadDialog()
{
    // onCancel sets both pointers to null after releasing them, so these deletes do not reach the
    // same object twice.
    delete m_uploader;
    delete m_info;
    delete m_form;
}

void UploadDialog::SkinDialog()
{
    setWindowIcon(QIcon(kWindowIcon));
    setStyleSheet(dialogSheet());
    m_form->licenceComboBox->view()->setAlternatingRowColors(true);
    // The size with only the form showing; showFailure grows from it and hideFailure returns to
    // it.
    m_formSize = size();
    setFixedSize(m_formSize);
}

void UploadDialog::showAccount()
{
    // Without a page or a profile, the labels and the token stay as they were.
    const SoundCloudProfile* profile = m_connectPage ? m_connectPage->getSoundCloudProfile() : nullptr;
    if (!profile)
        return;
    setAvatarLabel(profile->getAvatarPixmap());
    setConnToken(profile->getToken());
    setUserLabel(profile->getUsername());
}

void UploadDialog::openConnectPage()
{
    dj::settings_manager* store = dj::settings_manager::instance();
    store->show_settings_window(true);
    // The cast fails when the settings window is not a settings_window. The window is still shown,
    // just without the connect page enabled.
    if (auto* window = qobject_cast<dj::settings_window*>(store->settings_window()))
        window->enableWindow(m_connectPage);
}

void UploadDialog::leaveConnectPage()
{
    // Disconnecting stops a later sign-in notice from showing this dialog again after it has
    // closed.
    if (m_connectPage)
        disconnect(m_connectPage, &dj::settings_connect::setUpdateVisible, this, &UploadDialog::setAvatarAndVisible);
}

void UploadDialog::setAvatarLabel(QPixmap avatar)
{
    m_form->avatarLabel->setPixmap(fitted(avatar, m_form->avatarLabel));
}

void UploadDialog::setConnToken(QString token) { m_token = std::move(token); }

void UploadDialog::setUserLabel(QString u_name) { m_form->userNameLabel->setText(u_name); }

void UploadDialog::setAvatarAndVisible(bool visible)
{
    // The account is refreshed only when showing and only when the page has its SoundCloud widget;
    // hiding never touches the labels.
    if (visible && m_connectPage && m_connectPage->getSoundCloudWidget())
        showAccount();
    setVisible(visible);
}

void UploadDialog::privatePublic()
{
    // The two private-sharing notes show only while Private is checked.
    const bool shared = m_form->radioPublic->isChecked();
    m_form->label_info_share1->setVisible(!shared);
    m_form->label_info_share2->setVisible(!shared);
}

void UploadDialog::getCoverFilePath()
{
    // The result replaces any earlier choice even when it is empty, so cancelling means no artwork
    // is sent.
    m_coverPath = dj::online::UploadDialogs::askFile(this, tr("Open Image"), QString(),
                                                     tr("Image Files (*.png *.jpg *.bmp)"));
    if (m_coverPath.isEmpty())
        return;
    const QImage image(m_coverPath);
    // A file that QImage cannot read is refused now and its path cleared, so fillBag never sends
    // it.
    if (image.isNull()) {
        dj::online::UploadDialogs::inform(this, tr("Cover Image"), tr("Cannot load %1.").arg(m_coverPath));
        m_coverPath.clear();
        return;
    }
    m_form->coverLabel->setPixmap(fitted(QPixmap::fromImage(image), m_form->coverLabel));
}

void UploadDialog::uploadButtonSlot()
{
    // hideFailure runs first, so a retry after an early failure starts from the form alone. The
    // button stays disabled until uploadFinished.
    hideFailure();
    m_form->uploadButton->setEnabled(false);
    fillBag();
    // fillBag runs first, so the uploader is given the bag just built from the form.
    m_uploader = new TrackUploader(this, m_info);
    // Both connections are made before UploadTrack, so even the earliest signals reach the dialog.
    connect(m_uploader, &TrackUploader::uploadProgress, this, &UploadDialog::updateUploadProgress);
    connect(m_uploader, &TrackUploader::uploadFinished, this, &UploadDialog::uploadFinished);
    m_uploader->UploadTrack();
}

void UploadDialog::fillBag()
{
    m_info = new CommandLineInfo(this);
    // The token comes from the account shown by showAccount; it stays empty if no profile was
    // found.
    m_info->setProperty(OAUTH_TOKEN, m_token);
    m_info->setProperty(CL_ID, QString::fromLatin1(SOUNDCLOUD_CLIENT_ID));
    m_info->setProperty(ASSET_DATA, m_recordingPath);
    // The selected row picks the licence value by index, and value() gives an empty QString for an
    // index outside the list.
    m_info->setProperty(TRACK_LICENSE, dataValues.value(m_form->licenceComboBox->currentIndex()));
    const QString typed = m_form->titleEdit->text();
    const QString title = typed.isEmpty() ? QStringLiteral("No Title") : typed;
    m_info->setProperty(TRACK_TITLE, title);
    // Set before any result arrives, so the success frame already names the title; showFailure
    // hides this label.
    m_form->infoLabel->setText(QStringLiteral("'") + title + QStringLiteral("\" is now available at"));
    const QString tags = m_form->tagsEdit->toPlainText();
    if (!tags.isEmpty())
        m_info->setProperty(TRACK_TAGS, tags);
    // Public sends PUBLIC; anything else sends PRIVATE.
    m_info->setProperty(TRACK_SHARING, QString::fromLatin1(m_form->radioPublic->isChecked() ? PUBLIC : PRIVATE));
    if (!m_coverPath.isEmpty())
        m_info->setProperty(ARTWORK_DATA, m_coverPath);
}

void UploadDialog::updateUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Without a total there is no fraction: the bar keeps its value.
    if (bytesTotal <= 0) {
        // -1 is outside 0..100, so setUpdatedProgress keeps the bar's value but still switches to
        // the result frame.
        emit updateProgress(-1);
        return;
    }
    // For example, 512 of 2048 bytes is 0.25 and is sent as 25. int() truncates, so 2047 of 2048
    // gives 99, not 100.
    const float fraction = float(bytesSent) / float(bytesTotal);
    qCDebug(lcUpload) << "upload progress" << fraction;
    emit updateProgress(int(fraction * 100.0f));
}

void UploadDialog::setUpdatedProgress(int progress)
{
    if (progress >= 0 && progress <= 100)
        m_form->progressBar->setValue(progress);
    // The first report, of any value, swaps the form for the result frame and fixes the dialog at
    // 200 pixels high. From then on uploadFrame stays hidden, which is what uploadFinished and
    // hideFailure test for.
    if (m_form->progressFrame->isHidden()) {
        m_form->progressFrame->show();
        m_form->uploadFrame->hide();
        m_form->uploadButton->hide();
        setFixedSize(width(), 200);
    }
}

void UploadDialog::uploadFinished(bool result, QString message)
{
    // A failure says why when the upload knows ("Upload failed: the
    // recording ... is empty.").
    const QString failed = tr("Upload failed");
    // Success with a link gives the link. A failure with "timeout" gives "Upload failed: timeout",
    // and a failure with no message gives "Upload failed".
    const QString text = result ? message : message.isEmpty() ? failed : failed + QStringLiteral(": ") + message;
    m_form->cancelButton->setText(tr("Close"));
    if (!result)
        showFailure();
    // A result before any progress leaves the form up: the user may try again.
    if (!m_form->uploadFrame->isHidden())
        m_form->uploadButton->setEnabled(true);
    // setLink shows a failure as escaped plain text, since "Upload failed…" is not a web address.
    emit scLink(text);
}

// A failure shows its text alone in the result frame: no bar, no "is now
// available at", no link to copy. Before any progress the frame is still
// hidden: it shows above the form, which stays for another try, and the
// dialog grows to hold both.
void UploadDialog::showFailure()
{
    m_form->progressBar->hide();
    m_form->infoLabel->hide();
    m_form->copyLinkButton->hide();
    // If progress is already showing, the frame stays and only its parts are hidden; the dialog
    // keeps its 200-pixel height.
    if (!m_form->progressFrame->isHidden())
        return;
    m_form->progressFrame->show();
    // Uses the frame's height at the form's width, or its size hint when it has no
    // height-for-width. A 400×300 form and an 80-pixel frame give a fixed 400×380.
    const int frame = m_form->progressFrame->hasHeightForWidth()
                          ? m_form->progressFrame->heightForWidth(m_formSize.width())
                          : m_form->progressFrame->sizeHint().height();
    setFixedSize(m_formSize.width(), m_formSize.height() + frame);
}

// Another try after a failure before any progress: the form alone again,
// the result frame ready for the progress.
void UploadDialog::hideFailure()
{
    // Acts only after a failure that came before any progress, when the form is still up and
    // showFailure has shown the result frame.
    if (m_form->uploadFrame->isHidden() || m_form->progressFrame->isHidden())
        return;
    m_form->progressFrame->hide();
    m_form->progressBar->show();
    m_form->infoLabel->show();
    m_form->copyLinkButton->show();
    // Clears the old failure text so it does not show next to the next result.
    m_form->linkLabel->setText(QString());
    setFixedSize(m_formSize);
}

void UploadDialog::setLink(QString url)
{
    m_link = std::move(url);
    QLabel* label = m_form->linkLabel;
    // Rich text is needed for the anchor; linkText has already escaped the content.
    label->setTextFormat(Qt::RichText);
    label->setText(linkText(m_link));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    // Only http and https results become anchors, so only those open in the browser.
    label->setOpenExternalLinks(true);
}

void UploadDialog::copyLinkToClipboard() { QGuiApplication::clipboard()->setText(m_link, QClipboard::Clipboard); }

void UploadDialog::onCancel()
{
    if (m_uploader) {
        // The uploader is cancelled, then freed later through the event loop. The pointer is
        // cleared so the destructor does not delete it again.
        m_uploader->CancelUpload();
        m_uploader->deleteLater();
        m_uploader = nullptr;
    }
    // m_info is deleted here and set to null for the same reason; when no upload ran it is already
    // null and the delete does nothing.
    delete m_info;
    m_info = nullptr;
    leaveConnectPage();
    close();
}

void UploadDialog::onLogOut()
{
    // Opens the connect page for another sign-in, then disconnects from it so its notice does not
    // bring this closed dialog back.
    openConnectPage();
    leaveConnectPage();
    close();
}

#include "moc_upload_dialog.cpp"
