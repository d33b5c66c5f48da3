#pragma once
// The library browser of the main window, below the decks: the browser view
// on the application channel with an 8-point Arial font and black as its
// colour.
#include "ui/skin/elements/skin_browsers.h"

namespace dj::view {

class main_browser : public skin_browsers {
public:
    explicit main_browser(QWidget* parent);
};

}  // namespace dj::view
