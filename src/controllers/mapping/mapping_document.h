#pragma once
// Opening a controller mapping file, which may come from anywhere (users, the
// web, other machines): regular files only, opened without blocking, at most
// kMaximumMappingFileBytes, and a streaming look at its shape (nesting depth,
// entities) before the tree is built.
#include "controllers/types/console_mapping.h"

#include <QtCore/QString>

class QDomDocument;
class QDomElement;

namespace dj {

// Real mapping files hold a few hundred controls, tens of kilobytes.
constexpr qint64 kMaximumMappingFileBytes = 4 * 1024 * 1024;
// The format nests four levels deep.
constexpr int kMaximumMappingDepth = 32;

struct MappingDocumentRead {
    enum Outcome {
        Parsed,     // the document holds the file
        NotOpened,  // missing, unreadable or not a regular file
        Refused,    // too large, badly shaped or not well-formed XML
    };
    Outcome outcome = NotOpened;
    QString error;  // why it was refused (the parser's message for bad XML)
    int line = 0;
    int column = 0;

    bool parsed() const { return outcome == Parsed; }
};

// Reads the mapping file at `path` into `document`. Nothing is logged.
MappingDocumentRead readMappingDocument(const QString& path, QDomDocument& document);

// Takes the root's "map-name", "description" and "version" into `header`,
// each only when it is not empty.
void readMappingHeaderTexts(const QDomElement& root, ConsoleMapping& header);

}  // namespace dj
