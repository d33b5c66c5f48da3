#pragma once
// The gallery's "browser" scene: the whole browser frame in a 1280 x 300
// window named "resizable_skin", over the generated library, with every
// tree root switched on and All Songs in the table.
#include <QtGui/QPixmap>

namespace orvane::gallery {

QPixmap browserFrameScene();

}  // namespace orvane::gallery
