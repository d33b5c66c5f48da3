/*
 * Edits the custom effects held by EffectConfig and the filters of the selected effect. Picking a
 * row in the effect list fills the detail fields and rebuilds the tabs from the effect's filter
 * list, with the loading flag raised so the field slots write nothing back; after that, each field
 * slot writes straight into the current effect. Each tab is a scroll area around either a pane
 * from the filter's GetSettingsUi or a blank page. Tabs are taken down by detaching the pane, so
 * each pane stays with its filter. Adding, closing and moving tabs add, remove and swap filters in
 * the effect in step, which keeps each tab's index equal to its filter's index.
 */
#include "audio/effects/editor/settings_effects.h"

#include "app/base/app_settings.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/always_show_corner_widget_style.h"
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_types.h"
#include "ui_settings_effects.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace dj::audio {

namespace {
// Marks the blank tab page of a filter type without a pane; the page owns it.
const char* const kBlankPaneProperty = "orvaneBlankPane";
// The channel count that every filter added from the menu is created with.
constexpr int kFilterChannels = 2;
} // namespace

settings_effects::settings_effects(EffectConfig* effectConfig, QWidget* parent)
    : dj::settings_panel(SETTINGS_effects, parent)
    , form(std::make_unique<Ui_settings_effects>())
    , config(effectConfig)
{
    form->setupUi(this);
    applyGroupBoxStyle(form->_mainSettingsFrame);

    // The add button sits in the tab bar's corner and opens the filter menu.
    auto* add = new QPushButton(tr("+"), form->tabWidget);
    add->setMaximumWidth(32);
    form->tabWidget->setCornerWidget(add, Qt::TopRightCorner);
    connect(add, &QPushButton::clicked, this, &settings_effects::addFilter);
    connect(form->tabWidget, &QTabWidget::tabCloseRequested, this, &settings_effects::removeFilter);
    connect(form->tabWidget, &FilterTabWidget::tabMoved, this, &settings_effects::moveFilter);

    // Removes the pages the form put on the tab widget; from here on, tabs are added only through
    // addPaneTab.
    form->tabWidget->clear();
    // Built from the name of the tab widget's current style and kept alive by this page for as
    // long as the tab widget uses it.
    cornerStyle = std::make_unique<AlwaysShowCornerWidgetStyle>(form->tabWidget->style()->objectName());
    form->tabWidget->setStyle(cornerStyle.get());
    setStyleSheet(effectsEditorStyleSheet());
    // The detail fields stay hidden until an effect row is selected.
    form->_detailWidget->hide();
    connectFields();
    refreshCustomEffectsListView();
}

// The panes go back to their filters first, so the form's widgets do not
// take them along; the tab widget leaves the corner style before it goes.
settings_effects::~settings_effects()
{
    clearTabs();
    form->tabWidget->setStyle(nullptr);
    form.reset();
    cornerStyle.reset();
}

void settings_effects::connectFields()
{
    connect(form->_createEffectPushButton, &QPushButton::clicked, this, &settings_effects::createCustomEffect);
    connect(form->_deleteEffectPushButton, &QPushButton::clicked, this, &settings_effects::removeCustomEffect);
    connect(form->_customFilterListWidget, &QListWidget::currentRowChanged, this,
            &settings_effects::currentCustomEffectChanged);
    connect(form->_currentEffectName, &QLineEdit::textChanged, this,
            &settings_effects::currentCustomEffectNameChanged);
    connect(form->_allwaysEnabledCheckBox, &QCheckBox::toggled, this, &settings_effects::receiveAllwaysEnabled);
    connect(form->_hiddenCheckBox, &QCheckBox::toggled, this, &settings_effects::receiveHiddenEnabled);
    connect(form->_effectOnTransitionTimeSpinBox, &QSpinBox::valueChanged, this,
            &settings_effects::receiveOnTransitionTimeChanged);
    connect(form->_effectOffTransitionTimeSpinBox, &QSpinBox::valueChanged, this,
            &settings_effects::receiveOffTransitionTimeChanged);
    connect(form->_smoothGroupBox, &QGroupBox::toggled, this, &settings_effects::receiveSmoothingEnabledChanged);
    connect(form->_smoothingHorizontalSlider, &QSlider::valueChanged, this,
            &settings_effects::receiveSmoothingFactorChanged);
}

void settings_effects::close_settings()
{
    const int row = form->_customFilterListWidget->currentRow();
    // With no effect selected, only the settings change is announced.
    if (row >= 0)
        config->elementEdit(row);
    emit dj::global_settings.settings_changed(SETTINGS_effects);
}

void settings_effects::refreshCustomEffectsListView()
{
    form->_customFilterListWidget->clear();
    form->_customFilterListWidget->insertItems(0, config->getEffectNames());
}

CAudioEffectChain* settings_effects::currentEffect() const
{
    return config->getEffect(form->_customFilterListWidget->currentRow());
}

// ---- effects -------------------------------------------------------------------

void settings_effects::createCustomEffect(bool)
{
    auto* effect = new CAudioEffectChain(0);
    const QString base = tr("Custom effect ");
    int n = 1;
    // Picks the first unused number: if "Custom effect 1" and "Custom effect 3" are taken, the new
    // effect is "Custom effect 2".
    while (config->getEffectIndex(base + QString::number(n)) != -1)
        ++n;
    const QString name = base + QString::number(n);
    effect->SetName(name);
    config->addEffect(effect);
    refreshCustomEffectsListView();
    // Selecting the new row fills the detail fields and the tabs through
    // currentCustomEffectChanged.
    const QList<QListWidgetItem*> items = form->_customFilterListWidget->findItems(name, Qt::MatchExactly);
    if (!items.isEmpty())
        form->_customFilterListWidget->setCurrentItem(items.first());
}

void settings_effects::removeCustomEffect(bool)
{
    const int row = form->_customFilterListWidget->currentRow();
    if (row < 0)
        return;
    // The tabs come down before the effect leaves the config, so no tab keeps showing a pane of
    // that effect's filters.
    clearTabs();
    config->removeEffect(row);
    refreshCustomEffectsListView();
}

void settings_effects::currentCustomEffectChanged(int currentRow)
{
    if (currentRow < 0) {
        form->_detailWidget->hide();
        return;
    }
    // While loading is set, the setters below still fire their signals, but the receive slots
    // write nothing back to the effect.
    loading = true;
    form->_detailWidget->show();
    if (QListWidgetItem* item = form->_customFilterListWidget->item(currentRow))
        form->_currentEffectName->setText(item->text());
    if (CAudioEffectChain* effect = config->getEffect(currentRow)) {
        form->_allwaysEnabledCheckBox->setChecked(effect->getAllwayEnabled());
        form->_hiddenCheckBox->setChecked(effect->getHidden());
        form->_effectOnTransitionTimeSpinBox->setValue(effect->getOnTransitionTime());
        form->_effectOffTransitionTimeSpinBox->setValue(effect->getOffTransitionTime());
        form->_smoothGroupBox->setChecked(effect->getSmoothingEnabled());
        QSlider* slider = form->_smoothingHorizontalSlider;
        // The factor is scaled to the slider's range and truncated: with a maximum of 100, 0.375
        // shows as 37. Without the loading guard, the slider's signal would store that value back
        // as 0.37.
        slider->setValue(int(float(slider->maximum()) * effect->getSmoothFactor()));
        clearTabs();
        for (FxFilterBase* filter : effect->getFilterList())
            addPaneTab(filter->GetSettingsUi(nullptr), filter->filterIDString());
    }
    loading = false;
}

void settings_effects::currentCustomEffectNameChanged(const QString& newName)
{
    if (loading)
        return;
    CAudioEffectChain* effect = currentEffect();
    // A name already used by another effect is refused, and the list item keeps its old text.
    if (effect == nullptr || config->getEffectIndex(newName) != -1)
        return;
    effect->SetName(newName);
    if (QListWidgetItem* item = form->_customFilterListWidget->currentItem())
        item->setText(newName);
}

// ---- effect fields ---------------------------------------------------------------

void settings_effects::receiveAllwaysEnabled(bool on)
{
    // Nothing is written while the fields are being filled or when no effect is selected.
    if (CAudioEffectChain* effect = loading ? nullptr : currentEffect())
        effect->setAllwayEnabled(on);
}

void settings_effects::receiveHiddenEnabled(bool on)
{
    if (CAudioEffectChain* effect = loading ? nullptr : currentEffect())
        effect->setHidden(on);
}

void settings_effects::receiveOnTransitionTimeChanged(int ms)
{
    if (CAudioEffectChain* effect = loading ? nullptr : currentEffect())
        effect->setOnTransitionTime(ms);
}

void settings_effects::receiveOffTransitionTimeChanged(int ms)
{
    if (CAudioEffectChain* effect = loading ? nullptr : currentEffect())
        effect->setOffTransitionTime(ms);
}

void settings_effects::receiveSmoothingEnabledChanged(bool on)
{
    if (CAudioEffectChain* effect = loading ? nullptr : currentEffect())
        effect->setSmoothingEnabled(on);
}

void settings_effects::receiveSmoothingFactorChanged(int value)
{
    if (CAudioEffectChain* effect = loading ? nullptr : currentEffect())
        effect->setSmoothFactor(float(double(value) / double(form->_smoothingHorizontalSlider->maximum())));
}

// ---- filters -------------------------------------------------------------------

void settings_effects::addFilter(bool)
{
    CAudioEffectChain* effect = currentEffect();
    if (effect == nullptr)
        return;
    QMenu menu(this);
    // One menu entry per registered filter type; the chosen entry's text is both the name passed
    // to CreateFilterInstance and the tab's title.
    for (const auto& type : FxFilterBaseTypes)
        menu.addAction(QString::fromLatin1(type.name));
    // The menu runs modally at the mouse position and returns null when dismissed.
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr)
        return;
    const QString name = chosen->text();
    qDebug() << "adding filter" << name;
    const float rate = float(dj::global_settings.sound_params.get().sample_rate);
    FxFilterBase* filter = FxFilterBase::CreateFilterInstance(name, rate, kFilterChannels);
    if (filter == nullptr)
        return;
    QWidget* pane = filter->GetSettingsUi(nullptr);
    // A filter the chain does not accept is deleted and gets no tab.
    if (!effect->addFilter(filter)) {
        delete filter;
        return;
    }
    addPaneTab(pane, name);
    form->tabWidget->setCurrentIndex(form->tabWidget->count() - 1);
}

void settings_effects::removeFilter(int index)
{
    CAudioEffectChain* effect = currentEffect();
    if (effect == nullptr)
        return;
    // The list is copied before the removal, so the removed filter can still be reached by its
    // index afterwards.
    const QVector<FxFilterBase*> filters = effect->getFilterList();
    if (index < 0 || index >= filters.size())
        return;
    // The tab comes down first and its scroll area is deleted here. When the pane is destroyed
    // later, the guarded pointer in addPaneTab's handler is already null, so no second tab is
    // removed.
    removePaneTab(index);
    effect->removeFilter(index);
    // A removed filter waits in its effect until the effect goes; its pane
    // goes now.
    filters[index]->releaseSettingsUi();
}

// The tab bar reports a move past several tabs as one move; the chain
// follows it by swapping neighbours, so its order stays the tabs' order.
void settings_effects::moveFilter(int from, int to)
{
    CAudioEffectChain* effect = currentEffect();
    if (effect == nullptr)
        return;
    // Moving from 1 to 4 swaps 1–2, then 2–3, then 3–4, carrying the filter at 1 to 4; equal
    // indexes swap nothing.
    const int step = to > from ? 1 : -1;
    for (int i = from; i != to; i += step)
        effect->swapFilters(i, i + step);
}

QWidget* settings_effects::paneAt(int index) const
{
    // A tab whose page is not a scroll area, or an index out of range, gives null.
    auto* scroll = qobject_cast<QScrollArea*>(form->tabWidget->widget(index));
    return scroll != nullptr ? scroll->widget() : nullptr;
}

QWidget* settings_effects::currentPane() const { return paneAt(form->tabWidget->currentIndex()); }

// The tab page is a scroll area around the pane: the pane is stretched over
// the tab and, where the tab is smaller than the pane's minimum size, keeps
// that size and scrolls.
void settings_effects::addPaneTab(QWidget* pane, const QString& title)
{
    // A filter without a pane still gets a tab, so tab indexes keep matching filter indexes.
    const bool blank = pane == nullptr;
    if (blank) {
        pane = new QWidget;
        // The mark tells removePaneTab to delete this page along with its scroll area instead of
        // detaching it.
        pane->setProperty(kBlankPaneProperty, true);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("paneScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(pane);
    form->tabWidget->addTab(scroll, title);
    if (blank)
        return;
    // A pane that goes with its filter takes its tab along.
    connect(pane, &QObject::destroyed, this, [this, area = QPointer<QScrollArea>(scroll)] {
        if (area.isNull())
            return;
        // The index is looked up when the pane is destroyed, because moves and removals shift the
        // tabs.
        const int index = form->tabWidget->indexOf(area);
        if (index >= 0)
            form->tabWidget->removeTab(index);
        // The area is deleted later rather than at once, while the pane's destruction is still in
        // progress.
        area->deleteLater();
    });
}

// A filter's pane leaves its scroll area before the area goes.
void settings_effects::removePaneTab(int index)
{
    auto* scroll = qobject_cast<QScrollArea*>(form->tabWidget->widget(index));
    form->tabWidget->removeTab(index);
    if (scroll == nullptr)
        return;
    // Blank pages stay in the area and are deleted along with it.
    if (QWidget* pane = scroll->widget(); pane != nullptr && !pane->property(kBlankPaneProperty).toBool()) {
        scroll->takeWidget();
        pane->hide();
        // With no parent, the pane outlives the scroll area and stays with its filter.
        pane->setParent(nullptr);
    }
    delete scroll;
}

void settings_effects::clearTabs()
{
    // Always removing the first tab lets the loop end once the count reaches zero.
    while (form->tabWidget->count() > 0)
        removePaneTab(0);
}

} // namespace dj::audio

#include "moc_settings_effects.cpp"
