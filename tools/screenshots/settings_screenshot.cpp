// Shows the settings window with the program's settings pages over an empty
// main window, opened on one page, and saves a picture of it:
//
//   orvane_settings_screenshot <page> <output.png>
//
// <page> is a category name of the settings window ("audio", "record", "mixer",
// "general", "browser", "keyboard", "about"), "save-record" for the dialog that asks
// what becomes of a finished recording, over the main window, or
// "triple-slider" for three float triple sliders of the effects editor on a
// page of their own (one with a reversed range, one in whole-number mode)
// with the value pop-up open on the first one's minimum, or "effects" for the
// custom effects editor over the compiled-in effects with a new effect of
// one bit crusher filter, its pane in the tab ("effects-parameq": one
// parametric EQ, a peak of +9 dB, with its response curve; "effects-reverb":
// one reverb with the "Rich plate" room chosen), or "midi" for the controller
// list page with the tab of a fake MIDI controller and the bindings of the
// mapping file written for it, "mapping" for the mapping files page with
// that controller's two mapping files listed, the one in use selected,
// "value-edit", "midi-control", "hid-control" and "midi-monitor" for the
// binding dialogs and the MIDI monitor over the midi page, "midi-editing"
// for the midi page with the control chooser open in the binding table's
// third "Midi command" cell, or "connect" for
// the connect page without an account, or "connect-connected" for it signed
// in to the stand-in services of tools/online/loopback_services.py (started
// on a free port). Run it on a
// display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_settings_screenshot record record.png
// HOME and the XDG folders point at a temporary folder before anything is
// read, so the user's settings, library and recordings are never touched;
// the record page shows the default recording folder of a user named "dj".
#include "binding_dialog_scenes.h"
#include "isolated_home.h"
#include "loopback_services.h"
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/gui_services.h"
#include "app/core/settings_panel_group.h"
#include "app/core/settings_window.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/effects_pane_builder.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/param_eq_pane.h"
#include "audio/effects/editor/reverb_pane.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_base.h"
#include "ui_parameq_settings_pane.h"
#include "ui_reverb_settings_pane.h"
#include "ui_settings_effects.h"
#include "audio/engine/pages/encoding_options.h"
#include "audio/engine/pages/settings_audio.h"
#include "audio/engine/pages/settings_record_ui.h"
#include "controllers/editor/settings_hardware_control.h"
#include "controllers/fake_controller_devices.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/midi_controller.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"
#include "library/db/playlist_database.h"
#include "online/login/soundcloud_widget.h"
#include "online/settings_connect.h"
#include "online/soundcloud/soundcloud_manager.h"
#include "settings/settings_about.h"
#include "settings/settings_browser.h"
#include "settings/settings_general_ui.h"
#include "settings/settings_keyboard_control.h"
#include "settings/settings_mixer_ui.h"
#include "settings/update_checker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSlider>
#include <QtTest/QTest>
#include <QtWidgets/QTableWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The category named `name`, or -1.
int categoryNamed(const QString& name)
{
    for (const dj::UINamedRow& row : dj::SettingsCategories) {
        if (name == QLatin1String(row.name))
            return row.id;
    }
    return -1;
}

// The program's pages that exist so far, each in the slot the start-up gives it.
// The about page's checker has no update server: nothing is asked.
void registerPages(dj::settings_manager* store, dj::common::updateChecker* checker)
{
    store->register_settings_panel(dj::SETTINGS_audio, new dj::audio::settings_audio(nullptr));
    auto* recordGroup = new dj::settings_panel_group();
    recordGroup->add_element(new dj::audio::settings_record_ui(nullptr));
    store->register_settings_panel(dj::SETTINGS_record, recordGroup);
    store->register_settings_panel(dj::SETTINGS_mixer, new dj::settings_mixer_ui(nullptr));
    auto* generalGroup = new dj::settings_panel_group();
    generalGroup->add_element(new dj::settings_general_ui(nullptr));
    store->register_settings_panel(dj::SETTINGS_general, generalGroup);
    // The browser page points the library at the (temporary) main database.
    store->register_settings_panel(dj::SETTINGS_browser, new dj::settings_browser(nullptr));
    // No shortcut file in the temporary home: the built-in shortcuts.
    store->register_settings_panel(dj::SETTINGS_keyboard, new dj::settings_keyboard_control(nullptr));
    store->register_settings_panel(dj::SETTINGS_about, new dj::settings_about(checker, nullptr));
}

// Writes a mapping file into the user's "midi" folder.
void writeUserMapping(const QString& fileName, const QByteArray& text)
{
    QDir().mkpath(dj::user_mapping_folder());
    QFile file(dj::user_mapping_folder() + u'/' + fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// A fake MIDI controller "Deck A" that answers as one of the built-in models,
// its mapping file in the user's "midi" folder, and the controller list page:
// in the midi slot, or, as the program keeps it when started without
// "-debug", outside the window in `hidden`. The returned responder serves the
// device while it lives.
std::unique_ptr<orvane::test::IdentityResponder> controllerScene(
    dj::settings_manager* store, std::unique_ptr<dj::settings_hardware_control>* hidden = nullptr)
{
    auto fake = std::make_shared<::midi::FakeBackend>();
    ::midi::setBackend(fake);
    fake->addPort("Deck A", true, true);
    auto responder = std::make_unique<orvane::test::IdentityResponder>(fake);
    responder->answer("Deck A", orvane::test::deckReply);
    writeUserMapping(QStringLiteral("Deck A.xml"),
                     "<!DOCTYPE VivoZI>\n"
                     "<midi name=\"Deck A\" map-name=\"Deck A two decks\" description=\"Play, cue, pitch and volume "
                     "of both decks\" version=\"1.0\">\n"
                     " <midi-device>\n"
                     "  <control name=\"Play A\"><input type=\"toggle\" message=\"90 01 {value}\"/></control>\n"
                     "  <control name=\"Cue A\"><input type=\"toggle\" message=\"90 02 {value}\"/></control>\n"
                     "  <control name=\"Pitch A\"><input type=\"interval\" message=\"B0 07 {value}\"/></control>\n"
                     "  <control name=\"Play B\"><input type=\"toggle\" message=\"91 01 {value}\"/></control>\n"
                     "  <control name=\"Volume B\"><input type=\"interval\" message=\"B1 08 {value}\"/></control>\n"
                     " </midi-device>\n"
                     " <midi-map>\n"
                     "  <map name=\"Play A\" action=\"chann=1 action=play value=&quot;auto&quot;\"/>\n"
                     "  <map name=\"Cue A\" action=\"chann=1 action=cue_play value=&quot;auto&quot;\"/>\n"
                     "  <map name=\"Pitch A\" action=\"chann=1 action=pitch value=&quot;auto&quot; takeover=1\"/>\n"
                     "  <map name=\"Play B\" action=\"chann=2 action=play value=&quot;auto&quot;\"/>\n"
                     "  <map name=\"Volume B\" action=\"chann=2 action=level value=&quot;auto&quot;\"/>\n"
                     " </midi-map>\n"
                     "</midi>\n");
    auto* page = new dj::settings_hardware_control(nullptr);
    if (hidden)
        hidden->reset(page);
    else
        store->register_settings_panel(dj::SETTINGS_midi, page);
    return responder;
}

// The fake controller of controllerScene() with a second mapping file of its
// own, and the mapping files page in the mapping slot; the controller list
// page stays out of the window, as in a program started without "-debug".
std::unique_ptr<orvane::test::IdentityResponder> mappingScene(
    dj::settings_manager* store, std::unique_ptr<dj::settings_hardware_control>* hidden)
{
    std::unique_ptr<orvane::test::IdentityResponder> responder = controllerScene(store, hidden);
    writeUserMapping(QStringLiteral("Deck A club.xml"),
                     "<!DOCTYPE VivoZI>\n"
                     "<midi name=\"Deck A\" map-name=\"Deck A club set\" description=\"Hot cues and loops on the "
                     "pads\" version=\"2.0\">\n"
                     " <midi-device>\n"
                     "  <control name=\"Play A\"><input type=\"toggle\" message=\"90 01 {value}\"/></control>\n"
                     " </midi-device>\n"
                     " <midi-map>\n"
                     "  <map name=\"Play A\" action=\"chann=1 action=play value=&quot;auto&quot;\"/>\n"
                     " </midi-map>\n"
                     "</midi>\n");
    store->register_settings_panel(dj::SETTINGS_mapping, new dj::settings_mapping(nullptr));
    return responder;
}

// The question box drawn in the middle of `scene`, then answered with Cancel.
void drawQuestion(QPixmap& scene, QMessageBox* question)
{
    QPainter painter(&scene);
    const QPixmap box = question->grab();
    const QRect frame((scene.width() - box.width()) / 2, (scene.height() - box.height()) / 2, box.width(), box.height());
    painter.drawPixmap(frame.topLeft(), box);
    painter.setPen(QColor(0x5a, 0x5a, 0x5a));
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
    for (QAbstractButton* button : question->buttons()) {
        if (question->buttonRole(button) == QMessageBox::RejectRole)
            button->click();
    }
}

// Selects the mapping page's row in use once its list has come (polled);
// with `askDelete` the other row, and its Delete pressed.
void selectInUseWhenListed(QApplication& app, dj::settings_panel* page, bool askDelete, int triesLeft = 200)
{
    auto* mapping = qobject_cast<dj::settings_mapping*>(page);
    auto* table = mapping ? mapping->findChild<QTableWidget*>(QStringLiteral("_mapping_table")) : nullptr;
    if (!table)
        return;
    if (table->rowCount() > 0 || triesLeft == 0) {
        const int inUse = mapping->mapping_rows()._in_use_row;
        table->selectRow(askDelete ? (inUse + 1) % std::max(1, table->rowCount()) : inUse);
        const QString name = inUse >= 0 ? mapping->mapping_rows()._mappings.at(inUse).mapName : QString();
        std::printf("mapping page: %d files listed; row %d, \"%s\", is in use; row %d is selected\n",
                    table->rowCount(), inUse, qPrintable(name), table->currentRow());
        if (askDelete)
            QTimer::singleShot(300, mapping, [mapping] { mapping->on__btnDelete_pressed(); });
        return;
    }
    QTimer::singleShot(50, &app,
                       [&app, page, askDelete, triesLeft] { selectInUseWhenListed(app, page, askDelete, triesLeft - 1); });
}

// Opens the control chooser of the third binding in the first tab of the
// controller list page, as a double click on its "Midi command" cell does.
void openControlChooser(dj::settings_panel* page)
{
    auto* table = page ? page->findChild<QTableWidget*>(QStringLiteral("_midi_table_widget")) : nullptr;
    if (!table || table->rowCount() < 3)
        return;
    table->setCurrentCell(2, 0);
    table->editItem(table->item(2, 0));
}

// The connect page signed in as the login page's redirect signs in (the
// stand-in's token), once the account has answered.
void signInConnectPage(dj::settings_panel* panel, const QUrl& services)
{
    auto* page = qobject_cast<dj::settings_connect*>(panel);
    if (!page || services.isEmpty())
        return;
    page->prepareLogin();
    QUrl redirect = services;
    redirect.setPath(QStringLiteral("/desktop"));
    redirect.setQuery(QStringLiteral("code=1"));
    redirect.setFragment(QStringLiteral("access_token=loopback-token-0001&scope=non-expiring"));
    page->getSoundCloudWidget()->manager()->SendRequestForProfile(redirect);
    if (!QTest::qWaitFor([page] { return page->isConnected() && !page->record().user_name.isEmpty(); }, 30000))
        std::fputs("orvane_settings_screenshot: the stand-in account did not answer\n", stderr);
}

// A page in the effects slot with three triple sliders as the filter panes
// fill them: a frequency, a reversed range and a whole-number count.
dj::settings_panel* tripleSliderPage()
{
    auto* page = new dj::settings_panel(dj::SETTINGS_effects);
    auto* rows = new QFormLayout(page);
    rows->setContentsMargins(40, 80, 40, 40);
    rows->setVerticalSpacing(60);
    const auto addRow = [&](const char* caption) {
        auto* slider = new FloatTripleSlider(page);
        slider->setFixedSize(445, 57);
        rows->addRow(new QLabel(QString::fromLatin1(caption), page), slider);
        return slider;
    };
    addRow("Cut-off frequency(Hz)")->setValues(20.0f, 20000.0f, 2400.0f, 14000.0f, 6250.5f);
    addRow("Filter resonance at cutoff")->setValues(0.0f, 1.0f, 0.8f, 0.3f, 0.55f);
    FloatTripleSlider* stages = addRow("Number of phaser stages");
    stages->returnInt(true);
    stages->setValues(1.0f, 10.0f, 2.0f, 8.0f, 4.0f);
    return page;
}

// The effects editor page with a new effect holding one bit crusher, as the
// "Create effect" button and the "+" menu make them.
dj::settings_panel* effectsPage(dj::audio::EffectConfig* config)
{
    auto* page = new dj::audio::settings_effects(config, nullptr);
    Ui_settings_effects& form = page->widgets();
    form._createEffectPushButton->click();
    dj::audio::CAudioEffectChain* effect = config->getEffect(form._customFilterListWidget->currentRow());
    if (effect == nullptr)
        return page;
    dj::audio::FxFilterBase* filter = dj::audio::FxFilterBase::CreateFilterInstance(QStringLiteral("BitCrush"), 44100.f, 2);
    filter->GetSettingsUi(nullptr);
    effect->addFilter(filter);
    const int row = form._customFilterListWidget->currentRow();
    form._customFilterListWidget->setCurrentRow(-1);
    form._customFilterListWidget->setCurrentRow(row);
    return page;
}

// The effects editor page with a new effect holding one filter of type
// `type` ("ParamEQ" or "Reverb"), set up as a user would through its pane.
dj::settings_panel* effectsPaneScene(dj::audio::EffectConfig* config, const QString& type)
{
    auto* page = new dj::audio::settings_effects(config, nullptr);
    Ui_settings_effects& form = page->widgets();
    form._createEffectPushButton->click();
    dj::audio::CAudioEffectChain* effect = config->getEffect(form._customFilterListWidget->currentRow());
    dj::audio::FxFilterBase* filter = effect ? dj::audio::FxFilterBase::CreateFilterInstance(type, 44100.f, 2) : nullptr;
    if (filter == nullptr)
        return page;
    QWidget* pane = filter->GetSettingsUi(nullptr);
    effect->addFilter(filter);
    if (auto* eq = qobject_cast<dj::audio::ParamEqPane*>(pane)) {
        eq->form()._eqTypeComboBox->setCurrentIndex(9);
        eq->form()._param2HorizontalSlider->setValues(0.1f, 24.f, 0.1f, 24.f, 2.f);
        eq->form()._param3HorizontalSlider->setValues(-24.f, 24.f, -24.f, 24.f, 9.f);
        eq->form()._param1HorizontalSlider->setValues(20.f, 20000.f, 20.f, 20000.f, 1000.f);
    }
    if (auto* reverb = qobject_cast<dj::audio::ReverbPane*>(pane))
        reverb->form()._loadPresetComboBox->setCurrentIndex(2);
    const int row = form._customFilterListWidget->currentRow();
    form._customFilterListWidget->setCurrentRow(-1);
    form._customFilterListWidget->setCurrentRow(row);
    return page;
}

// Opens the value pop-up as a press on the first slider's minimum handle does.
void pressFirstMinimumHandle(dj::settings_panel* page)
{
    auto* slider = page->findChild<FloatTripleSlider*>();
    auto* handle = slider ? slider->findChild<QSlider*>(QStringLiteral("_minFloatSlider")) : nullptr;
    if (!handle)
        return;
    handle->setSliderDown(true);
    handle->setSliderDown(false);
}

// The save dialog of a recording in the middle of the main window.
int saveRecordScene(QApplication& app, QWidget& mainWindow, const QString& output)
{
    mainWindow.show();
    dj::audio::Encoding_options dialog;
    dialog.show();
    int code = 1;
    QTimer::singleShot(500, &app, [&] {
        QPixmap scene = mainWindow.grab();
        QPainter painter(&scene);
        painter.drawPixmap((scene.width() - dialog.width()) / 2, (scene.height() - dialog.height()) / 2,
                           dialog.grab());
        painter.end();
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            drawQuestion(scene, question);
        code = scene.save(output, "PNG") ? 0 : 1;
        // The question ends without an answer, as the program's end ends it:
        // quit() would close it first, and a closed question says where the
        // files were kept in a message box of its own that nobody answers.
        dialog.done(QDialog::Rejected);
        app.quit();
    });
    app.exec();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: orvane_settings_screenshot <page> <output.png>\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("orvane_settings_screenshot: no temporary folder\n", stderr);
        return 1;
    }
    screenshots::isolateHome(home.path());
    // The connect page never reaches the desktop's secret store from here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus")));
    dj::settings_manager::set_read_only(true);
    dj::install_settings_window();
    QApplication app(argc, argv);
    dj::apply_dark_theme();
    const QString pageName = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("resizable_skin"));
    mainWindow.setStyleSheet(QStringLiteral("QWidget#resizable_skin{background:#2b2f33;}"));
    mainWindow.resize(1100, 780);

    if (pageName == QLatin1String("save-record")) {
        const int code = saveRecordScene(app, mainWindow, output);
        dj::settings_manager::release();
        return code;
    }
    dj::settings_manager* store = dj::settings_manager::instance();
    // The recording page shows the folder a user named "dj" has by default,
    // not the temporary home's (the page only shows it; nothing is recorded).
    if (pageName == QLatin1String("record"))
        store->set_property(dj::SETTINGS_audio, QStringLiteral("record-directory"),
                            QStringLiteral("/home/dj/Documents/ORVANE 40/Records/Mix"));
    dj::common::updateChecker checker{QUrl()};
    registerPages(store, &checker);
    const bool sliderScene = pageName == QLatin1String("triple-slider");
    if (sliderScene)
        store->register_settings_panel(dj::SETTINGS_effects, tripleSliderPage());
    std::unique_ptr<dj::audio::EffectConfig> effects;
    if (pageName == QLatin1String("effects")) {
        dj::audio::EffectsPaneBuilder::install();
        effects = std::make_unique<dj::audio::EffectConfig>();
        store->register_settings_panel(dj::SETTINGS_effects, effectsPage(effects.get()));
    }
    if (pageName == QLatin1String("effects-parameq") || pageName == QLatin1String("effects-reverb")) {
        dj::audio::EffectsPaneBuilder::install();
        effects = std::make_unique<dj::audio::EffectConfig>();
        const QString type = pageName.endsWith(QLatin1String("reverb")) ? QStringLiteral("Reverb") : QStringLiteral("ParamEQ");
        store->register_settings_panel(dj::SETTINGS_effects, effectsPaneScene(effects.get(), type));
    }
    std::unique_ptr<orvane::test::IdentityResponder> controller;
    std::unique_ptr<dj::settings_hardware_control> hiddenControllerPage;
    const bool dialogScene = screenshots::isBindingDialogScene(pageName);
    const bool editingScene = pageName == QLatin1String("midi-editing");
    if (pageName == QLatin1String("midi") || dialogScene || editingScene)
        controller = controllerScene(store);
    const bool deleteScene = pageName == QLatin1String("mapping-delete");
    const bool mappingPage = pageName == QLatin1String("mapping") || deleteScene;
    if (mappingPage)
        controller = mappingScene(store, &hiddenControllerPage);
    const bool connectedScene = pageName == QLatin1String("connect-connected");
    QProcess services;
    QUrl servicesAddress;
    if (connectedScene)
        servicesAddress = screenshots::startLoopbackServices(services);
    if (!servicesAddress.isEmpty())
        screenshots::useSoundCloudHosts(servicesAddress);
    else if (pageName == QLatin1String("connect"))
        screenshots::useSoundCloudHosts(QUrl(QStringLiteral("http://127.0.0.1:9")));  // set up; nothing is asked
    store->register_settings_panel(dj::SETTINGS_connect, new dj::settings_connect(nullptr));
    if (connectedScene)
        signInConnectPage(store->getSettingsPannel(dj::SETTINGS_connect), servicesAddress);
    const bool paneScene = pageName.startsWith(QLatin1String("effects-"));
    const int category = sliderScene || paneScene     ? int(dj::SETTINGS_effects)
                         : dialogScene || editingScene ? int(dj::SETTINGS_midi)
                         : connectedScene              ? int(dj::SETTINGS_connect)
                         : deleteScene                 ? int(dj::SETTINGS_mapping)
                                                       : categoryNamed(pageName);
    dj::settings_panel* page =
        category >= 0 ? store->getSettingsPannel(static_cast<dj::SettingsCategory_enum>(category)) : nullptr;
    if (!page) {
        std::fprintf(stderr, "orvane_settings_screenshot: no page \"%s\"\n", argv[1]);
        dj::settings_manager::release();
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        return 2;
    }
    store->set_main_window(nullptr, &mainWindow);
    mainWindow.show();
    store->show_settings_window(true);
    if (auto* window = qobject_cast<dj::settings_window*>(store->settings_window()))
        window->enableWindow(page);

    if (sliderScene)
        QTimer::singleShot(200, &app, [page] { pressFirstMinimumHandle(page); });
    if (mappingPage)
        selectInUseWhenListed(app, page, deleteScene);
    if (editingScene)
        QTimer::singleShot(200, &app, [page] { openControlChooser(page); });

    std::unique_ptr<QDialog> dialog = screenshots::bindingDialog(pageName, store->settings_window());
    if (dialog)
        dialog->show();

    int code = 1;
    QTimer::singleShot(mappingPage ? 1500 : 500, &app, [&] {
        QPixmap scene = mainWindow.grab();
        if (dialog) {
            // The dialog as a window over the page, with a grey rim for its frame.
            const QRect frame((scene.width() - dialog->width()) / 2, (scene.height() - dialog->height()) / 2,
                              dialog->width(), dialog->height());
            QPainter painter(&scene);
            painter.drawPixmap(frame.topLeft(), dialog->grab());
            painter.setPen(QColor(0x5a, 0x5a, 0x5a));
            painter.drawRect(frame.adjusted(-1, -1, 0, 0));
        }
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            drawQuestion(scene, question);
        code = scene.save(output, "PNG") ? 0 : 1;
        app.quit();
    });
    app.exec();
    dialog.reset();
    store->set_main_window(&mainWindow, nullptr);
    hiddenControllerPage.reset();
    dj::settings_manager::release();
    services.kill();
    services.waitForFinished();
    dj::midi::MidiController::release();
    controller.reset();
    ::midi::setBackend(nullptr);
    dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
    return code;
}
