#pragma once

#include <QString>

namespace orvane::test {

// Points HOME, the XDG folders (including XDG_RUNTIME_DIR) and TMPDIR at a
// fresh temporary folder that belongs to this process, and selects the
// offscreen Qt platform; the session bus address leads nowhere. Call before
// any QCoreApplication exists. The folder
// is removed at process exit.
void isolateEnvironment();

// isolateEnvironment() for a tool that draws on the caller's display: the Qt
// platform the caller chose (none: Qt's default) is kept.
void isolateEnvironmentKeepingPlatform();

// The temporary folder chosen by isolateEnvironment() (empty before).
QString isolatedRoot();

// Makes the offscreen platform's one screen `width` x `height` pixels (at
// 96 dpi) through a configuration file in the isolated folder; nothing on
// another platform. Call after isolateEnvironment(), before any
// QGuiApplication exists.
void useOffscreenScreen(int width, int height);

} // namespace orvane::test
