#include "library/db/row_texts_block.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>

namespace dj::dbase {

namespace {

// The earlier text in the block that `text` ends after a '/' (a path and
// its file name), or -1.
qsizetype endedBy(std::span<QString* const> texts, const QVarLengthArray<qsizetype, 32>& places, qsizetype index)
{
    const QString& text = *texts[std::size_t(index)];
    for (qsizetype i = 0; i < index; ++i) {
        if (places[i] < 0)
            continue;
        const QString& earlier = *texts[std::size_t(i)];
        const qsizetype start = earlier.size() - text.size();
        if (start > 0 && earlier.at(start - 1) == QLatin1Char('/') && QStringView(earlier).sliced(start) == text)
            return i;
    }
    return -1;
}

// Whether the text goes into the block: not empty and no one else's.
bool packable(const QString& text)
{
    return !text.isEmpty() && text.isDetached();
}

}  // namespace

void packTexts(std::span<QString* const> texts)
{
    using Data = QTypedArrayData<char16_t>;
    const auto count = qsizetype(texts.size());
    // Per text: its place in the block, or -1 when it is left as it is.
    QVarLengthArray<qsizetype, 32> places(count);
    QVarLengthArray<qsizetype, 32> endedTexts(count);
    std::fill(places.begin(), places.end(), -1);
    std::fill(endedTexts.begin(), endedTexts.end(), -1);
    qsizetype total = 0;
    qsizetype parts = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (!packable(*texts[std::size_t(i)]))
            continue;
        ++parts;
        endedTexts[i] = endedBy(texts, places, i);
        if (endedTexts[i] < 0) {
            places[i] = total;
            total += texts[std::size_t(i)]->size() + 1;  // and its ending zero
        }
    }
    if (parts < 2)
        return;
    const auto [header, block] = Data::allocate(total);
    if (!header)
        return;
    for (qsizetype i = 0; i < count; ++i) {
        if (places[i] >= 0) {
            const QString& text = *texts[std::size_t(i)];
            char16_t* at = block + places[i];
            std::copy_n(text.utf16(), text.size(), at);
            at[text.size()] = u'\0';
        }
    }
    // Each string holds one reference of the block; allocate() gave the first.
    bool first = true;
    for (qsizetype i = 0; i < count; ++i) {
        QString& text = *texts[std::size_t(i)];
        if (places[i] < 0 && endedTexts[i] < 0)
            continue;
        const qsizetype owner = endedTexts[i] >= 0 ? endedTexts[i] : i;
        const qsizetype end = places[owner] + texts[std::size_t(owner)]->size();
        char16_t* start = block + end - text.size();
        if (!first)
            header->ref();
        first = false;
        text = QString(QString::DataPointer(header, start, text.size()));
    }
}

}  // namespace dj::dbase
