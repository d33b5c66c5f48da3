#include "library/models/tags/tag_file_copy.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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

} // namespace dj::audio::tags
