// The recording settings page over a fresh settings store: what it writes
// and publishes when it is built, how it checks the file field, and what
// Ok and Cancel of the real settings window do with an edit.
#include "audio/engine/pages/settings_record_ui.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_panel_group.h"
#include "app/core/settings_window.h"
#include "audio/engine/pages/modal_answerer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dj::audio::settings_record_ui;

// The exact text the refusal box must show.
const QString kRefusalText =
    QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">Not a valid path or file.</center>");

// The record keys are kept under the audio category, so reading and writing both use
// SETTINGS_audio.
QString setting(const char* key)
{
    return dj::settings_manager::instance()->get_property(dj::SETTINGS_audio, QString::fromLatin1(key));
}

void store(const char* key, const QString& value)
{
    dj::settings_manager::instance()->set_property(dj::SETTINGS_audio, QString::fromLatin1(key), value);
}

// The default recordings folder. Building the page creates its Mix subfolder.
QString recordsFolder() { return dj::get_user_directory() + QStringLiteral("/Records"); }

// A fresh store and hub, no Records folder, and an existing folder of the
// test's own for the recordings.
class RecordPage : public orvane::test::SettingsPageTest<settings_record_ui> {
protected:
    // Removing the Records folder lets the first-start test check that building the page creates
    // it. The published record is reset so no earlier value is carried over.
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        QDir(recordsFolder()).removeRecursively();
        dj::global_settings.record.set(dj::cfg_record{});
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        // The page is destroyed before the store's teardown, and the published record is reset
        // afterwards.
        built.reset();
        SettingsStoreTest::TearDown();
        dj::global_settings.record.set(dj::cfg_record{});
    }

    // Each call builds a new page and drops the earlier one. Building alone reads, fixes and
    // writes the record keys.
    settings_record_ui& build()
    {
        built = std::make_unique<settings_record_ui>();
        return *built;
    }

    QLineEdit* fileField() const { return control<QLineEdit>("recordFile"); }
    QLineEdit* encoderField() const { return control<QLineEdit>("recordEncoder"); }
    QString inFolder(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    // A temporary folder of the test's own, removed with the fixture. File names are joined to it
    // by inFolder().
    QTemporaryDir folder;
};

TEST_F(RecordPage, FirstStartWritesEveryKeyMakesTheFoldersAndPublishesTheRecord)
{
    // The spy is created before the page, so it would also see an announcement made during
    // construction.
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    settings_record_ui& page = build();

    const QString mix = recordsFolder() + QStringLiteral("/Mix");
    EXPECT_TRUE(QFileInfo(mix).isDir());
    // The default file size is stored as the number 4194303, which the split-size box shows as "4
    // GB" below.
    EXPECT_EQ(setting("record-file-size"), QStringLiteral("4194303"));
    EXPECT_EQ(setting("record-directory"), mix);
    EXPECT_EQ(setting("record-filename"), QStringLiteral("rec"));
    EXPECT_EQ(setting("record-direct-mode"), QStringLiteral("0"));
    EXPECT_EQ(setting("record-buffer-size"), QStringLiteral("200"));
    EXPECT_EQ(setting("record-encoder"), settings_record_ui::default_encoder());
    EXPECT_EQ(setting("record-format"), QStringLiteral("0"));
    EXPECT_EQ(setting("record-bitrate"), QStringLiteral("128"));
    EXPECT_EQ(setting("encoding-quality"), QStringLiteral("5"));

    const dj::cfg_record published = dj::global_settings.record.get();
    EXPECT_EQ(published, page.current_record());
    EXPECT_EQ(published.directory, mix);
    EXPECT_EQ(published.filename, QStringLiteral("rec"));
    EXPECT_EQ(published.quality, 5);
    EXPECT_FALSE(published.direct_mode);
    // Construction publishes the record without emitting settings_changed.
    EXPECT_EQ(changes.count(), 0);

    // The file field shows the directory and the file name joined by "/".
    EXPECT_EQ(fileField()->text(), mix + QStringLiteral("/rec"));
    EXPECT_EQ(control<QComboBox>("recordQuality")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(control<QComboBox>("recordSplitSize")->currentText(), QStringLiteral("4 GB"));
    EXPECT_FALSE(fileField()->isHidden());
    // isVisibleTo checks visibility within the page, which works while the page itself is not
    // shown.
    for (const char* hidden : {"recordWave", "recordMp3", "recordEncoder", "recordEncoderBrowse", "recordBitrate",
                               "recordFull", "recordDirect", "recordBufferSize"})
        EXPECT_FALSE(control<QWidget>(hidden)->isVisibleTo(&page)) << hidden;
    // The default encoder is lame found on the PATH. When no lame is on the PATH, it is lame in
    // the application directory.
    EXPECT_EQ(settings_record_ui::default_encoder(), QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()
                                                         ? dj::get_application_directory() + QStringLiteral("/lame")
                                                         : QStandardPaths::findExecutable(QStringLiteral("lame")));
}

TEST_F(RecordPage, AStoredDirectModeIsWrittenBackOff)
{
    store("record-direct-mode", QStringLiteral("1"));
    dj::cfg_record on;
    // Both the stored key and the published record say direct mode, so the test can check that
    // building turns off each of them.
    on.direct_mode = true;
    dj::global_settings.record.set(on);
    build();
    EXPECT_EQ(setting("record-direct-mode"), QStringLiteral("0"));
    EXPECT_FALSE(dj::global_settings.record.get().direct_mode);
    EXPECT_TRUE(control<QRadioButton>("recordFull")->isChecked());
}

// A stored value and what the page stores again when it is built.
struct StoredCase {
    const char* key;
    const char* stored;
    const char* written;
};

// Names each case in gtest's output by its key and stored text.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.key << "=" << c.stored; }

class StoredValues : public RecordPage, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, AreShownAndStoredAgainAsTheControlsCanHoldThem)
{
    // The key is stored before the page is built, so construction reads it.
    store(GetParam().key, QString::fromLatin1(GetParam().stored));
    build();
    EXPECT_EQ(setting(GetParam().key), QString::fromLatin1(GetParam().written));
    // Whatever was stored, the published record equals the page's own record.
    EXPECT_EQ(dj::global_settings.record.get(), built->current_record());
}

// Wrong values are not all reset to their defaults. For example, quality 11 is written back as "0"
// while "high" becomes "5", bitrate 99 becomes "24", and format 5 becomes "1".
INSTANTIATE_TEST_SUITE_P(
    Record, StoredValues,
    ::testing::Values(
        // Values no control can show.
        StoredCase{"encoding-quality", "0", "0"}, StoredCase{"encoding-quality", "11", "0"},
        StoredCase{"record-file-size", "123", "4194303"}, StoredCase{"record-bitrate", "99", "24"},
        StoredCase{"record-buffer-size", "7", "200"}, StoredCase{"record-format", "5", "1"},
        // Values the controls hold.
        StoredCase{"encoding-quality", "10", "10"}, StoredCase{"record-file-size", "665600", "665600"},
        StoredCase{"record-bitrate", "320", "320"}, StoredCase{"record-buffer-size", "50", "50"},
        StoredCase{"record-format", "1", "1"},
        // Missing, unreadable or refused texts fall back to the defaults.
        StoredCase{"encoding-quality", "high", "5"}, StoredCase{"record-file-size", "4 GB", "4194303"},
        StoredCase{"record-bitrate", "", "128"}, StoredCase{"record-format", "0x1", "0"},
        StoredCase{"record-filename", "/etc/passwd", "rec"}, StoredCase{"record-filename", "", "rec"}));

// The encoder's case compares with the default encoder, known only at run time.
TEST_F(RecordPage, AnEmptyStoredEncoderBecomesTheDefault)
{
    // The test stores an empty encoder text, and the page must replace it with the default.
    store("record-encoder", QString());
    build();
    EXPECT_EQ(setting("record-encoder"), settings_record_ui::default_encoder());
}

// The file field's text (with {} for the test's folder), the mp3 format, and
// whether Ok accepts it.
struct NameCase {
    // {} in the text stands for the test's folder. mp3 selects the mp3 format before the apply.
    const char* text;
    bool mp3;
    bool accepted;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.text << (c.mp3 ? " (mp3)" : ""); }

class NameCheck : public RecordPage, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameCheck, RefusesWithTheMessageAndRestoresTheStoredPath)
{
    settings_record_ui& page = build();
    // The text shown after building is kept, to check that a refusal restores it.
    const QString stored = fileField()->text();
    if (GetParam().mp3)
        control<QRadioButton>("recordMp3")->setChecked(true);
    // Every {} is replaced with the temporary folder's path.
    fileField()->setText(QString::fromLatin1(GetParam().text).replace(QStringLiteral("{}"), folder.path()));

    QStringList texts;
    bool warning = false;
    bool onlyOk = false;
    QWidget* parent = nullptr;
    QString style;
    // The answerer records the box's text, icon, buttons, parent and style, then presses the
    // default button so the apply can return.
    orvane::test::ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            warning = box->icon() == QMessageBox::Warning;
            onlyOk = box->standardButtons() == QMessageBox::Ok && box->defaultButton() == box->button(QMessageBox::Ok);
            parent = box->parentWidget();
            style = box->styleSheet();
        }
        orvane::test::ModalAnswerer::pressDefaultButton(modal);
    });
    // The refusal box opens and closes inside this call, through the answerer running in the box's
    // event loop.
    const bool accepted = page.apply_settings();

    EXPECT_EQ(accepted, GetParam().accepted);
    if (GetParam().accepted) {
        // An accepted name opens no modal window.
        EXPECT_EQ(answerer.answered(), 0);
        return;
    }
    EXPECT_EQ(texts, QStringList{kRefusalText});
    EXPECT_TRUE(warning);
    EXPECT_TRUE(onlyOk);
    EXPECT_EQ(parent, &page);
    // Only the start of the style sheet is compared.
    EXPECT_TRUE(style.startsWith(QStringLiteral("QDialog{ font-weight=bold;border-width: 4px; background:#000000;}")));
    EXPECT_EQ(fileField()->text(), stored);
}

// Refused: the characters : * | ? < > and backslash, a doubled dot, suffixes other than lowercase
// wav, mp3 without the mp3 format, a trailing slash, and empty text. The bare relative name
// "mix.wav" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Record, NameCheck,
    ::testing::Values(NameCase{"{}/my:mix", false, false}, NameCase{"{}/My*Mixes/mix", false, false},
                      NameCase{"{}/mix..wav", false, false}, NameCase{"{}/mix.aiff", false, false},
                      NameCase{"{}/mix.wav", false, true}, NameCase{"{}/mix", false, true},
                      NameCase{"{}/mix.mp3", false, false}, NameCase{"{}/mix.mp3", true, true},
                      NameCase{"{}/mix.WAV", false, false}, NameCase{"{}/a|b/mix.wav", false, false},
                      NameCase{"{}/mix?.wav", false, false}, NameCase{"{}/back\\slash", false, false},
                      NameCase{"{}/sub/", false, false}, NameCase{"", false, false}, NameCase{"mix.wav", false, true},
                      NameCase{"../My<Mix>/mix", false, false}));

TEST_F(RecordPage, ARelativeFileLandsInTheStoredFolder)
{
    // The folder is stored before the page is built, so a bare name resolves against it.
    store("record-directory", folder.path());
    settings_record_ui& page = build();
    fileField()->setText(QStringLiteral("mix.wav"));
    ASSERT_TRUE(page.apply_settings());
    // The keys are written after close_settings, and the name keeps its ".wav" suffix.
    page.close_settings();
    EXPECT_EQ(setting("record-directory"), folder.path());
    EXPECT_EQ(setting("record-filename"), QStringLiteral("mix.wav"));
}

TEST_F(RecordPage, TheEncoderFieldStoresAtOnce)
{
    const QString encoder = inFolder(QStringLiteral("enc"));
    const QString other = inFolder(QStringLiteral("other"));
    // Empty files are enough, since the page checks only that the encoder path exists as a file.
    for (const QString& path : {encoder, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    store("record-encoder", encoder);
    build();
    EXPECT_EQ(setting("record-encoder"), encoder);

    // The encoder key is written as the text changes, with no apply. A missing file stores the
    // default.
    encoderField()->setText(inFolder(QStringLiteral("missing")));
    EXPECT_EQ(setting("record-encoder"), settings_record_ui::default_encoder());
    encoderField()->setText(other);
    EXPECT_EQ(setting("record-encoder"), other);
    // A relative name is looked up in the stored encoder's folder.
    encoderField()->setText(QStringLiteral("enc"));
    EXPECT_EQ(setting("record-encoder"), encoder);
    encoderField()->setText(QStringLiteral("missing"));
    EXPECT_EQ(setting("record-encoder"), settings_record_ui::default_encoder());
    // A folder is no encoder.
    encoderField()->setText(folder.path());
    EXPECT_EQ(setting("record-encoder"), settings_record_ui::default_encoder());
}

TEST_F(RecordPage, TheFormatAndModeButtonsFollowTheChoiceAndAreStored)
{
    store("record-directory", folder.path());
    store("record-filename", QStringLiteral("mix"));
    settings_record_ui& page = build();
    auto* mp3 = control<QRadioButton>("recordMp3");
    auto* wave = control<QRadioButton>("recordWave");
    // Wave is the default format, so the encoder, bitrate and buffer controls start disabled.
    EXPECT_TRUE(wave->isChecked());
    EXPECT_FALSE(encoderField()->isEnabled());
    EXPECT_FALSE(control<QComboBox>("recordBitrate")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("recordBufferSize")->isEnabled());

    fileField()->setText(inFolder(QStringLiteral("mix.wav")));
    // Switching to mp3 replaces the ".wav" suffix with ".mp3".
    mp3->setChecked(true);
    EXPECT_EQ(fileField()->text(), inFolder(QStringLiteral("mix.mp3")));
    EXPECT_TRUE(encoderField()->isEnabled());
    EXPECT_TRUE(control<QComboBox>("recordBitrate")->isEnabled());
    // Switching back to wave drops the ".mp3" suffix instead of writing ".wav".
    wave->setChecked(true);
    EXPECT_EQ(fileField()->text(), inFolder(QStringLiteral("mix")));
    wave->setChecked(true);  // no toggle, nothing changes
    EXPECT_EQ(fileField()->text(), inFolder(QStringLiteral("mix")));
    mp3->setChecked(true);
    EXPECT_EQ(fileField()->text(), inFolder(QStringLiteral("mix")));  // no suffix to replace

    control<QRadioButton>("recordDirect")->setChecked(true);
    // The buffer size is enabled by direct mode, not by the format.
    EXPECT_TRUE(control<QComboBox>("recordBufferSize")->isEnabled());
    // The expected values are: buffer index 3 stores 500, bitrate index 14 stores 320, split index
    // 0 stores 665600, and quality index 9 stores 10.
    control<QComboBox>("recordBufferSize")->setCurrentIndex(3);
    control<QComboBox>("recordBitrate")->setCurrentIndex(14);
    control<QComboBox>("recordSplitSize")->setCurrentIndex(0);
    control<QComboBox>("recordQuality")->setCurrentIndex(9);
    ASSERT_TRUE(page.apply_settings());
    page.close_settings();
    EXPECT_EQ(setting("record-format"), QStringLiteral("1"));
    EXPECT_EQ(setting("record-direct-mode"), QStringLiteral("1"));
    EXPECT_EQ(setting("record-buffer-size"), QStringLiteral("500"));
    EXPECT_EQ(setting("record-bitrate"), QStringLiteral("320"));
    EXPECT_EQ(setting("record-file-size"), QStringLiteral("665600"));
    EXPECT_EQ(setting("encoding-quality"), QStringLiteral("10"));
    const dj::cfg_record published = dj::global_settings.record.get();
    EXPECT_EQ(published, page.current_record());
    EXPECT_EQ(published.format, 1);
    EXPECT_TRUE(published.direct_mode);
}

// What a file dialog was opened with; the answer chooses `chosen`.
struct DialogSeen {
    QString title;
    QStringList filters;
    QString directory;
    QString typeLabel;
    bool detail = false;
    bool save = false;
};

// `chosen` is captured by value and `seen` by reference, so `seen` must outlive the answerer. The
// tests declare it first. Any modal window other than a file dialog is just closed.
orvane::test::ModalAnswerer::Answer choose(const QString& chosen, DialogSeen& seen)
{
    return [chosen, &seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seen.title = dialog->windowTitle();
        seen.filters = dialog->nameFilters();
        seen.directory = dialog->directory().absolutePath();
        seen.typeLabel = dialog->labelText(QFileDialog::FileType);
        seen.detail = dialog->viewMode() == QFileDialog::Detail;
        seen.save = dialog->acceptMode() == QFileDialog::AcceptSave;
        // The file is selected first, then accept is invoked through the meta-object system, so
        // the dialog returns the chosen file.
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

TEST_F(RecordPage, TheFileBrowserPutsTheChosenFileIntoTheField)
{
    store("record-directory", folder.path());
    build();
    DialogSeen seen;
    // The answerer is running before the click, so it answers the dialog the button opens.
    orvane::test::ModalAnswerer answerer(choose(inFolder(QStringLiteral("new.wav")), seen));
    control<QPushButton>("recordFileBrowse")->click();
    ASSERT_EQ(answerer.answered(), 1);
    EXPECT_EQ(seen.title, QStringLiteral("Record File..."));
    // Only wave files are offered.
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Streamable files (*.wav)")});
    EXPECT_EQ(seen.directory, folder.path());
    EXPECT_TRUE(seen.save);
    // The wave format keeps the name without its suffix.
    EXPECT_EQ(fileField()->text(), inFolder(QStringLiteral("new")));
    // The field changes, but the store keeps "rec" until an apply.
    EXPECT_EQ(setting("record-filename"), QStringLiteral("rec"));
}

TEST_F(RecordPage, TheEncoderBrowserStartsAtTheStoredEncoderAndStoresTheChosenOne)
{
    // The stored encoder sits in a separate folder, so the dialog's start directory shows it began
    // beside that encoder and not in the test's folder.
    QTemporaryDir encoders;
    const QString stored = encoders.path() + QStringLiteral("/enc");
    const QString chosen = inFolder(QStringLiteral("lame"));
    for (const QString& path : {stored, chosen}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    store("record-encoder", stored);
    // The mp3 format is stored because the encoder controls are enabled only for mp3.
    store("record-format", QStringLiteral("1"));
    build();
    DialogSeen seen;
    orvane::test::ModalAnswerer answerer(choose(chosen, seen));
    control<QPushButton>("recordEncoderBrowse")->click();
    ASSERT_EQ(answerer.answered(), 1);
    EXPECT_EQ(seen.title, QStringLiteral("Recorder"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Recorder (*)")});
    EXPECT_EQ(seen.directory, encoders.path());
    EXPECT_EQ(seen.typeLabel, QStringLiteral("Type"));
    EXPECT_TRUE(seen.detail);
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(encoderField()->text(), chosen);
    // The chosen encoder is stored at once, without an apply.
    EXPECT_EQ(setting("record-encoder"), chosen);
    // Relative names are now looked up beside the chosen encoder.
    encoderField()->setText(QStringLiteral("lame"));
    EXPECT_EQ(setting("record-encoder"), chosen);
}

// The page in its group, registered as the start-up does, in the real
// settings window.
class RecordPageInWindow : public RecordPage {
protected:
    void SetUp() override
    {
        RecordPage::SetUp();
        // The window is installed before any page is registered or shown.
        dj::install_settings_window();
        // Stored before the page is built, so the field shows the test's folder with "rec".
        store("record-directory", folder.path());
        auto* group = new dj::settings_panel_group();
        recordPage = new settings_record_ui();
        group->add_element(recordPage);
        // The group is registered under the record category. Ok later announces that category.
        dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_record, group);
        dj::settings_manager::instance()->show_settings_window(true);
        window = qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        field = recordPage->findChild<QLineEdit*>(QStringLiteral("recordFile"));
        ASSERT_TRUE(field);
        // The field's text and the published record are kept, to compare them after Cancel or a
        // refusal.
        storedText = field->text();
        before = dj::global_settings.record.get();
    }

    void TearDown() override
    {
        // After the base teardown, the window factory is reset so later tests do not get this
        // window.
        RecordPage::TearDown();
        dj::settings_manager::set_window_factory({});
    }

    // Replaces the text through real key events: select all, delete, then type.
    void typeIntoField(const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        ASSERT_EQ(field->text(), text);
    }

    settings_record_ui* recordPage = nullptr;  // owned by the store
    dj::settings_window* window = nullptr;
    QLineEdit* field = nullptr;
    QString storedText;
    dj::cfg_record before;
};

TEST_F(RecordPageInWindow, OkStoresTheFolderAndNameAndAnnouncesTheCategoryOnce)
{
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    typeIntoField(inFolder(QStringLiteral("mix.wav")));
    // The button acts on the press. The window is hidden before the release is sent.
    QTest::mousePress(window->ok_button(), Qt::LeftButton);

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(setting("record-directory"), folder.path());
    EXPECT_EQ(setting("record-filename"), QStringLiteral("mix.wav"));
    const dj::cfg_record published = dj::global_settings.record.get();
    EXPECT_EQ(published.directory, folder.path());
    EXPECT_EQ(published.filename, QStringLiteral("mix.wav"));
    ASSERT_EQ(changes.count(), 1);
    // The single announcement carries the record category.
    EXPECT_EQ(changes.at(0).at(0).value<dj::SettingsCategory_enum>(), dj::SETTINGS_record);
    // The release is sent after the checks, so the button is not left pressed.
    QTest::mouseRelease(window->ok_button(), Qt::LeftButton);
}

TEST_F(RecordPageInWindow, CancelLeavesTheFieldTheStoreAndTheHubAsTheyWere)
{
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    typeIntoField(inFolder(QStringLiteral("mix.wav")));
    QTest::mousePress(window->cancel_button(), Qt::LeftButton);

    EXPECT_FALSE(window->isVisible());
    // Cancel puts the stored text back into the field.
    EXPECT_EQ(field->text(), storedText);
    EXPECT_EQ(setting("record-directory"), folder.path());
    EXPECT_EQ(setting("record-filename"), QStringLiteral("rec"));
    EXPECT_EQ(dj::global_settings.record.get(), before);
    EXPECT_EQ(changes.count(), 0);
    QTest::mouseRelease(window->cancel_button(), Qt::LeftButton);
}

TEST_F(RecordPageInWindow, ARefusedNameKeepsTheWindowOpenAndStoresNothing)
{
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    typeIntoField(inFolder(QStringLiteral("my:mix")));
    // The default answer presses the refusal box's default button.
    orvane::test::ModalAnswerer answerer;
    QTest::mousePress(window->ok_button(), Qt::LeftButton);

    EXPECT_EQ(answerer.answered(), 1);
    // A refusal keeps the window open, and the field shows the stored text again.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(field->text(), storedText);
    EXPECT_EQ(setting("record-filename"), QStringLiteral("rec"));
    EXPECT_EQ(dj::global_settings.record.get(), before);
    EXPECT_EQ(changes.count(), 0);
    QTest::mouseRelease(window->ok_button(), Qt::LeftButton);
}

TEST_F(RecordPageInWindow, DefaultShowsTheDefaultsAndStoresNothingUntilOk)
{
    store("encoding-quality", QStringLiteral("9"));
    // The window is hidden and shown again, so the page shows the newly stored quality 9.
    window->hide_settings(false);
    dj::settings_manager::instance()->show_settings_window(true);
    auto* quality = recordPage->findChild<QComboBox*>(QStringLiteral("recordQuality"));
    ASSERT_EQ(quality->currentText(), QStringLiteral("9"));
    auto* defaults = window->findChild<QPushButton*>(QStringLiteral("btnDefault"));
    ASSERT_TRUE(defaults);
    // Default resets the controls only. The store keeps 9 until Ok.
    QTest::mouseClick(defaults, Qt::LeftButton);
    EXPECT_EQ(quality->currentText(), QStringLiteral("5"));
    EXPECT_EQ(field->text(), dj::get_user_directory() + QStringLiteral("/Records/Mix/rec"));
    EXPECT_EQ(setting("encoding-quality"), QStringLiteral("9"));

    QTest::mousePress(window->ok_button(), Qt::LeftButton);
    // Ok stores the defaults that are shown, including the default Records/Mix folder.
    EXPECT_EQ(setting("encoding-quality"), QStringLiteral("5"));
    EXPECT_EQ(setting("record-directory"), dj::get_user_directory() + QStringLiteral("/Records/Mix"));
    QTest::mouseRelease(window->ok_button(), Qt::LeftButton);
}

}  // namespace
