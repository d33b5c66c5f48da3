#include "ui/skin/resizable_skin_view.h"

namespace dj::view {

resizable_skin_view::resizable_skin_view(QWidget* parent) : GUIView(parent)
{
    setObjectName(QStringLiteral("resizable_skin"));
    // A system frame until the skin draws its own title row and window buttons.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QMainWindow#resizable_skin{background:#000000;}"));
}

resizable_skin_view::~resizable_skin_view() = default;

}  // namespace dj::view
