#pragma once
// The two questions of the library check panel: the folder in which to look
// for moved files and the library file to import. The panel asks through
// this provider; tests give the panel one that answers without a window.
#include <QtCore/QString>

class QWidget;

namespace dj::view {

class CheckLibDialogs {
public:
    virtual ~CheckLibDialogs() = default;
    // A folder chosen by the user (folders only), or "" when cancelled.
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& startFolder);
    // A file chosen by the user, or "" when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& startFolder,
                                 const QString& filter);
};

}  // namespace dj::view
