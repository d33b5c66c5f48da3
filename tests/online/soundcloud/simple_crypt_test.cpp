// The credential scrambler: the byte form and its flags, the key's bytes in
// the chain, round trips over every mode, wrong keys, and hostile values
// (short, wrong version, a payload that announces 4 GiB or expands past what
// it announces).
#include "online/soundcloud/simple_crypt.h"
#include "support/debug_lines.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Set when building with the address sanitizer, detected through GCC's macro or Clang's feature
// check. It turns on the allocation-size watch used by the four-GiB test.
#define ORVANE_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_MALLOC_HOOKS 1
#endif
#endif
#ifdef ORVANE_MALLOC_HOOKS
// The address sanitizer's runtime calls these on every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Key for most tests; the wrong-key tests derive their keys from it.
constexpr unsigned long long kKey = 0x0123456789abcdefULL;

// Each integer is truncated to a char, so bytes({3, 0}) is the two bytes 0x03 0x00.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The chain under the all-zero key: each byte XOR the scrambled byte before.
QByteArray chainUnderZeroKey(const QByteArray& block)
{
    QByteArray out = block;
    // The carry is the output byte, not the input, so {1, 2} becomes {1, 3} and {1, 2, 4} becomes
    // {1, 3, 7}.
    char carry = 0;
    for (qsizetype p = 0; p < out.size(); ++p) {
        out[p] = char(out[p] ^ carry);
        carry = out[p];
    }
    return out;
}

// A compressed value under the all-zero key (no integrity field) whose
// payload announces `announced` bytes ahead of the zlib stream of `content`.
QByteArray compressedValue(const QByteArray& content, quint32 announced)
{
    // qCompress() puts a four-byte big-endian length before the zlib stream. Overwriting it lets
    // the payload announce any length while the stream stays intact.
    QByteArray payload = qCompress(content, 9);
    qToBigEndian(announced, payload.data());
    // Version byte 3 and the compression flag come first. The chained block then holds a leading
    // zero, the byte the reader drops, followed by the payload.
    return bytes({3, SimpleCrypt::CryptoFlagCompression}) + chainUnderZeroKey(QByteArray(1, '\0') + payload);
}

struct ReadCase {
    const char* name;
    QByteArray input;
    int status;
};

// Every case must give an empty result; only the status tells them apart. "Version alone" and all
// four compression cases read as no error with nothing out. "Nothing" and a first byte of 2 count
// as not a scrambled value. The checksum and hash cases without enough bytes count as integrity
// failures.
TEST(SimpleCryptBytes, HostileAndShortValuesGiveTheirStatusAndNoResult)
{
    const std::vector<ReadCase> cases = {
        {"version and no flags", bytes({3, 0}), SimpleCrypt::ErrorNoError},
        {"version alone", bytes({3}), SimpleCrypt::ErrorNoError},
        {"checksum flag, no block", bytes({3, 2}), SimpleCrypt::ErrorIntegrityFailed},
        {"checksum flag, one byte after the random one", bytes({3, 2, 9, 9}), SimpleCrypt::ErrorIntegrityFailed},
        {"hash flag, short digest", bytes({3, 4, 1, 2, 3, 4, 5}), SimpleCrypt::ErrorIntegrityFailed},
        {"first byte 2", bytes({2, 2, 0, 0, 0}), SimpleCrypt::ErrorUnknownVersion},
        {"nothing", QByteArray(), SimpleCrypt::ErrorUnknownVersion},
        {"announces 4 GiB", compressedValue(QByteArray(100, 'A'), 0xffffffffu), SimpleCrypt::ErrorNoError},
        {"expands past what it announces", compressedValue(QByteArray(2 * 1024 * 1024, '\0'), 16),
         SimpleCrypt::ErrorNoError},
        {"announces more than the bound", compressedValue(QByteArray(10, 'A'), 1024 * 1024 + 1),
         SimpleCrypt::ErrorNoError},
        {"compressed flag on no zlib stream",
         bytes({3, 1}) + chainUnderZeroKey(bytes({0, 0, 0, 0, 5, 'x', 'y'})), SimpleCrypt::ErrorNoError},
    };
    for (const ReadCase& c : cases) {
        // The reader uses the same key that compressedValue() and chainUnderZeroKey() build their
        // values for.
        SimpleCrypt crypt(0);
        const QByteArray result = crypt.decryptToByteArray(c.input);
        EXPECT_TRUE(result.isEmpty()) << c.name;
        EXPECT_EQ(crypt.lastError(), c.status) << c.name;
    }
}

TEST(SimpleCryptBytes, WrongVersionAndMissingKeyAreWarned)
{
    orvane::test::DebugLines lines;
    SimpleCrypt crypt(kKey);
    EXPECT_TRUE(crypt.decryptToString(QStringLiteral("AgIAAAA=")).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("Invalid version or not a cyphertext.")));

    // A reader without a key refuses both directions with ErrorNoKeySet. This holds even with
    // integrity protection off and a value that would otherwise read as empty.
    SimpleCrypt keyless;
    EXPECT_TRUE(keyless.encryptToString(QStringLiteral("token")).isEmpty());
    EXPECT_EQ(keyless.lastError(), SimpleCrypt::ErrorNoKeySet);
    EXPECT_TRUE(keyless.encryptToByteArray(QByteArray("token")).isEmpty());
    EXPECT_EQ(keyless.lastError(), SimpleCrypt::ErrorNoKeySet);
    keyless.setIntegrityProtectionMode(SimpleCrypt::ProtectionNone);
    EXPECT_TRUE(keyless.decryptToByteArray(bytes({3, 0})).isEmpty());
    EXPECT_EQ(keyless.lastError(), SimpleCrypt::ErrorNoKeySet);
    EXPECT_TRUE(keyless.decryptToString(QStringLiteral("AwA=")).isEmpty());
    EXPECT_EQ(keyless.lastError(), SimpleCrypt::ErrorNoKeySet);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("No key set.")));
}

// An empty input gives 5 bytes, which are 8 base64 characters. A 40-character token gives 45, so
// the overhead is five bytes and short text stays uncompressed. The 500 repetitive bytes set the
// compression flag and shrink below 100. With ProtectionHash and CompressionAlways, the flags
// become compression plus hash.
TEST(SimpleCryptBytes, ByteFormHasItsFlagsAndLength)
{
    SimpleCrypt crypt(kKey);
    const QByteArray empty = crypt.encryptToByteArray(QByteArray());
    EXPECT_EQ(empty.size(), 5);
    EXPECT_EQ(empty.at(0), 3);
    EXPECT_EQ(empty.at(1), SimpleCrypt::CryptoFlagChecksum);
    const QString emptyText = crypt.encryptToString(QString());
    EXPECT_EQ(emptyText.size(), 8);
    EXPECT_TRUE(crypt.decryptToString(emptyText).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorNoError);

    const QString token = QStringLiteral("k3Xq9Zr1Lm0Pw7Ts4Vb8Nc2Yd6Hf5Gj1Ua9Ei3Oo");
    ASSERT_EQ(token.size(), 40);
    const QByteArray scrambled = crypt.encryptToByteArray(token);
    EXPECT_EQ(scrambled.at(1), SimpleCrypt::CryptoFlagChecksum);
    EXPECT_EQ(scrambled.size(), 5 + 40);

    const QByteArray repetitive = crypt.encryptToByteArray(QByteArray(300, 'a') + QByteArray(200, 'b'));
    EXPECT_EQ(repetitive.at(1), SimpleCrypt::CryptoFlagCompression | SimpleCrypt::CryptoFlagChecksum);
    EXPECT_LT(repetitive.size(), 100);

    crypt.setIntegrityProtectionMode(SimpleCrypt::ProtectionHash);
    crypt.setCompressionMode(SimpleCrypt::CompressionAlways);
    const QByteArray hashed = crypt.encryptToByteArray(token);
    EXPECT_EQ(hashed.at(1), SimpleCrypt::CryptoFlagCompression | SimpleCrypt::CryptoFlagHash);
}

// Reading with a key that differs in one byte changes exactly the positions
// that byte scrambles (counted from the random byte, which is dropped).
TEST(SimpleCryptBytes, EachKeyByteScramblesEveryEighthPosition)
{
    struct KeyByteCase {
        int keyByte;
        std::vector<int> positions;
    };
    const QByteArray plain(24, 'x');
    // A key byte k changes the positions p with p mod 8 equal to k. Key byte 0 hits 8, 16 and 24,
    // and key byte 7 hits 7, 15 and 23, counting from the dropped byte at position 0.
    for (const KeyByteCase& c : {KeyByteCase{0, {8, 16, 24}}, KeyByteCase{7, {7, 15, 23}}}) {
        SimpleCrypt writer(kKey);
        // Without integrity or compression, a wrong key still reads back all 24 bytes, so
        // positions can be compared one by one.
        writer.setIntegrityProtectionMode(SimpleCrypt::ProtectionNone);
        writer.setCompressionMode(SimpleCrypt::CompressionNever);
        const QByteArray scrambled = writer.encryptToByteArray(plain);
        // Shifting 0xff by eight bits per key byte flips every bit of exactly that one key byte.
        SimpleCrypt reader(kKey ^ (0xffULL << (8 * c.keyByte)));
        const QByteArray read = reader.decryptToByteArray(scrambled);
        ASSERT_EQ(read.size(), plain.size());
        for (int p = 1; p <= plain.size(); ++p) {
            const bool flipped = std::find(c.positions.begin(), c.positions.end(), p) != c.positions.end();
            EXPECT_EQ(read.at(p - 1) != plain.at(p - 1), flipped) << "key byte " << c.keyByte << " position " << p;
        }
    }
}

TEST(SimpleCryptBytes, ChecksumIsTheIso3309Crc)
{
    // 0x906E is the standard check value of this CRC over the digits "123456789".
    EXPECT_EQ(qChecksum(QByteArrayView("123456789")), 0x906E);
}

TEST(SimpleCryptRoundTrip, EveryModeReadsBackUnderTheSameKeyWhateverTheReadersModes)
{
    // The texts cover empty, one character, non-ASCII and 500 repeats. The modes include 7, a
    // value outside the named ones. The reader's own modes are set differently from the writer's
    // to show that reading follows the flags in the value.
    const QList<QString> texts = {QString(), QStringLiteral("t"), QStringLiteral("1-23456-abcdefghijklmnop"),
                                  QStringLiteral("Grüße, 東京 🎧"), QString(500, QLatin1Char('z'))};
    for (const QString& text : texts) {
        for (int compression : {0, 1, 2, 7}) {
            for (int integrity : {0, 1, 2}) {
                SimpleCrypt writer(kKey);
                writer.setCompressionMode(compression);
                writer.setIntegrityProtectionMode(integrity);
                const QString scrambled = writer.encryptToString(text);
                SimpleCrypt reader(kKey);
                reader.setCompressionMode(2);
                reader.setIntegrityProtectionMode(0);
                EXPECT_EQ(reader.decryptToString(scrambled), text) << compression << "/" << integrity;
                EXPECT_EQ(reader.lastError(), SimpleCrypt::ErrorNoError);
            }
        }
    }
    // At least one of up to 20 further encryptions of the same text must differ, because each
    // value carries a changing byte.
    SimpleCrypt crypt(kKey);
    const QString once = crypt.encryptToString(QStringLiteral("same"));
    bool differed = false;
    for (int i = 0; i < 20 && !differed; ++i)
        differed = crypt.encryptToString(QStringLiteral("same")) != once;
    EXPECT_TRUE(differed);
}

// With the checksum, a wrong key passes only by a 1 in 65,536 chance.
TEST(SimpleCryptRoundTrip, WrongKeysGiveIntegrityFailure)
{
    SimpleCrypt writer(kKey);
    const QString scrambled = writer.encryptToString(QStringLiteral("k3Xq9Zr1Lm0Pw7Ts4Vb8Nc2Yd6Hf5Gj1Ua9Ei3Oo"));
    int lucky = 0;
    // The 100 keys come from XOR-ing kKey with multiples of a fixed constant; none equals kKey. A
    // single lucky pass is tolerated.
    for (unsigned long long i = 1; i <= 100; ++i) {
        SimpleCrypt reader(kKey ^ (i * 0x9e3779b97f4a7c15ULL));
        const QString read = reader.decryptToString(scrambled);
        if (reader.lastError() == SimpleCrypt::ErrorIntegrityFailed) {
            EXPECT_TRUE(read.isEmpty());
        } else {
            ++lucky;
        }
    }
    EXPECT_LE(lucky, 1);
}

#ifdef ORVANE_MALLOC_HOOKS
// The flag limits measurement to the decrypt calls. Both variables are atomic because the hook
// runs on whichever thread allocates.
std::atomic<bool> g_watchSizes{false};
std::atomic<std::size_t> g_largest{0};

void noteAllocation(const volatile void*, std::size_t size)
{
    if (!g_watchSizes.load())
        return;
    std::size_t seen = g_largest.load();
    // Compare-and-swap loop: on failure `seen` is reloaded, and the loop stops once g_largest is
    // at least `size`.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

// Installing the hooks takes both a malloc and a free hook, so an empty release hook is supplied.
void noteRelease(const volatile void*) {}
#endif

TEST(SimpleCryptBytes, FourGibAnnouncementIsRefusedWithoutTheAllocation)
{
    const QByteArray value = compressedValue(QByteArray(100, 'A'), 0xffffffffu);
    SimpleCrypt crypt(0);
#ifdef ORVANE_MALLOC_HOOKS
    // Static, so the hooks are installed once per process even when the test repeats. A result of
    // 0 means the runtime did not accept them.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease);
    ASSERT_NE(installed, 0);
    g_largest = 0;
    g_watchSizes = true;
#endif
    const QByteArray result = crypt.decryptToByteArray(value);
#ifdef ORVANE_MALLOC_HOOKS
    g_watchSizes = false;
    // No single allocation reached 1 MiB while the value announcing 4 GiB was read. The reader
    // therefore refused before allocating the announced size.
    EXPECT_LT(g_largest.load(), std::size_t(1024 * 1024));
#endif
    EXPECT_TRUE(result.isEmpty());
    // Right at the bound it is read (and the watch sees that allocation).
    const QByteArray bounded = QByteArray(SimpleCrypt::kMaxUncompressed, 'b');
    const QByteArray value2 = compressedValue(bounded, quint32(bounded.size()));
#ifdef ORVANE_MALLOC_HOOKS
    g_watchSizes = true;
#endif
    EXPECT_EQ(crypt.decryptToByteArray(value2), bounded);
#ifdef ORVANE_MALLOC_HOOKS
    g_watchSizes = false;
    EXPECT_GE(g_largest.load(), std::size_t(SimpleCrypt::kMaxUncompressed));
#endif
}

}  // namespace
