/*
 * Builds the main window's browser from one fixed descriptor literal.
 */
#include "ui/skin/elements/main_browser.h"

namespace dj::view {

main_browser::main_browser(QWidget* parent)
    : skin_browsers(parent, QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000"))
{}

}  // namespace dj::view
