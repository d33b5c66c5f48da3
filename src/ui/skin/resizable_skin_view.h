#pragma once
// The live main window, "resizable_skin", titled "ORVANE 40". It is built
// hidden; whoever builds it places and shows it. While it lives it is the
// settings store's main window, on which the settings window sits. So far it
// is an empty black window; the skin's forms and panels fill it later.
#include "ui/elements/gui_view.h"

namespace dj::view {

class resizable_skin_view : public GUIView {
    Q_OBJECT
public:
    explicit resizable_skin_view(QWidget* parent);
    ~resizable_skin_view() override;
};

} // namespace dj::view
