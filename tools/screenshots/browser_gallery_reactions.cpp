#include "browser_gallery_reactions.h"

#include "browser_gallery_window.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/mapping_editor_factory.h"

#include "app/base/app_settings.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace orvane::gallery {

namespace {

// A stand-in for the mapping editor: a title, a few bindings and the two
// buttons, in the browser's dark look.
QWidget* makeStandInEditor(dj::view::browser_view* browser)
{
    auto* editor = new QWidget(browser);
    editor->setObjectName(QStringLiteral("mapping_editor"));
    editor->setStyleSheet(QStringLiteral(
        "QWidget{background:#000000;color:white;} QHeaderView::section{background:#1C1A1E;color:white;"
        "border:1px solid #333333;} QPushButton{border:1px solid #499EB5;padding:2px 12px;}"));
    auto* layout = new QVBoxLayout(editor);
    layout->addWidget(new QLabel(QStringLiteral("Controller mapping (test editor)"), editor));
    const char* rows[][3] = {{"Play deck 1", "Note On 0x0B", "play"},
                             {"Browse", "CC 0x1A", "browser_up_down"},
                             {"Load deck 2", "Note On 0x44", "browser_load_deck"}};
    auto* table = new QTableWidget(3, 3, editor);
    table->setHorizontalHeaderLabels({QStringLiteral("Control"), QStringLiteral("Message"),
                                      QStringLiteral("Action")});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::fromLatin1(rows[row][column])));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("OK"), editor));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel"), editor));
    layout->addLayout(buttons);
    return editor;
}

}  // namespace

QPixmap mappingModeScene()
{
    dj::view::MappingEditorFactory factory;
    factory.create = [](dj::view::browser_view* browser, dj::MappingData*) { return makeStandInEditor(browser); };
    factory.restart = [](QWidget*, dj::MappingData*) {};
    dj::view::setMappingEditorFactory(factory);
    BrowserWindow scene;
    emit dj::global_settings.mapping_mode_changed(nullptr);
    QApplication::processEvents();
    const QPixmap picture = scene.window.grab();
    dj::view::setMappingEditorFactory({});
    return picture;
}

}  // namespace orvane::gallery
