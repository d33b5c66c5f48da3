#pragma once
// The two roots of every file the program uses: the user folder "ORVANE 40"
// in the documents folder, which holds everything the program writes, and the
// application data folder, which holds what is installed with it (fonts,
// translations, factory mappings, sample sounds) and is read-only when
// installed. Every call recomputes its path; folders are created on first
// use and a failed creation shows up where the path is used.
#include <QtCore/QString>

namespace dj {

// documents folder + "/ORVANE 40", created when missing.
QString get_user_directory();
// user folder + "/Records/Samples", both created when missing.
QString get_loop_samples_directory();
// user folder + "/Party/Party.m3u"; the folder is created, the file is not.
QString get_party_playlist_path();
// The application data folder: beside the executable in a build tree, or
// <prefix>/share/orvane when installed (the executable in <prefix>/bin).
QString get_application_directory();
// True when the application data folder is the installed, read-only one.
bool is_application_directory_installed();

namespace detail {
// The application data folder for an executable in `executableDir`.
QString application_directory_for(const QString& executableDir);
bool is_installed_layout(const QString& executableDir);
} // namespace detail

} // namespace dj
