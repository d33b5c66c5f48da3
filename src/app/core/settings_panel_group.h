#pragma once
// A settings page that stacks other pages above a "Default" button and
// forwards the five page operations to them, in the order they were added.
// Apply asks every member, never stopping early, and accepts only when all
// accept (an empty group accepts).
#include "app/core/settings_panel.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace dj {

// The group's form.
class Ui_settings_panel_group {
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout0 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* btnDefault = nullptr;

    void setupUi(QWidget* settings_panel_group);
    void retranslateUi(QWidget* settings_panel_group);
};

class settings_panel_group : public settings_panel {
    Q_OBJECT
public:
    explicit settings_panel_group(QWidget* parent = nullptr);
    ~settings_panel_group() override;

    // Appends `page`; it becomes a child of the group.
    void add_element(settings_panel* page);
    // The members still alive, in order.
    QList<settings_panel*> elements() const;

    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;

public slots:
    void default_settings() override;

private:
    std::unique_ptr<Ui_settings_panel_group> m_ui;
    QList<QPointer<settings_panel>> m_elements;
};

} // namespace dj
