#pragma once
// What Chromium (Qt WebEngine) needs before the QApplication exists: OpenGL
// contexts shared between windows, and command-line switches that keep it
// from making connections of its own (background requests, component
// updates, pings, DNS prefetching). The only pages it loads are the ones the
// login window asks for. The sandbox stays as Chromium has it.
namespace dj::online {

// Call before the QApplication is created.
void prepareChromium();

}  // namespace dj::online
