#pragma once
// The settings window: a translucent black backdrop holding a frame with the
// title "SETTINGS", one tab per settings page (tabs at the left) and the Ok
// and Cancel buttons. It knows no setting itself; it drives its pages:
//
//   show_settings(true)   opens every page (loads the stored values)
//   Ok                    asks every page to apply, even after one refuses;
//                         only when all accept: hide, close every page
//   Cancel                cancels every page, hides, closes every page
//   close request         hides and closes every page
//   hide_settings(true)   hides and closes every page
//
// After the close pass of Ok, Cancel and a close request the settings store
// writes the file, so what the pages stored in close_settings() is kept.
// Ok and Cancel act when pressed. A drag outside the tab area moves the
// top-level window that holds the settings window. The window never deletes a
// page: the settings store owns them.
#include "ui/skin/dragzone/resizable_drag_zone.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dj {

class settings_panel;
class VerticalTabWidget;

class settings_window : public view::resizable_drag_zone {
    Q_OBJECT
public:
    explicit settings_window(QWidget* parent = nullptr);
    ~settings_window() override;

    // Appends a tab titled `title` for `page`.
    void add_panel(const QString& title, settings_panel* page);
    // Removes every tab; the pages stay alive.
    void remove_all_panels();
    // Shows the window; with `reload`, then opens every page in tab order.
    void show_settings(bool reload);
    // Hides the window; with `closing`, then closes every page.
    void hide_settings(bool closing);
    // Styles the tabs and the title after the touch flag of the change hub.
    void applyStyles();
    // Brings `page` to the front when it is one of the tabs.
    bool enableWindow(QWidget* page);

    // The pages in tab order.
    QList<settings_panel*> pages() const;

    VerticalTabWidget* tab_widget() const { return m_tabs; }
    QLabel* title_label() const { return m_title; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

    static QString window_style();
    static QString ok_button_style();
    static QString cancel_button_style();
    static QString tab_style(bool touch);
    static QString title_style(bool touch);

public slots:
    void apply_settings();
    void cancel_settings();
    void receive_apply_button_enable(bool enable);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool over_tabs(const QMouseEvent* event) const;
    void close_pages();
    void save_settings();

    QVBoxLayout* m_outerLayout = nullptr;
    QFrame* m_frame = nullptr;
    QVBoxLayout* m_innerLayout = nullptr;
    QLabel* m_title = nullptr;
    VerticalTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace dj
