// The style sheets of the browser's focus looks.
#include "ui/browser/browser_focus_looks.h"

namespace dj::view {

// Built by concatenation; K is inserted as it stands, so it must be a whole style-sheet colour or
// brush value.
QString focusTreeLook(const QString& k)
{
    // K appears four times: the tree's background, the branch area of leaf rows, and the closed
    // and open branch rows. The whole tree therefore shows one background, while the closed and
    // open rows also swap their arrow pictures.
    return QStringLiteral("QTreeView {border:0px solid transparent; background:") + k +
           QStringLiteral(
               " ;}QTreeView::item {height: 16; margin-top: 2px;margin-right: 0px}QTreeView::item:selected "
               "{background:qradialgradient(cx:0, cy:1, radius:0.5, stop:0 #396068, stop:0.5 #6A6A69, stop:1 "
               "#396068) ; border:1px solid transparent;}QTreeView::branch:!has-children {background :") +
           k +
           QStringLiteral(";}QTreeView::branch:has-children:!has-siblings:closed, "
                          "QTreeView::branch:closed:has-children:has-siblings {background: ") +
           k +
           QStringLiteral("; border-image: none;image: url(:/sampler/arrow_closed.png);}"
                          "QTreeView::branch:open:has-children:!has-siblings, "
                          "QTreeView::branch:open:has-children:has-siblings {background: ") +
           k +
           QStringLiteral(
               "; border-image: none;image: url(:/sampler/arrow_open.png);}QHeaderView::section "
               "{border-image:url(:/sampler/header_bgnd.png)repeat;padding-left:4px;}QHeaderView{border-image:"
               "url(:/sampler/header_bgnd.png);}");
}

QString focusTreeScrollBarLook(const QString& background)
{
    // Side margins are 0 here, where kHorizontalScrollBarLook in the browser uses 14px.
    // `background` follows "background:" directly, so a value with a leading space such as "
    // transparent" still reads correctly.
    return QStringLiteral("QScrollBar:horizontal { border-image: url(:/sampler/h_scroll_bgnd.png) ; height: 14px;  "
                          "margin: 0px 0px 0px 0px; background:") +
           background +
           QStringLiteral(" ; } QScrollBar::handle:horizontal {min-width:6px; max-width:6px;height: 14px;  "
                          "border-image:url(:/sampler/h_scroll_thumb.png)no-repeat; border-left: 1px "
                          "transparent;border-right: 1px transparent; margin: 1px 0px 1px 0px; }  "
                          "QScrollBar::add-line:horizontal {  border: 0px solid transparent; background: transparent;  "
                          "width: 10px; subcontrol-position: right; subcontrol-origin: margin;} "
                          "QScrollBar::sub-line:horizontal {  border: 0px solid transparent; background: transparent;  "
                          "width: 10px; subcontrol-position: left;  subcontrol-origin: margin;} "
                          "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {    background: none;} ");
}

QString focusSliderLook(const QString& k, int width, int handle)
{
    // width / 2 is integer division: width 14 gives "margin: 0 -7px", and width 15 gives the same.
    // The handle is as wide as the slider and `handle` pixels high, and the groove stays 2px wide
    // whatever the width.
    return QStringLiteral("QSlider:vertical { background: ") + k + QStringLiteral(";width:") + QString::number(width) +
           QStringLiteral("px;}QSlider::handle:vertical {  background: #82E8FF; border: 0px solid #5c5c5c; width:") +
           QString::number(width) + QStringLiteral("px;height:") + QString::number(handle) +
           QStringLiteral("px;  margin: 0 -") + QString::number(width / 2) +
           QStringLiteral("px;}QSlider::groove:vertical {background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, "
                          "fx:0.5, fy:0.5,stop:0 #8B8B87, stop:1 #4F5348 );width:2px ;}");
}

}  // namespace dj::view
