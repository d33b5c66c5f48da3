#pragma once
// Base of the skin panel widgets that panel expressions show and hide.
#include <QtWidgets/QWidget>

namespace dj {

class Virtual_panel : public QWidget {
    Q_OBJECT
public:
    explicit Virtual_panel(QWidget* parent = nullptr);
    ~Virtual_panel() override;

    // The panel's name in panel expressions and in the list of visible panels.
    virtual QString get_id() = 0;
    // The panel's group; -1 when it belongs to none.
    virtual int get_group_id() = 0;
};

} // namespace dj
