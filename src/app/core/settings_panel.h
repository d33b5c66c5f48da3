#pragma once
// Base of every settings page. The settings window drives a page through five
// operations: open (load the stored values into the controls), apply (accept
// or refuse the edits; false keeps the window open), cancel (drop the edits),
// close (runs after the window is hidden; pages store accepted values here)
// and default (show the built-in defaults).
#include "app/vocabulary/vocabulary.h"

#include <QtWidgets/QWidget>

namespace dj {

class settings_panel : public QWidget {
    Q_OBJECT
public:
    settings_panel(SettingsCategory_enum category, QWidget* parent = nullptr);
    ~settings_panel() override;

    SettingsCategory_enum category() const { return m_category; }

public slots:
    virtual void open_settings();
    virtual void close_settings();
    virtual bool apply_settings();
    virtual void cancel_settings();
    virtual void default_settings();

private:
    const SettingsCategory_enum m_category;
};

} // namespace dj
