#include "library/models/tags/tag_file_copy.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

namespace dj::audio::tags {

bool TagFileCopy::load(const QString& path)
{
    m_stream.reset();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isWritable() || info.size() > kMaxBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size > kMaxBytes)
        return false;
    // Read straight into the stream's own buffer: one copy of the file in memory.
    auto stream = std::make_unique<TagLib::ByteVectorStream>(
        TagLib::ByteVector(static_cast<unsigned int>(size), '\0'));
    if (size > 0 && file.read(stream->data()->data(), size) != size)
        return false;
    m_path = path;
    m_stream = std::move(stream);
    return true;
}

bool TagFileCopy::commit()
{
    if (!m_stream)
        return false;
    const TagLib::ByteVector* data = m_stream->data();
    removeStaleTemporaries(m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = qint64(data->size());
    // The flush comes before the commit: a buffered write that fails there
    // (a full disk) would otherwise be committed as a cut file.
    if (file.write(data->data(), size) != size || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int TagFileCopy::removeStaleTemporaries(const QString& path)
{
    // The temporary lies beside the file a symbolic link leads to.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfo song(target.isEmpty() ? path : target);
    const QRegularExpression pattern(QStringLiteral("^%1\\.(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6}$")
                                         .arg(QRegularExpression::escape(song.fileName())));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporarySeconds);
    int removed = 0;
    // Names only (no file is examined but those of the form): a music
    // folder may hold thousands of files.
    QDirIterator names(song.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (names.hasNext()) {
        names.next();
        if (!pattern.match(names.fileName()).hasMatch())
            continue;
        const QFileInfo candidate = names.fileInfo();
        if (candidate.isSymLink() || !candidate.isFile() || candidate.lastModified().toUTC() >= staleBefore)
            continue;
        removed += QFile::remove(candidate.absoluteFilePath()) ? 1 : 0;
    }
    return removed;
}

} // namespace dj::audio::tags
