#pragma once
// Reading a skin file from outside the program without trusting it: only a
// regular file (never a pipe or a device), at most kMaximumSkinFileBytes,
// elements nested at most kMaximumSkinDepth deep, at most
// kMaximumSkinElements elements, a document type without entities, no
// attribute or text above kMaximumSkinValueBytes, and then the DOM parse. Each refusal says why and, where the text shows it, at which
// line and column.
#include <QtCore/QString>
#include <QtXml/QDomDocument>

namespace dj::model {

inline constexpr qint64 kMaximumSkinFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaximumSkinDepth = 64;
// A complete skin holds some hundreds of elements (a flat skin of another
// program some thousands); a file with more than this is refused before any
// tree is built.
inline constexpr int kMaximumSkinElements = 120000;
inline constexpr qsizetype kMaximumSkinValueBytes = 64 * 1024;

struct SkinFileFault {
    QString text;
    int line = 0;
    int column = 0;
};

// Parses the file at `path` into `document`; false with `fault` filled when
// the file is refused or not well-formed (then `document` is left alone).
bool readSkinFile(const QString& path, QDomDocument& document, SkinFileFault& fault);

}  // namespace dj::model
