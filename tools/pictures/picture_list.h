#pragma once
// The picture list that picture_maker reads: one picture a line, or one line
// with variables that expands into one picture per combination of values.
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace dj::pictures::maker {

struct ListedPicture {
    QString drawing;   // SVG file, relative to the drawing folder
    QString resource;  // resource path without ":/", every {name} replaced
    int width = 0;
    int height = 0;
    int line = 0;  // line of the list it comes from
    // The variables and this picture's value of each, for the drawing's text.
    QList<std::pair<QString, QString>> values;
};

// Reads and expands the list at `path`. On a fault returns false with
// `error` naming the list and its line.
bool readPictureList(const QString& path, QList<ListedPicture>& pictures, QString& error);

// Expands the lines of a list (its text) the same way; `name` names the list in errors.
bool expandPictureList(const QString& text, const QString& name, QList<ListedPicture>& pictures, QString& error);

// Replaces every {name} of `values` in `text`. Returns the first {name} left
// that has no value, or an empty string when none is left.
QString substituteVariables(QString& text, const QList<std::pair<QString, QString>>& values);

}  // namespace dj::pictures::maker
