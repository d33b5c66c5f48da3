#pragma once
// The recording upload dialog: shares a finished recording on SoundCloud
// with a title, tags, a licence, an optional cover picture and private or
// public sharing, shows the upload's progress and then the new track's link,
// which can be opened or copied.
//
// The account (avatar, user name, access token) comes from the connect
// settings page's profile. Without a signed-in account the dialog stays
// hidden, opens the settings window on the connect page and shows itself
// once the page reports a completed sign-in. One upload runs at a time:
// Upload stays disabled until that upload's result arrives.
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>

class CommandLineInfo;
class TrackUploader;
class Ui_UploadDialogClass;

namespace dj {
class settings_connect;
}

class UploadDialog : public QDialog {
    Q_OBJECT
public:
    // The licence combo box's rows and the value each sends.
    static const QStringList displayValues;
    static const QStringList dataValues;

    explicit UploadDialog(QString path, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // Ends a running upload without a result.
    ~UploadDialog() override;

    // The window icon, the style sheet, the licence list's alternating rows
    // and the fixed size.
    void SkinDialog();

public slots:
    void setAvatarLabel(QPixmap avatar);
    void setConnToken(QString token);
    void setUserLabel(QString u_name);
    // The connect page's notice: true after a completed sign-in.
    void setAvatarAndVisible(bool visible);

signals:
    void updateProgress(int progress);
    void scLink(QString url);

private slots:
    void uploadButtonSlot();
    void privatePublic();
    void getCoverFilePath();
    void setUpdatedProgress(int progress);
    void copyLinkToClipboard();
    void setLink(QString url);
    void updateUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void uploadFinished(bool result, QString message);
    void onCancel();
    void onLogOut();

private:
    void showAccount();
    void openConnectPage();
    void leaveConnectPage();
    void fillBag();
    void showFailure();
    void hideFailure();

    Ui_UploadDialogClass* m_form;
    TrackUploader* m_uploader = nullptr;
    CommandLineInfo* m_info = nullptr;
    QString m_coverPath;
    QPointer<dj::settings_connect> m_connectPage;
    QString m_token;
    QString m_recordingPath;
    QString m_link;
    QSize m_formSize;  // the dialog's size with the form alone
};
