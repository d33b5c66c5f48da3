/*
 * Stacks several settings pages in one panel with a Default button and forwards every page
 * operation to each page still alive. Ui_settings_panel_group builds the layout; add_element adds
 * a page both to m_elements and to the inner layout, and elements() gives the live pages in
 * insertion order to the forwarding methods.
 */
#include "app/core/settings_panel_group.h"

#include "app/core/settings_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace dj {

void Ui_settings_panel_group::setupUi(QWidget* group)
{
    if (group->objectName().isEmpty())
        group->setObjectName(QStringLiteral("settings_panel_group"));
    group->resize(400, 300);
    // The outer layout has no margins or spacing; it holds a column whose first row, the pages
    // layout, takes all extra height (stretch 1) while the button row below keeps its own height
    // (stretch 0).
    verticalLayout_2 = new QVBoxLayout(group);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout0 = new QVBoxLayout();
    verticalLayout0->setSpacing(0);
    verticalLayout0->setObjectName(QStringLiteral("verticalLayout0"));
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout0->addLayout(verticalLayout);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // The expanding spacer pushes the Default button to the right edge of its row.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);
    btnDefault = new QPushButton(group);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    horizontalLayout_2->addWidget(btnDefault);
    verticalLayout0->addLayout(horizontalLayout_2);
    verticalLayout0->setStretch(0, 1);
    verticalLayout0->setStretch(1, 0);
    verticalLayout_2->addLayout(verticalLayout0);
    retranslateUi(group);
    QMetaObject::connectSlotsByName(group);
}

void Ui_settings_panel_group::retranslateUi(QWidget* group)
{
    group->setWindowTitle(QCoreApplication::translate("settings_panel_group", "Form"));
    btnDefault->setText(QCoreApplication::translate("settings_panel_group", "Default"));
}

settings_panel_group::settings_panel_group(QWidget* parent)
    : settings_panel(SETTINGS_general, parent)
    , m_ui(std::make_unique<Ui_settings_panel_group>())
{
    m_ui->setupUi(this);
    m_ui->btnDefault->setStyleSheet(settings_window::cancel_button_style());
    // The Default button resets every contained page, since default_settings is the group's
    // override.
    connect(m_ui->btnDefault, &QPushButton::clicked, this, &settings_panel_group::default_settings);
}

settings_panel_group::~settings_panel_group() = default;

void settings_panel_group::add_element(settings_panel* page)
{
    m_elements.append(page);
    m_ui->verticalLayout->addWidget(page, 0);
}

QList<settings_panel*> settings_panel_group::elements() const
{
    QList<settings_panel*> pages;
    // m_elements holds guarded pointers, so a page deleted elsewhere is skipped instead of called.
    for (const QPointer<settings_panel>& page : m_elements) {
        if (page)
            pages.append(page);
    }
    return pages;
}

void settings_panel_group::open_settings()
{
    for (settings_panel* page : elements())
        page->open_settings();
}

void settings_panel_group::close_settings()
{
    for (settings_panel* page : elements())
        page->close_settings();
}

bool settings_panel_group::apply_settings()
{
    bool accepted = true;
    for (settings_panel* page : elements())
        accepted = page->apply_settings() && accepted;
    return accepted;
}

void settings_panel_group::cancel_settings()
{
    for (settings_panel* page : elements())
        page->cancel_settings();
}

void settings_panel_group::default_settings()
{
    for (settings_panel* page : elements())
        page->default_settings();
}

} // namespace dj

#include "moc_settings_panel_group.cpp"
