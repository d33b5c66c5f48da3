#pragma once
// The custom-effects editor page of the settings window (settings category
// effects): creates, renames and deletes the master custom effects of the
// engine's EffectConfig, edits their flags, fade times and smoothing, and
// adds, removes and reorders their filters, one tab per filter showing the
// filter's own settings pane. The page never owns a pane: it only shows it,
// in a scroll area that gives the pane at least its minimum size when the
// tab is smaller.
#include "app/core/settings_panel.h"

#include <memory>

class Ui_settings_effects;
class QWidget;

namespace dj::audio {

class AlwaysShowCornerWidgetStyle;
class CAudioEffectChain;
class EffectConfig;

class settings_effects : public dj::settings_panel {
    Q_OBJECT
public:
    // `config` must outlive the page.
    settings_effects(EffectConfig* config, QWidget* parent = nullptr);
    ~settings_effects() override;

    EffectConfig* effectConfig() const { return config; }
    Ui_settings_effects& widgets() const { return *form; }
    // The pane shown in tab `index` (a blank page for a filter without one);
    // null without such a tab.
    QWidget* paneAt(int index) const;
    // The pane of the current tab, null without tabs.
    QWidget* currentPane() const;

    // Announces the current effect as edited (the decks take its name) and
    // the effects settings as changed.
    void close_settings() override;

private slots:
    void createCustomEffect(bool);
    void removeCustomEffect(bool);
    void currentCustomEffectChanged(int currentRow);
    void currentCustomEffectNameChanged(const QString& newName);
    void receiveAllwaysEnabled(bool on);
    void receiveHiddenEnabled(bool on);
    void receiveOnTransitionTimeChanged(int ms);
    void receiveOffTransitionTimeChanged(int ms);
    void receiveSmoothingEnabledChanged(bool on);
    void receiveSmoothingFactorChanged(int value);
    void addFilter(bool);
    void removeFilter(int index);
    void moveFilter(int from, int to);

private:
    void refreshCustomEffectsListView();
    CAudioEffectChain* currentEffect() const;
    void connectFields();
    // Tabs: a pane shown, one tab taken down, all taken down (panes kept by
    // their filters, blank pages deleted).
    void addPaneTab(QWidget* pane, const QString& title);
    void removePaneTab(int index);
    void clearTabs();

    std::unique_ptr<Ui_settings_effects> form;
    EffectConfig* config;
    std::unique_ptr<AlwaysShowCornerWidgetStyle> cornerStyle;
    bool loading = false;
};

} // namespace dj::audio
