// The party dialog's form and views: the widget tree against the form's
// table, the layouts' explicit spacings and margins, the raise order, the
// window flags; each widget's visibility in the three views of both modes
// with the texts they set; the party user id kept in the settings.
#include "app/base/settings_manager.h"
#include "online/party_upload_widget.h"
#include "support/scripted_modals.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <gtest/gtest.h>

#include <memory>

namespace party_form_cases {

using dj::party_upload_widget;

// Point size and an optional " bold" make up the font part of a widget line; other font attributes
// such as the family are left out, so they never change the expected table.
QString fontText(const QFont& font)
{
    return QStringLiteral("font %1%2").arg(font.pointSize()).arg(font.bold() ? QStringLiteral(" bold") : QString());
}

// Formats a size as "WxH", for example "428x312" for the host form.
QString sizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// One line per widget: class, name, parent, what differs from a plain widget of its class.
QString describeWidget(QWidget* w)
{
    // The third part reads the parent's object name, so w must have a parent widget; every widget
    // reached through describeLayout sits under the host.
    QStringList parts{QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                      QStringLiteral("in ") + w->parentWidget()->objectName()};
    // Only sizes that differ from a plain widget's are written: a minimum other than 0x0 and a
    // maximum other than QWIDGETSIZE_MAX (16777215) in either direction.
    if (w->minimumSize() != QSize(0, 0))
        parts << QStringLiteral("min ") + sizeText(w->minimumSize());
    if (w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        parts << QStringLiteral("max ") + sizeText(w->maximumSize());
    // QLabel derives from QFrame, so labels are excluded here and described only by their font,
    // text and flags below.
    if (auto* frame = qobject_cast<QFrame*>(w); frame && !qobject_cast<QLabel*>(w))
        parts << QStringLiteral("frame %1/%2 line %3 mid %4")
                     .arg(frame->frameShape())
                     .arg(frame->frameShadow())
                     .arg(frame->lineWidth())
                     .arg(frame->midLineWidth());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // The label text is quoted as stored, rich text markup included, as the _uploadURLLabel
        // anchor in the expected table shows.
        parts << fontText(label->font()) << QStringLiteral("\"%1\"").arg(label->text());
        if (label->alignment() & Qt::AlignHCenter)
            parts << QStringLiteral("centred");
        if (label->openExternalLinks())
            parts << QStringLiteral("external links");
        // "links by mouse" is written only when the flags are exactly LinksAccessibleByMouse and
        // external links are also on; any extra interaction flag drops the word.
        if (label->textInteractionFlags() == Qt::LinksAccessibleByMouse && label->openExternalLinks())
            parts << QStringLiteral("links by mouse");
    }
    if (auto* button = qobject_cast<QPushButton*>(w))
        parts << QStringLiteral("\"%1\"").arg(button->text());
    if (auto* bar = qobject_cast<QProgressBar*>(w))
        parts << QStringLiteral("max %1 value %2 text %3").arg(bar->maximum()).arg(bar->value()).arg(bar->isTextVisible());
    return parts.join(QLatin1Char(' '));
}

// The layout tree, one line per item, indented by depth.
void describeLayout(QLayout* layout, int depth, QStringList& lines)
{
    // Each depth level adds two spaces, and a layout's own line uses the indent of its depth.
    const QString indent(depth * 2, QLatin1Char(' '));
    lines << indent + QString::fromLatin1(layout->metaObject()->className()) + QLatin1Char(' ') + layout->objectName();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Size policies print as Qt enum values: "1/7" is horizontally Minimum and vertically
        // Expanding (a vertical spacer), "7/1" the reverse.
        if (QSpacerItem* spacer = item->spacerItem()) {
            lines << indent + QStringLiteral("  spacer %1 %2/%3")
                                  .arg(sizeText(spacer->sizeHint()))
                                  .arg(spacer->sizePolicy().horizontalPolicy())
                                  .arg(spacer->sizePolicy().verticalPolicy());
        } else if (QWidget* w = item->widget()) {
            lines << indent + QStringLiteral("  ") + describeWidget(w);
            // A widget's own layout goes two levels deeper than the layout holding the widget. For
            // example, _windowFrame's line has 2 spaces at depth 0, and verticalLayout_3 is
            // written at depth 2 with 4 spaces.
            if (w->layout())
                describeLayout(w->layout(), depth + 2, lines);
        } else if (QLayout* inner = item->layout()) {
            // A nested layout goes only one level deeper, so its line lines up with its siblings'
            // item lines.
            describeLayout(inner, depth + 1, lines);
        }
    }
}

TEST(PartyDialogForm, WidgetTreeIsTheFormsTable)
{
    // The form on a plain widget: no style sheet, no view chosen.
    QWidget host;
    // setupUi runs on a bare QWidget instead of the dialog, so the table shows the form as built,
    // without the dialog's later changes.
    Ui_party_upload_widget form;
    form.setupUi(&host);
    // The first line holds the host's size and window title as setupUi leaves them.
    QStringList lines{QStringLiteral("%1 \"%2\"").arg(sizeText(host.size()), host.windowTitle())};
    describeLayout(host.layout(), 0, lines);
    const QString expected = QStringLiteral(R"(428x312 "Form"
QVBoxLayout verticalLayout
  QFrame _windowFrame in party_upload_widget frame 1/16 line 3 mid 0
    QVBoxLayout verticalLayout_3
      spacer 20x40 1/7
      QHBoxLayout horizontalLayout
        QLabel _partyNameLabel in _windowFrame font 11 bold "Party name:"
        QLineEdit _partyNameLineEdit in _windowFrame
      QLabel _statusLabel in _windowFrame font 11 bold "Status "
      QFrame _line1 in _windowFrame max 16777215x1 frame 4/16 line 0 mid 1
      QProgressBar _uploadPartyProgressBar in _windowFrame max 1000 value 0 text 0
      QHBoxLayout horizontalLayout_3
        QVBoxLayout verticalLayout_2
          QLabel _uploadSuccessLabel in _windowFrame font 11 bold "Party successfully created." centred
          QLabel _uploadURLLabel in _windowFrame font 9 "<a href="https://orvane.example/">orvane.example</a>" centred external links links by mouse
          QLabel _partyCodeLabel in _windowFrame font 11 bold "Code:xxxx"
          QLabel _masterCodeLabel in _windowFrame font 11 bold "My MASTER code:xxxxxxx"
          spacer 20x40 1/7
        spacer 40x20 7/1
        QRWidget _QRWidget in _windowFrame min 150x150
        spacer 40x20 7/1
      spacer 20x40 1/7
      QFrame _line2 in _windowFrame max 16777215x1 frame 4/16 line 0 mid 1
      QHBoxLayout horizontalLayout_2
        spacer 40x20 7/1
        QPushButton _startUploadPushButton in _windowFrame "Upload"
        QPushButton _cancelUploadPushButton in _windowFrame "Cancel"
        QPushButton _okPushButton in _windowFrame "Ok"
        QPushButton _printPushButton in _windowFrame "Print"
        QPushButton _savePushButton in _windowFrame "Save"
        spacer 40x20 7/1)");
    // Both sides are compared as std::string so a failure prints the whole table on each side.
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.toStdString());
}

TEST(PartyDialogForm, LayoutSpacingsMarginsRaiseOrderAndWindow)
{
    // false picks upload mode, which is also used for the other single-dialog tests here.
    party_upload_widget dialog(false, nullptr);
    struct Spacing {
        const char* layout;
        // For -1 the expected spacing is read at run time from the frame's layout, so the test
        // does not depend on the style's default value.
        int spacing;  // -1: the default
        int top;
    };
    const auto* frame = dialog.findChild<QFrame*>(QStringLiteral("_windowFrame"));
    ASSERT_NE(frame, nullptr);
    // verticalLayout_3 is the frame's layout; the table does not list it, so its spacing is the
    // style default used for the -1 rows.
    const int defaultSpacing = frame->layout()->spacing();
    const Spacing table[] = {
        {"verticalLayout", 0, 0},
        {"horizontalLayout_3", 0, 0},
        {"verticalLayout_2", 14, 7},
        {"horizontalLayout_2", -1, 0},
    };
    for (const Spacing& row : table) {
        SCOPED_TRACE(row.layout);
        auto* layout = dialog.findChild<QBoxLayout*>(QString::fromLatin1(row.layout));
        ASSERT_NE(layout, nullptr);
        // Under SCOPED_TRACE, a failing row reports the name of its layout.
        EXPECT_EQ(layout->spacing(), row.spacing >= 0 ? row.spacing : defaultSpacing);
        EXPECT_EQ(layout->contentsMargins().top(), row.top);
    }
    // The outermost layout has all four margins at zero, not just the top one checked in the
    // table.
    EXPECT_EQ(dialog.findChild<QBoxLayout*>(QStringLiteral("verticalLayout"))->contentsMargins(), QMargins());
    EXPECT_EQ(dialog.findChild<QBoxLayout*>(QStringLiteral("verticalLayout_2"))->contentsMargins().right(), 0);

    // The last four children of the frame, raised in this order.
    QStringList stacking;
    // QObject::children follows the stacking order, and raise() moves a widget to the end, so the
    // last entries are the widgets raised last.
    for (QObject* child : frame->children())
        if (child->isWidgetType())
            stacking << child->objectName();
    EXPECT_EQ(stacking.mid(stacking.size() - 4),
              QStringList({QStringLiteral("_uploadPartyProgressBar"), QStringLiteral("_line1"),
                           QStringLiteral("_line2"), QStringLiteral("_statusLabel")}));
    // The flags are compared exactly, so any flag beyond Dialog and FramelessWindowHint fails the
    // test.
    EXPECT_EQ(dialog.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.styleSheet().contains(QStringLiteral(":/closeDialog/res/btn_hover.png")));
}

// The widgets of the views, in the order of the rows of the expectations.
const char* const kViewWidgets[] = {
    "_partyNameLabel",     "_partyNameLineEdit",      "_statusLabel",    "_line1",
    "_uploadPartyProgressBar", "_uploadSuccessLabel", "_uploadURLLabel", "_partyCodeLabel",
    "_masterCodeLabel",    "_QRWidget",               "_line2",          "_startUploadPushButton",
    "_cancelUploadPushButton", "_okPushButton",       "_printPushButton", "_savePushButton",
};

// 'V' visible, '-' hidden, per widget of kViewWidgets; then 'e' editable
// or 'r' read-only for the name field.
QString viewOf(party_upload_widget& dialog)
{
    // The result has one character per entry of kViewWidgets (16) plus the name field's mode, 17
    // in all, matching kBefore, kDuring and kSuccess.
    QString view;
    // isHidden is used instead of isVisible because the dialog is never shown; isVisible would be
    // false for every widget.
    for (const char* name : kViewWidgets)
        view += dialog.findChild<QWidget*>(QString::fromLatin1(name))->isHidden() ? QLatin1Char('-') : QLatin1Char('V');
    return view + (dialog.findChild<QLineEdit*>(QStringLiteral("_partyNameLineEdit"))->isReadOnly() ? 'r' : 'e');
}

QString textOf(party_upload_widget& dialog, const char* label)
{
    // findChild must find the label; a wrong name gives a null pointer here, not a test failure.
    return dialog.findChild<QLabel*>(QString::fromLatin1(label))->text();
}

// Before upload only the name label and field, Upload and Cancel are shown, and the name can be
// edited.
constexpr const char* kBefore = "VV---------VV---e";
// During upload only the status, the progress bar and Cancel are shown, and the name is read-only.
constexpr const char* kDuring = "--V-V-------V---r";
// On success, everything except the name row, the progress bar, Upload and Cancel is shown, and
// the name stays read-only.
constexpr const char* kSuccess = "--VV-VVVVVV--VVVr";

TEST(PartyDialogViews, EachViewShowsItsWidgetsInBothModes)
{
    struct Mode {
        bool showMode;
        // The status text expected once showUiDuringUpload has run; show mode leaves it empty.
        const char* duringStatus;
        int progressMaximum;
        // The view right after construction: upload mode starts before the upload, show mode
        // starts in the upload view.
        const char* afterConstruction;
    };
    const Mode modes[] = {
        {false, "Uploading My Party to server.", 1000, kBefore},
        {true, "", 200, kDuring},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.showMode ? "show mode" : "upload mode");
        party_upload_widget dialog(mode.showMode, nullptr);
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("_uploadPartyProgressBar"));
        // Both modes start with the name field set to "My Party".
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("_partyNameLineEdit"))->text(), QStringLiteral("My Party"));
        EXPECT_EQ(viewOf(dialog), QString::fromLatin1(mode.afterConstruction));
        EXPECT_EQ(progress->maximum(), mode.progressMaximum);
        if (mode.showMode) {
            EXPECT_EQ(textOf(dialog, "_statusLabel"), QString());
        }

        // The views are switched in the same order in both modes, so only the construction state
        // and the status text depend on the mode.
        dialog.showUiBeforeUpload();
        EXPECT_EQ(viewOf(dialog), QString::fromLatin1(kBefore));
        dialog.showUiDuringUpload();
        EXPECT_EQ(viewOf(dialog), QString::fromLatin1(kDuring));
        EXPECT_EQ(textOf(dialog, "_statusLabel"), QString::fromLatin1(mode.duringStatus));

        // The link, party code and master code given here show up as label texts; the codes come
        // after the "Party code: " and "My MASTER code: " prefixes.
        dialog.handleUploadSuccess(QStringLiteral("https://party.example/p/1"), QStringLiteral("4711"),
                                   QStringLiteral("m4st3r"));
        EXPECT_EQ(viewOf(dialog), QString::fromLatin1(kSuccess));
        EXPECT_EQ(textOf(dialog, "_uploadSuccessLabel"), QStringLiteral("My Party successfully created."));
        EXPECT_EQ(textOf(dialog, "_statusLabel"), QStringLiteral("My Party with ORVANE Master."));
        EXPECT_EQ(textOf(dialog, "_partyCodeLabel"), QStringLiteral("Party code: 4711"));
        EXPECT_EQ(textOf(dialog, "_masterCodeLabel"), QStringLiteral("My MASTER code: m4st3r"));
        // Neither the view changes nor the success change the progress maximum that the mode set
        // at construction.
        EXPECT_EQ(progress->maximum(), mode.progressMaximum);
    }
}

TEST(PartyDialogViews, TextsNameThePartyOfTheNameField)
{
    party_upload_widget dialog(false, nullptr);
    // "%1" and "<Night>" test that the name goes into the texts unchanged: it is not run through a
    // second argument substitution and no markup is taken out.
    dialog.findChild<QLineEdit*>(QStringLiteral("_partyNameLineEdit"))->setText(QStringLiteral("Beach %1 <Night>"));
    // No party service is set up here: its box comes and is answered.
    orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
    // Clicking Upload shows exactly one message box, which the scripted Ok answers so the click
    // returns.
    dialog.findChild<QPushButton*>(QStringLiteral("_startUploadPushButton"))->click();
    EXPECT_EQ(modals.done(), 1u);
    // Even with the box shown, the dialog has already moved to the upload view.
    EXPECT_EQ(viewOf(dialog), QString::fromLatin1(kDuring));
    EXPECT_EQ(textOf(dialog, "_statusLabel"), QStringLiteral("Uploading Beach %1 <Night> to server."));
    dialog.handleUploadSuccess(QStringLiteral("https://party.example/p/1"), QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(textOf(dialog, "_uploadSuccessLabel"), QStringLiteral("Beach %1 <Night> successfully created."));
    EXPECT_EQ(textOf(dialog, "_statusLabel"), QStringLiteral("Beach %1 <Night> with ORVANE Master."));
}

TEST(PartyDialogViews, UploadHidesItselfOkAndCancelCloseWithTheirResults)
{
    party_upload_widget uploading(false, nullptr);
    auto* upload = uploading.findChild<QPushButton*>(QStringLiteral("_startUploadPushButton"));
    orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
    upload->click();
    EXPECT_TRUE(upload->isHidden());
    // Setting the result to 7 beforehand shows that Cancel itself sets the result to 0, not just
    // leaves it as it was.
    uploading.setResult(7);
    uploading.findChild<QPushButton*>(QStringLiteral("_cancelUploadPushButton"))->click();
    EXPECT_EQ(uploading.result(), 0);

    party_upload_widget done(false, nullptr);
    done.handleUploadSuccess(QStringLiteral("https://party.example/p/1"), QStringLiteral("1"), QStringLiteral("2"));
    done.findChild<QPushButton*>(QStringLiteral("_okPushButton"))->click();
    // Ok after success closes with result 1.
    EXPECT_EQ(done.result(), 1);
}

TEST(PartyDialogSettings, PartyUserIdIsMadeOnceAndKept)
{
    dj::settings_manager* settings = dj::settings_manager::instance();
    // Clearing the stored value makes the next construction create a new id.
    settings->set_property(dj::SETTINGS_general, QStringLiteral("party-uid"), QString());
    { party_upload_widget first(false, nullptr); }
    const QString id = settings->get_property(dj::SETTINGS_general, QStringLiteral("party-uid"));
    // The id must be lowercase hex in dash-separated groups, exactly as the pattern requires; on a
    // mismatch the id is printed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){4}-[0-9a-f]{8}$")).match(id).hasMatch())
        << id.toStdString();
    { party_upload_widget second(true, nullptr); }
    EXPECT_EQ(settings->get_property(dj::SETTINGS_general, QStringLiteral("party-uid")), id);
}

}  // namespace party_form_cases
