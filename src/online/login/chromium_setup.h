#pragma once
// What Chromium (Qt WebEngine) needs before the QApplication exists: OpenGL
// contexts shared between windows, and command-line switches that keep it
// from making connections of its own (background requests, component
// updates, pings, DNS prefetching). The only pages it loads are the ones the
// login window asks for. The sandbox stays as Chromium has it.
namespace dj::online {

// Call before the QApplication is created.
void prepareChromium();

// Call before the QApplication is created, instead of setting shared OpenGL
// contexts alone: installs the context that windows and Chromium share
// without making it, so that neither Qt nor Qt WebEngine makes one while the
// application starts (making it loads the OpenGL driver, which starts its
// own threads and takes memory a program that never logs in does not need).
// makeSharedOpenGLContext() makes it when it is first needed.
void deferSharedOpenGLContext();

// In the GUI thread, before the first Chromium view or profile: makes the
// shared context deferSharedOpenGLContext() installed (once; nothing when
// none was deferred, or when it is made already).
void makeSharedOpenGLContext();

}  // namespace dj::online
