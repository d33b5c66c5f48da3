/*
 * Builds the settings window and drives its pages through their life cycle. The constructor lays
 * out a frame that holds a title, a vertical tab widget and a row with Ok and Cancel. The slots
 * and event handlers forward open, apply, cancel and close to every settings_panel tab, in tab
 * order. After each close pass, the settings_manager writes the store. When the window has no
 * parent, it is centred on the primary screen. Mouse events over the tab area are kept away from
 * the drag zone.
 */
#include "app/core/settings_window.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/settings_panel.h"
#include "app/core/vertical_tab_widget.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace dj {

namespace {

// Set on the whole window in the constructor, so it cascades to every child widget, including the
// pages added as tabs.
const char* const kWindowStyle =
    "QSpinBox:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}"
    "QScrollArea QPushButton { background-color:#000000;border: 0px solid #333333;}"
    "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
    "QLabel{font-weight: bold;color:white}"
    "QComboBox{padding: 7px 5px 4px 10px;}"
    "QCheckBox::indicator {width: 15px;height: 15px;}"
    "QCheckBox::indicator:unchecked {image: url(:/sampler/checkbox_normal_settings.png);} "
    "QCheckBox::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}"
    "QRadioButton::indicator {width: 15px;height: 15px;}"
    "QRadioButton::indicator:unchecked {image: url(:/sampler/checkbox_normal_settings.png);} "
    "QRadioButton::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}"
    "QSlider::groove:horizontal {border: 0px solid #999999; height: 4px; background: qradialgradient(cx:0.5, "
    "cy:0.5, radius:0.5, fx:0.5, fy:0.5,stop:0 #777873, stop:1 #43463d ); margin: 2px 0;}"
    "QSlider::handle:horizontal {background: #82E8FF; width: 10px; margin: -8px 0; }"
    "QLineEdit {background:qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #212121, stop:1 "
    "#121212 ); color:white; border: 1px solid #333333;}";

// The Ok and Cancel sheets are set on the buttons themselves, so they override the bold button
// rule of the window sheet.
const char* const kOkStyle =
    "QPushButton {border-image:url(:/sampler/btn_ok_nornal_settings.png) 10 10 10 10 ; border: 10 px "
    "transparent; border-radius: 75px;}"
    "QPushButton:normal {border-image:url(:/sampler/btn_ok_nornal_settings.png);}"
    "QPushButton:hover {border-image:url(:/sampler/btn_ok_over_settings.png);}"
    "QPushButton::menu-indicator{background: transparent;}"
    "QPushButton { height:75; width: 75;}";

const char* const kCancelStyle =
    "QPushButton {border-image:url(:/sampler/btn_cancel_nornal_settings.png) 10 10 10 10 ; border: 10 px "
    "transparent; border-radius: 65px;}"
    "QPushButton:normal {border-image:url(:/sampler/btn_cancel_nornal_settings.png);}"
    "QPushButton:hover {border-image:url(:/sampler/btn_cancel_over_settings.png);}"
    "QPushButton::menu-indicator{background: transparent;}"
    "QPushButton { height:65; width: 65;}";

// The touch variant gives each tab more height and spacing and moves the bar down, where kTabStyle
// instead tightens the selected tab's margins.
const char* const kTouchTabStyle =
    "QTabWidget{margin-top:100px;}"
    "QTabWidget::pane{background: #000000;border-left:1px solid #333333;border-top: 1px solid #333333;}"
    "QTabWidget::tab-bar {border-top: 1px solid #333333; top: 30px;}"
    "dj--VerticalTabBar::tab {margin-right:10px; margin-bottom:25px; background: #000000;  min-width: "
    "120px;max-height:25px; min-height:25;}"
    "dj--VerticalTabBar::tab:selected {background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1c1a1e, stop:1 "
    "#499eb5) ; color: white;}";

const char* const kTabStyle =
    "QTabWidget{margin-top:100px;}"
    "QTabWidget::pane{background: #000000;border-left:1px solid #333333;border-top: 1px solid #333333;}"
    "QTabWidget::tab-bar {border-top: 1px solid #333333;}"
    "dj--VerticalTabBar::tab {margin-right:10px;background: #000000;  min-width: 100px;max-height:15px;}"
    "dj--VerticalTabBar::tab:selected {background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1c1a1e, stop:1 "
    "#499eb5) ; color: white;}"
    "dj--VerticalTabBar::tab:selected {margin-left: -2px; margin-right: -2px;}"
    "dj--VerticalTabBar::tab:first:selected {margin-left: 0;}"
    "dj--VerticalTabBar::tab:last:selected {margin-right: 0;}"
    "dj--VerticalTabBar::tab:only-one { margin: 0;}";

// Appended to both tab variants by tab_style(), so the bar sits at the left whichever variant is
// chosen.
const char* const kTabBarLeft = "QTabWidget::tab-bar {subcontrol-position: left;}";

// The title is 16 px here and 24 px in the touch variant; nothing else differs.
const char* const kTitleStyle = "QLabel{color:white;font-size:16px; font-weight:bold; border-bottom: 2px solid #333333;}";
const char* const kTouchTitleStyle =
    "QLabel{color:white;font-size:24px; font-weight:bold; border-bottom: 2px solid #333333;}";

} // namespace

QString settings_window::window_style()
{
    return QString::fromLatin1(kWindowStyle);
}

QString settings_window::ok_button_style()
{
    return QString::fromLatin1(kOkStyle);
}

QString settings_window::cancel_button_style()
{
    return QString::fromLatin1(kCancelStyle);
}

QString settings_window::tab_style(bool touch)
{
    // Example: tab_style(true) returns the touch sheet followed by the left-position rule.
    // tab_style(false) returns the plain sheet followed by the same rule.
    return QString::fromLatin1(touch ? kTouchTabStyle : kTabStyle) + QString::fromLatin1(kTabBarLeft);
}

QString settings_window::title_style(bool touch)
{
    return QString::fromLatin1(touch ? kTouchTitleStyle : kTitleStyle);
}

settings_window::settings_window(QWidget* parent)
    : view::resizable_drag_zone(parent)
{
    // The outer layout gives the frame stretch 1 and puts an expanding spacer below it. The frame
    // is capped at 1024×760, so on a larger window the spare room goes to the spacer.
    m_outerLayout = new QVBoxLayout(this);
    m_frame = new QFrame(this);
    m_frame->setGeometry(0, 0, 1024, 760);
    m_frame->setMaximumSize(1024, 760);
    m_frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_frame->setLineWidth(0);
    m_outerLayout->addWidget(m_frame, 1);
    m_outerLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));

    // A small start size only; the host later resizes the window to cover the main window.
    setGeometry(0, 0, 400, 300);

    // Starts with the non-touch title; applyStyles() switches it to the touch style only when the
    // touch flag is set.
    m_title = new QLabel(tr("SETTINGS"), m_frame);
    m_title->setStyleSheet(title_style(false));
    m_tabs = new VerticalTabWidget(m_frame);
    m_innerLayout = new QVBoxLayout(m_frame);
    m_innerLayout->addWidget(m_title, 0);
    m_innerLayout->addWidget(m_tabs, 10);
    m_innerLayout->setContentsMargins(10, 10, 10, 10);

    // The expanding spacer comes first, which pushes Ok and Cancel to the right edge.
    auto* buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    setStyleSheet(window_style());

    m_ok = new QPushButton(tr("Ok"), this);
    m_ok->setStyleSheet(ok_button_style());
    // Bound to pressed rather than clicked, so Ok and Cancel act as soon as the button goes down.
    connect(m_ok, &QPushButton::pressed, this, &settings_window::apply_settings);
    buttons->addWidget(m_ok);

    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setStyleSheet(cancel_button_style());
    connect(m_cancel, &QPushButton::pressed, this, &settings_window::cancel_settings);
    buttons->addWidget(m_cancel);

    m_innerLayout->addLayout(buttons, 0);
    // Hidden until show_settings() or the host makes it visible.
    setVisible(false);
}

settings_window::~settings_window() = default;

void settings_window::add_panel(const QString& title, settings_panel* page)
{
    // The tab position is set again after every add, which keeps the bar on the West side.
    m_tabs->addTab(page, title);
    m_tabs->setTabPosition(QTabWidget::West);
}

void settings_window::remove_all_panels()
{
    // clear() removes the tabs only; the page widgets are not deleted and remain with whoever owns
    // them.
    if (m_tabs->count() > 0)
        m_tabs->clear();
}

QList<settings_panel*> settings_window::pages() const
{
    QList<settings_panel*> pages;
    for (int index = 0; index < m_tabs->count(); ++index) {
        // Tabs whose widget is not a settings_panel are skipped, so the list can be shorter than
        // count().
        if (auto* page = qobject_cast<settings_panel*>(m_tabs->widget(index)))
            pages.append(page);
    }
    return pages;
}

void settings_window::show_settings(bool reload)
{
    setVisible(true);
    // Without reload, the pages keep whatever state they had; none is reopened.
    if (!reload)
        return;
    for (settings_panel* page : pages())
        page->open_settings();
}

void settings_window::hide_settings(bool closing)
{
    setVisible(false);
    if (closing)
        close_pages();
}

void settings_window::applyStyles()
{
    const bool touch = global_settings.touch_used;
    m_tabs->setStyleSheet(tab_style(touch));
    // The title is restyled only when touch is set; otherwise it keeps its current sheet.
    if (touch)
        m_title->setStyleSheet(title_style(true));
}

bool settings_window::enableWindow(QWidget* page)
{
    // A null page never reaches indexOf(). A page that is not a tab returns false and leaves the
    // current tab unchanged.
    const int index = page ? m_tabs->indexOf(page) : -1;
    if (index < 0)
        return false;
    m_tabs->setCurrentIndex(index);
    return true;
}

void settings_window::close_pages()
{
    for (settings_panel* page : pages())
        page->close_settings();
}

// The pages keep what they accepted in close_settings(); write it now rather
// than only at exit.
void settings_window::save_settings()
{
    settings_manager::instance()->save();
}

void settings_window::apply_settings()
{
    // The page list is taken once, so every page in this pass is the one asked.
    const QList<settings_panel*> all = pages();
    bool accepted = true;
    // The call comes before the &&, so every page is asked even after a refusal. Example: pages
    // answering true, false, true are all called, and accepted ends false.
    for (settings_panel* page : all)
        accepted = page->apply_settings() && accepted;
    // On a refusal the window stays visible and nothing is closed or saved, so the user can
    // correct the page.
    if (!accepted)
        return;
    setVisible(false);
    close_pages();
    save_settings();
}

void settings_window::cancel_settings()
{
    // Return values are not checked: after the cancel pass the window always hides, closes its
    // pages and saves.
    for (settings_panel* page : pages())
        page->cancel_settings();
    setVisible(false);
    close_pages();
    save_settings();
}

void settings_window::receive_apply_button_enable(bool enable)
{
    m_ok->setEnabled(enable);
}

void settings_window::closeEvent(QCloseEvent* event)
{
    // Runs the same sequence as Cancel without the cancel pass. Accepting the event lets the close
    // proceed.
    setVisible(false);
    close_pages();
    save_settings();
    event->accept();
}

void settings_window::showEvent(QShowEvent* event)
{
    // The base handler runs first. Centring happens only for a top-level window; one placed on the
    // main window keeps the geometry the host gave it.
    view::resizable_drag_zone::showEvent(event);
    if (parentWidget())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry, not the client rectangle, is centred within the available area of the
    // primary screen.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void settings_window::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Paints the whole widget, whatever region was exposed, with black at alpha 220 of 255, so the
    // content behind shows through faintly.
    painter.fillRect(QRect(0, 0, width(), height()), QColor(0, 0, 0, 220));
}

bool settings_window::over_tabs(const QMouseEvent* event) const
{
    // The tab widget's origin is mapped into this widget's coordinates, the same space as the
    // event position.
    const QRect tabs(m_tabs->mapTo(this, QPoint(0, 0)), m_tabs->size());
    return tabs.contains(event->position().toPoint());
}

void settings_window::mousePressEvent(QMouseEvent* event)
{
    // Events over the tabs reach none of the base handlers, so a press there never starts a drag
    // or resize.
    if (!over_tabs(event))
        view::resizable_drag_zone::mousePressEvent(event);
}

void settings_window::mouseMoveEvent(QMouseEvent* event)
{
    if (!over_tabs(event))
        view::resizable_drag_zone::mouseMoveEvent(event);
}

void settings_window::mouseReleaseEvent(QMouseEvent* event)
{
    if (!over_tabs(event))
        view::resizable_drag_zone::mouseReleaseEvent(event);
}

} // namespace dj

#include "moc_settings_window.cpp"
