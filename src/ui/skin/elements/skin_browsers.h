#pragma once
// The family base of the built-in skin's library browser element: it builds
// the browser view with the parent and descriptor unchanged and adds
// nothing. Its one leaf is main_browser.
#include "ui/browser/browser_view.h"

namespace dj::view {

class skin_browsers : public browser_view {
public:
    skin_browsers(QWidget* parent, const QString& descriptor);
    ~skin_browsers() override;
};

}  // namespace dj::view
