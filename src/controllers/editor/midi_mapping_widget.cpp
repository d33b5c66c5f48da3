#include "controllers/editor/midi_mapping_widget.h"

#include "app/base/app_settings.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/mapping_mode_texts.h"
#include "controllers/editor/midi_mapping_item_delegate.h"
#include "controllers/editor/midi_maping_output_widget.h"
#include "controllers/editor/page_scroller.h"
#include "controllers/types/mapping_data.h"
#include "ui_MidiMappingUI.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHeaderView>

namespace dj {

namespace {

QString editorStyleSheet()
{
    return QStringLiteral(
               "QDialog {font-weight=bold; border-width: 4px; background: #000000;}"
               "QWidget#midi_message_edit {background: #000000;}"
               "QGroupBox {border: 2px solid #333333; margin-top: 5px;}"
               "QGroupBox::title {color: white; subcontrol-origin: margin; subcontrol-position: top center;"
               " padding: 0px -3px;}"
               "QLabel {font-weight: bold; color: #E6E6E6;}"
               "QCheckBox::indicator {width: 15px; height: 15px;}"
               "QCheckBox::indicator:unchecked {image: url(:/sampler/checkbox_normal_settings.png);}"
               "QCheckBox::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}"
               "QSlider::groove:horizontal {border: none; height: 4px; margin: 2px 0;"
               " background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #777873,"
               " stop:1 #43463d);}"
               "QSlider::handle:horizontal {background: #82E8FF; width: 10px; margin: -8px 0;}"
               "QScrollArea QPushButton {background: #000000; border: 0px;}"
               "QAbstractButton {font-weight: bold; text-align: center; color: #E6E6E6;}") +
           controller_editor_style::dialogButtons() +
           QStringLiteral(
               "QPushButton {width: 120; height: 23;}"
               // At 120 the bold "Create output only" loses its first and last letters.
               "QPushButton#_createOutputPushButton {width: 150;}"
               "QTableWidget {border: 2px solid #333333; background: #000000; color: white; font-weight: bold;"
               " alternate-background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #302C2D,"
               " stop:1 #101010);}"
               "QHeaderView {background: transparent;}"
               "QHeaderView::section {margin: 0px; border: none; color: white; font-weight: bold;"
               " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1c1a1e, stop:1 #499eb5);}"
               "QTableWidget::item {background: #000000; margin: 0px;}"
               "QScrollBar:vertical {width: 14px; border-image: url(:/sampler/scroll_bgnd.png);}"
               "QScrollBar::handle:vertical {min-height: 6px;"
               " border-image: url(:/sampler/scroll_thumb.png) center no-repeat;}"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 10px;"
               " background: transparent;}"
               "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {width: 0px; height: 0px;}"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}"
               "QScrollBar:horizontal {height: 14px; border-image: url(:/sampler/h_scroll_bgnd.png);}"
               "QScrollBar::handle:horizontal {min-width: 6px;"
               " border-image: url(:/sampler/scroll_thumb.png) center no-repeat;}"
               "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {width: 10px;"
               " background: transparent;}"
               "QScrollBar::left-arrow:horizontal, QScrollBar::right-arrow:horizontal {width: 0px; height: 0px;}"
               "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {background: none;}"
               "QTabWidget {margin-top: 100px;}"
               "QTabWidget::pane {background: #000000; border-left: 1px solid #333333;"
               " border-top: 1px solid #333333;}"
               "QTabBar::tab {border-top: 1px solid #333333; border-left: 1px solid #333333;"
               " border-right: 1px solid #333333; background: #000000; margin: 0px; min-width: 120px;"
               " height: 25px; color: #E6E6E6;}"
               "QTabBar::tab:selected {background: #499eb5; color: white;}"
               "QListWidget {background: #000000; color: white; selection-background-color: #777777;}");
}

}  // namespace

midi_mapping_widget::midi_mapping_widget(QWidget* parent) : QWidget(parent), ui(new Ui_MidiMappingUI)
{
    // setUpForm must run first, because every later step reaches widgets that setupUi creates.
    setUpForm();
    connectForm();
    setUpTable();
    // The registration lets signals that carry a console_id travel over queued connections.
    qRegisterMetaType<console_id>("console_id");
    // Listening starts before any mapping is set; receive_midi_control_learn ignores messages
    // while mapping is null.
    listenForLearning(true);
    makeDeleteButton();
    // The filter lets the delete button follow the table when it is resized.
    table()->installEventFilter(this);
    // The extra parameter widgets stay hidden until an action that takes a number is shown.
    ui->_extraParamGroupBox->hide();
    ui->_parameter2Label->hide();
    ui->_parameter2ComboBox->hide();
}

midi_mapping_widget::~midi_mapping_widget()
{
    // The children go after this part of the editor: none of their signals
    // may reach it any more.
    table()->disconnect(this);
    // The selection model is a separate sender, so its connections must be cut on their own.
    table()->selectionModel()->disconnect(this);
    // Only the form object is deleted here; the widgets it set up are children of this widget.
    delete ui;
}

QTableWidget* midi_mapping_widget::table() const { return ui->_midiCommandListTableWidget; }

void midi_mapping_widget::setUpForm()
{
    ui->setupUi(this);
    setStyleSheet(editorStyleSheet());
    scrollOptionPages();
    ui->_deckComboBox->clear();
    // The deck items run from -1 to 2 and carry their channel as data. showActionOptions picks
    // deck d at index d + 1, and deckChanged reads the channel back from the data.
    for (int channel = -1; channel <= 2; ++channel)
        ui->_deckComboBox->addItem(getChannelName(channel), channel);
    ui->_categoryComboBox->clear();
    // Items are added in UIActionCategories order, and showActionOptions uses the category number
    // as the index, so that order must follow the category ids.
    for (const UINamedRow& category : UIActionCategories)
        ui->_categoryComboBox->addItem(QString::fromLatin1(category.name), category.id);
}

// Each options page scrolls inside its tab when the editor is too low to show
// it whole (a browser on a small screen), instead of squeezing its lines into
// each other; with room to spare it fills the tab as before.
void midi_mapping_widget::scrollOptionPages()
{
    QTabWidget* tabs = ui->tabWidget;
    // The current tab is saved because removing and inserting tabs moves it; it is restored once
    // the loop ends.
    const int current = tabs->currentIndex();
    for (int index = 0; index < tabs->count(); ++index) {
        QWidget* page = tabs->widget(index);
        const QString title = tabs->tabText(index);
        // The page goes back at the same index inside a scroller, so the tab order and titles stay
        // the same.
        tabs->removeTab(index);
        auto* scroller = new PageScroller(page);
        scroller->setObjectName(page->objectName() + QStringLiteral("Scroller"));
        tabs->insertTab(index, scroller, title);
    }
    tabs->setCurrentIndex(current);
}

void midi_mapping_widget::connectForm()
{
    using W = midi_mapping_widget;
    // Every options widget reports to a handler that writes into the current binding at once. The
    // fill functions block these signals while they set values, so showing a binding changes
    // nothing.
    connect(ui->_toggleSimpleAdvancedPushButton, &QPushButton::clicked, this, &W::receivedToggleSimpleAdvancedMode);
    connect(ui->_createOutputPushButton, &QPushButton::clicked, this, &W::receivedCreateOutputOnlyCommand);
    connect(ui->_controlTypeComboBox, &QComboBox::currentIndexChanged, this, &W::receivedInputTypeChanged);
    connect(ui->_commandTypeComboBox, &QComboBox::currentIndexChanged, this, &W::receivedCommandTypeChanged);
    connect(ui->_takeoverCheckBox, &QCheckBox::stateChanged, this, &W::receivedToggleTakeover);
    connect(table(), &QTableWidget::currentCellChanged, this, &W::commandTableCellActivated);
    // cellEntered fires on hover only because setUpTable turns on mouse tracking.
    connect(table(), &QTableWidget::cellEntered, this, &W::commandTableCellEntered);
    connect(ui->_outputCreatePushButton, &QPushButton::clicked, this, &W::receivedCreateOutput);
    connect(ui->_okPushButton, &QPushButton::clicked, this, &W::receivedOkCliked);
    connect(ui->_cancelPushButton, &QPushButton::clicked, this, &W::receivedCancelCliked);
    connect(ui->_learnPushButton, &QPushButton::clicked, this, &W::receivedLearnCliked);
    connect(ui->_ledOutputCheckBox, &QCheckBox::stateChanged, this, &W::receivedToggleLEDOutput);
    connect(ui->_speedSlider, &QSlider::valueChanged, this, &W::receivedSpeedSlierValueChanged);
    connect(ui->_condition1ComboBox, &QComboBox::currentIndexChanged, this, &W::receivedCondition1Changed);
    connect(ui->_condition2ComboBox, &QComboBox::currentIndexChanged, this, &W::receivedCondition2Changed);
    connect(ui->_condition3ComboBox, &QComboBox::currentIndexChanged, this, &W::receivedCondition3Changed);
    connect(ui->_condition4ComboBox, &QComboBox::currentIndexChanged, this, &W::receivedCondition4Changed);
    connect(ui->_deckComboBox, &QComboBox::currentIndexChanged, this, &W::deckChanged);
    connect(ui->_categoryComboBox, &QComboBox::currentIndexChanged, this, &W::categoryChanged);
    connect(ui->_actionListWidget, &QListWidget::currentRowChanged, this, &W::actionChanged);
    connect(ui->_parameter1ComboBox, &QComboBox::currentIndexChanged, this, &W::valueParameter1Changed);
}

void midi_mapping_widget::setUpTable()
{
    QTableWidget* view = table();
    view->setMouseTracking(true);
    ui->_inputWidget->hide();
    ui->_advancedGroupBox->hide();
    ui->_createOutputPushButton->hide();
    ui->_toggleSimpleAdvancedPushButton->setText(tr("Advanced"));
    view->horizontalHeader()->setHighlightSections(false);
    // Five columns, the ones the delegate paints: picture, control, category, deck and action.
    view->setColumnCount(5);
    // The delegate creates no editors, so these triggers open nothing.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setShowGrid(false);
}

void midi_mapping_widget::makeDeleteButton()
{
    // As a child of the table, the button sits over it and is positioned in table coordinates by
    // placeDeleteButton.
    deleteRowButton = new QPushButton(table());
    deleteRowButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    deleteRowButton->setMinimumSize(28, 28);
    deleteRowButton->setMaximumSize(28, 28);
    deleteRowButton->setStyleSheet(QStringLiteral("QPushButton { width: 23; height:23;}"));
    deleteRowButton->setText(QStringLiteral("X"));
    connect(deleteRowButton, &QPushButton::clicked, this, &midi_mapping_widget::receiveDeleteRowClicked);
    deleteRowButton->hide();
}

// Learned controls reach the editor only while it edits: once Ok or Cancel
// has ended the edit, the mapping may be gone before the editor is.
void midi_mapping_widget::listenForLearning(bool listen)
{
    listening = listen;
    if (!listen) {
        disconnect(&global_settings, &app_settings::midi_control_learned, this,
                   &midi_mapping_widget::receive_midi_control_learn);
        disconnect(&global_settings, &app_settings::control_learned, this, &midi_mapping_widget::receive_control_learn);
        return;
    }
    connect(&global_settings, &app_settings::midi_control_learned, this,
            &midi_mapping_widget::receive_midi_control_learn, Qt::UniqueConnection);
    connect(&global_settings, &app_settings::control_learned, this, &midi_mapping_widget::receive_control_learn,
            Qt::UniqueConnection);
}

void midi_mapping_widget::startMapping(MappingData* data)
{
    listenForLearning(true);
    // LED rows left from the previous mapping are dropped before the mapping pointer changes.
    clearAdvancedOutputList();
    mapping = data;
    QAbstractItemDelegate* old = table()->itemDelegate();
    // Each mapping gets a new delegate because the delegate keeps the data pointer. The old one is
    // deleted only if it is one of these delegates, and later, since it may still be in use during
    // the current event.
    table()->setItemDelegate(new MIDIMappingItemDelegate(data, table()));
    if (qobject_cast<MIDIMappingItemDelegate*>(old))
        old->deleteLater();
    updateMIDITable();
    if (table()->rowCount() > 0)
        table()->selectRow(0);
}

void midi_mapping_widget::updateMIDITable()
{
    QTableWidget* view = table();
    // clear also removes the header labels, so they are set again right after; the cells get no
    // items, because the delegate paints them from the mapping.
    view->clear();
    view->setRowCount(mapping ? int(mapping->actions.size()) : 0);
    view->setColumnCount(5);
    view->setHorizontalHeaderLabels({tr("Type"), tr("Control"), tr("Category"), tr("Deck"), tr("Action")});
    // Column 4 is stretched to fill the view; the width set for it is its starting value.
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(0, 62);
    view->setColumnWidth(1, 250);
    view->setColumnWidth(4, 500);
    view->setEditTriggers(QAbstractItemView::CurrentChanged);
    keepRoomForRows();
}

// On a low editor the table keeps its header and a few rows in view; the
// options under it scroll instead.
void midi_mapping_widget::keepRoomForRows()
{
    constexpr int kRowsKept = 3;
    QTableWidget* view = table();
    // Polishing first applies the style sheet, so the header and row heights measured below are
    // the ones drawn. For example, a 25-pixel header, 30-pixel rows and a 2-pixel frame give 25 +
    // 90 + 4 = 119 pixels.
    view->ensurePolished();
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                           kRowsKept * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth());
}

ConsoleAction* midi_mapping_widget::currentBinding() const
{
    // The returned pointer points into mapping->actions, so it is no longer valid once that list
    // grows or shrinks.
    const int row = table()->currentRow();
    if (!mapping || row < 0 || row >= mapping->actions.size())
        return nullptr;
    return &mapping->actions[row];
}

void midi_mapping_widget::placeDeleteButton(int row)
{
    // rowViewportPosition gives -1 for a row outside the visible part, and the button is then
    // hidden.
    const int position = row >= 0 ? table()->rowViewportPosition(row) : -1;
    if (position < 0) {
        deleteRowButton->hide();
        return;
    }
    // The row is remembered for the click handler and for moving the button again after a resize.
    deleteRow = row;
    // The header's height is added because the button lives in the table, above the viewport that
    // row positions are measured in.
    deleteRowButton->move(table()->width() - 45, position + table()->horizontalHeader()->height() + 2);
    deleteRowButton->show();
}

void midi_mapping_widget::commandTableCellEntered(int row, int) { placeDeleteButton(row); }

bool midi_mapping_widget::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so the table handles its resize as usual.
    if (watched == table() && event->type() == QEvent::Resize && !deleteRowButton->isHidden())
        placeDeleteButton(deleteRow);
    return QWidget::eventFilter(watched, event);
}

void midi_mapping_widget::commandTableCellActivated(int current, int, int previous, int)
{
    // During a deletion, row indices are in flux, and saving here would write LED rows into the
    // wrong binding.
    if (removing)
        return;
    // The binding being left takes back its LED rows before the editor loads the new one.
    if (previous >= 0)
        saveAdvancedOutputList(previous);
    updateAdvancedEditor();
    deleteRowButton->hide();
    placeDeleteButton(current);
}

// The LED rows on screen go back into the binding they were built from (or
// are dropped with it); the current row then stays with its binding, or
// moves to the row now at the removed index.
void midi_mapping_widget::receiveDeleteRowClicked()
{
    const int removed = deleteRow;
    if (!mapping || removed < 0 || removed >= mapping->actions.size())
        return;
    // LED rows of the deleted binding are dropped; those of another binding go back into it before
    // the indices shift.
    if (outputsRow == removed)
        clearAdvancedOutputList();
    else
        saveAdvancedOutputList(outputsRow);
    const int current = table()->currentRow();
    // setRowCount and setCurrentCell below fire currentCellChanged, which this flag turns into a
    // no-op.
    removing = true;
    mapping->actions.removeAt(removed);
    const int count = int(mapping->actions.size());
    table()->setRowCount(count);
    // For example, with current 5 and removed 2 the current row becomes 4. With current 2, removed
    // 2 and a count of 2 left, it becomes min(2, 1) = 1.
    int next = current > removed ? current - 1 : current;
    if (current == removed)
        next = std::min(removed, count - 1);
    if (next >= 0)
        table()->setCurrentCell(next, table()->currentColumn() >= 0 ? table()->currentColumn() : 0);
    removing = false;
    table()->viewport()->update();
    // With no bindings left, there is no row to edit or point the button at.
    if (count == 0) {
        deleteRow = -1;
        deleteRowButton->hide();
        return;
    }
    updateAdvancedEditor();
    placeDeleteButton(std::min(removed, count - 1));
}

void midi_mapping_widget::receivedToggleSimpleAdvancedMode()
{
    // The mode follows the advanced box's visibility, and the create-output button is shown only
    // in advanced mode.
    const bool advanced = !ui->_advancedGroupBox->isHidden();
    ui->_advancedGroupBox->setVisible(!advanced);
    ui->_createOutputPushButton->setVisible(!advanced);
    ui->_toggleSimpleAdvancedPushButton->setText(advanced ? tr("Advanced") : tr("Simple"));
}

// A new control named "Output n" (the first such name not in use) with one
// default LED output, and a binding of it that takes over the action,
// channel and value of the binding before it.
void midi_mapping_widget::receivedCreateOutputOnlyCommand()
{
    if (!mapping)
        return;
    ConsoleControl control;
    // An empty name would be shared by every such control, and the file would keep one set of LED outputs for all.
    for (int number = 1; control.name.isEmpty(); ++number) {
        const QString name = QStringLiteral("Output %1").arg(number);
        // For example, with "Output 1" and "Output 2" taken, the loop stops at "Output 3".
        if (!mapping->controls.contains(name))
            control.name = name;
    }
    control.outputs.append(OutputConsoleMessage());
    appendBinding(control);
}

// The control becomes the mapping's control of its name, and a new binding
// of it, which takes over the action, channel and value of the binding
// before it, is appended and selected.
void midi_mapping_widget::appendBinding(const ConsoleControl& control)
{
    // An insert under an existing name replaces that control.
    mapping->controls.insert(control.name, control);
    ConsoleAction binding;
    binding.control = control;
    // The first binding of an empty mapping keeps the default action, channel and value.
    if (!mapping->actions.isEmpty()) {
        const ConsoleAction& before = mapping->actions.last();
        binding.action = before.action;
        binding.channel = before.channel;
        binding.value = before.value;
    }
    mapping->actions.append(binding);
    const int last = int(mapping->actions.size()) - 1;
    // Growing the row count lets the delegate paint the new binding, and selecting it makes it the
    // one edited.
    table()->setRowCount(last + 1);
    table()->selectRow(last);
}

void midi_mapping_widget::receivedOkCliked()
{
    // Only the current row's LED rows still need writing back; the other rows were saved when the
    // current row left them.
    if (table()->currentRow() >= 0)
        saveAdvancedOutputList(table()->currentRow());
    // Learning stops before the signal, so no learned control can reach a mapping that the
    // receiver may now delete.
    listenForLearning(false);
    emit mappingFinished(true);
}

void midi_mapping_widget::receivedCancelCliked()
{
    // Cancel writes nothing back from the advanced editor.
    listenForLearning(false);
    emit mappingFinished(false);
}

}  // namespace dj

#include "moc_midi_mapping_widget.cpp"
