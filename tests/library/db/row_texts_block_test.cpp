// The texts of a row kept in one block: each stays an ordinary string (equal,
// ended by a zero, changed or freed on its own without touching the others),
// and a text shared with another string is left as it is.
#include "library/db/row_texts_block.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace row_texts_block_test {

using dj::dbase::packTexts;

struct Case {
    const char* name;
    QStringList texts;
};

// The text up to its first zero, as C interfaces read it.
QString zeroEnded(const QString& text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.utf16()));
}

// Packs copies of the case's texts (each detached, as the load's own texts
// are) and returns them.
std::vector<QString> packed(const QStringList& texts)
{
    std::vector<QString> copies;
    for (const QString& text : texts)
        copies.push_back(text.isNull() ? QString() : QString(text.constData(), text.size()));
    std::vector<QString*> pointers;
    for (QString& copy : copies)
        pointers.push_back(&copy);
    packTexts(pointers);
    return copies;
}

const Case kCases[] = {
    {"path, its file name, title, size",
     {QStringLiteral("/home/dj/Music/Röyksopp/01 Eple.mp3"), QStringLiteral("01 Eple.mp3"), QStringLiteral("Eple"),
      QStringLiteral("4800000")}},
    {"file name first, path after", {QStringLiteral("b.mp3"), QStringLiteral("/a/b.mp3")}},
    {"a name that ends the path without a slash before it", {QStringLiteral("/a/xb.mp3"), QStringLiteral("b.mp3")}},
    {"the whole path twice", {QStringLiteral("/a/b.mp3"), QStringLiteral("/a/b.mp3")}},
    {"empty and null among them", {QString(), QStringLiteral("/a/b.mp3"), QStringLiteral(""), QStringLiteral("b.mp3")}},
    {"one text", {QStringLiteral("/坂本龍一/Merry.flac")}},
    {"beyond the basic plane", {QStringLiteral("/\U0001F3B5/x.mp3"), QStringLiteral("x.mp3"), QStringLiteral("\U0001F3B5")}},
};

TEST(RowTextsBlock, EveryTextStaysAWholeStringOfItsOwn)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> texts = packed(c.texts);
        ASSERT_EQ(texts.size(), std::size_t(c.texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QString& expected = c.texts.at(qsizetype(i));
            EXPECT_EQ(texts[i], expected);
            EXPECT_EQ(texts[i].isNull(), expected.isNull());
            // Ended by a zero, as C interfaces read it.
            EXPECT_EQ(zeroEnded(texts[i]), expected);
        }
        // A change to one text, in every way a string changes, leaves the
        // others; each freed in turn (the address checker sees the block).
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::vector<QString> changed = packed(c.texts);
            changed[i].append(QStringLiteral("++"));
            changed[i].prepend(QLatin1Char('<'));
            changed[i].replace(QLatin1Char('/'), QLatin1Char('|'));
            if (!changed[i].isEmpty())
                changed[i].data()[0] = QLatin1Char('!');
            for (std::size_t j = 0; j < changed.size(); ++j) {
                if (j != i) {
                    EXPECT_EQ(changed[j], c.texts.at(qsizetype(j))) << "after a change of text " << i;
                }
            }
            changed.erase(changed.begin() + std::ptrdiff_t(i));
        }
    }
}

// The last string of a block may grow in place and shrink: the block's other
// parts are no one's any more.
TEST(RowTextsBlock, TheLastStringOfABlockChangesInPlaceSafely)
{
    std::vector<QString> texts = packed({QStringLiteral("/a/b.mp3"), QStringLiteral("b.mp3"), QStringLiteral("Title")});
    QString name = texts[1];
    texts.clear();
    name.append(QStringLiteral(".part"));
    name.remove(0, 2);
    name.squeeze();
    EXPECT_EQ(name, QStringLiteral("mp3.part"));
    EXPECT_EQ(zeroEnded(name), QStringLiteral("mp3.part"));
}

TEST(RowTextsBlock, ATextSharedWithAnotherStringIsLeft)
{
    const QString pooled = QString::fromLatin1("House");
    QString shared = pooled;  // a pooled genre: also the end of the path
    QString path = QString::fromLatin1("/a/House");
    QString title = QString::fromLatin1("Title");
    QString* texts[] = {&path, &shared, &title};
    packTexts(texts);
    EXPECT_TRUE(shared.isSharedWith(pooled));
    EXPECT_EQ(path, QStringLiteral("/a/House"));
    EXPECT_EQ(title, QStringLiteral("Title"));
    EXPECT_EQ(zeroEnded(path), QStringLiteral("/a/House"));
}

}  // namespace row_texts_block_test
