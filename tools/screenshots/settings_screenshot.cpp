// Shows the settings window with two sample pages over an empty main window
// and saves a picture of it:
//
//   settings_screenshot <output.png>
//
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" settings_screenshot settings.png
// The settings file is only read, never written.
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/gui_services.h"
#include "app/core/settings_panel.h"
#include "app/core/settings_panel_group.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace {

dj::settings_panel* audioPage()
{
    auto* page = new dj::settings_panel(dj::SETTINGS_audio);
    auto* form = new QFormLayout(page);
    auto* device = new QComboBox(page);
    device->addItems({QStringLiteral("Default output"), QStringLiteral("USB Audio CODEC")});
    form->addRow(QStringLiteral("Output device"), device);
    auto* rate = new QComboBox(page);
    rate->addItems({QStringLiteral("44100 Hz"), QStringLiteral("48000 Hz")});
    form->addRow(QStringLiteral("Sample rate"), rate);
    auto* latency = new QSlider(Qt::Horizontal, page);
    latency->setRange(5, 100);
    latency->setValue(30);
    form->addRow(QStringLiteral("Latency"), latency);
    auto* master = new QRadioButton(QStringLiteral("Master on channels 1-2"), page);
    master->setChecked(true);
    form->addRow(QString(), master);
    form->addRow(QString(), new QRadioButton(QStringLiteral("Master on channels 3-4"), page));
    return page;
}

dj::settings_panel* generalPage()
{
    auto* group = new dj::settings_panel_group();
    auto* page = new dj::settings_panel(dj::SETTINGS_general);
    auto* layout = new QVBoxLayout(page);
    auto* pitch = new QCheckBox(QStringLiteral("Reset the pitch when a track is loaded"), page);
    pitch->setChecked(true);
    layout->addWidget(pitch);
    layout->addWidget(new QCheckBox(QStringLiteral("Show the Open Key notation"), page));
    auto* form = new QFormLayout();
    auto* alert = new QLineEdit(QStringLiteral("30"), page);
    form->addRow(QStringLiteral("Song end alert (seconds)"), alert);
    auto* language = new QComboBox(page);
    language->addItems({QStringLiteral("English"), QStringLiteral("Deutsch")});
    form->addRow(QStringLiteral("Language"), language);
    layout->addLayout(form);
    layout->addStretch(1);
    group->add_element(page);
    return group;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: settings_screenshot <output.png>\n", stderr);
        return 2;
    }
    dj::settings_manager::set_read_only(true);
    dj::install_settings_window();
    QApplication app(argc, argv);
    dj::apply_dark_theme();
    const QString output = QString::fromLocal8Bit(argv[1]);

    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("resizable_skin"));
    mainWindow.setStyleSheet(QStringLiteral("QWidget#resizable_skin{background:#2b2f33;}"));
    mainWindow.resize(1100, 780);

    dj::settings_manager* store = dj::settings_manager::instance();
    store->register_settings_panel(dj::SETTINGS_audio, audioPage());
    store->register_settings_panel(dj::SETTINGS_general, generalPage());
    store->set_main_window(nullptr, &mainWindow);
    mainWindow.show();
    store->show_settings_window(true);

    int code = 1;
    QTimer::singleShot(500, &app, [&] {
        code = mainWindow.grab().save(output, "PNG") ? 0 : 1;
        app.quit();
    });
    app.exec();
    store->set_main_window(&mainWindow, nullptr);
    dj::settings_manager::release();
    return code;
}
