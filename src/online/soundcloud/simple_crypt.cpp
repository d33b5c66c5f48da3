/*
 * Scrambles byte strings with a 64-bit key split into eight bytes. Encryption may compress, then
 * puts an integrity field and one random byte in front. It XOR-chains that block and adds an
 * unscrambled version and flags byte. Decryption runs the chain backwards, drops the random byte,
 * checks and strips the integrity field, and expands a compressed payload within kMaxUncompressed.
 * lastError records the outcome of each call.
 */
#include "online/soundcloud/simple_crypt.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>

#include <zlib.h>

namespace {

// Field sizes: qChecksum's 16-bit CRC, a SHA-1 digest, and qCompress's big-endian length prefix.
constexpr qsizetype kChecksumSize = 2;
constexpr qsizetype kHashSize = 20;
constexpr qsizetype kLengthPrefix = 4;

}  // namespace

SimpleCrypt::SimpleCrypt(unsigned long long key)
{
    setKey(key);
}

void SimpleCrypt::setKey(unsigned long long key)
{
    m_key = key;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    m_keyParts.clear();
    // Least significant byte first: m_keyParts[0] is bits 0 to 7. There are always eight parts
    // afterwards, so setKey(0) also counts as a key.
    for (int i = 0; i < 8; ++i)
        m_keyParts.push_back(std::uint8_t((m_key >> (8 * i)) & 0xffu));
}

QByteArray SimpleCrypt::encryptToByteArray(const QString& plaintext)
{
    return encryptToByteArray(plaintext.toUtf8());
}

QByteArray SimpleCrypt::encryptToByteArray(QByteArray plaintext)
{
    if (m_keyParts.empty()) {
        qWarning() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return {};
    }
    QByteArray payload = plaintext;
    char flags = CryptoFlagNone;
    // Auto keeps compression only when it shrinks the payload; a short token usually grows under
    // qCompress's prefix and zlib header, so it stays plain.
    if (m_compressionMode == CompressionAlways) {
        payload = qCompress(payload, 9);
        flags |= CryptoFlagCompression;
    } else if (m_compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(payload, 9);
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= CryptoFlagCompression;
        }
    }
    QByteArray integrity;
    if (m_protectionMode == ProtectionChecksum) {
        flags |= CryptoFlagChecksum;
        QDataStream stream(&integrity, QIODevice::WriteOnly);
        // QDataStream writes big-endian by default, which checkIntegrity reads back with
        // qFromBigEndian.
        stream << qint16(qChecksum(payload));
    } else if (m_protectionMode == ProtectionHash) {
        flags |= CryptoFlagHash;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }
    QByteArray block;
    block.reserve(1 + integrity.size() + payload.size());
    // The random first byte feeds the chain, so the same text scrambles differently each time;
    // decryption drops it.
    block.append(char(QRandomGenerator::global()->generate() & 0xffu));
    block.append(integrity);
    block.append(payload);

    char carry = 0;
    for (qsizetype p = 0; p < block.size(); ++p) {
        // Each output byte is the input byte XOR the key byte p mod 8 XOR the previous output byte
        // (0 before the first). With input 0x41, key byte 0x10 and carry 0 the output is 0x51, and
        // 0x51 becomes the next carry.
        block[p] = char(block[p] ^ char(m_keyParts[std::size_t(p % 8)]) ^ carry);
        carry = block[p];
    }
    QByteArray result;
    result.reserve(2 + block.size());
    // Version and flags stay outside the chain so decryption can read them first.
    result.append(kVersion);
    result.append(flags);
    result.append(block);
    m_lastError = ErrorNoError;
    return result;
}

QString SimpleCrypt::encryptToString(const QString& plaintext)
{
    return encryptToString(plaintext.toUtf8());
}

QString SimpleCrypt::encryptToString(const QByteArray& plaintext)
{
    return QString::fromLatin1(encryptToByteArray(plaintext).toBase64());
}

QByteArray SimpleCrypt::decryptToByteArray(const QString& cyphertext)
{
    return decryptToByteArray(QByteArray::fromBase64(cyphertext.toLatin1()));
}

QByteArray SimpleCrypt::decryptToByteArray(QByteArray cypher)
{
    if (m_keyParts.empty()) {
        qWarning() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return {};
    }
    if (cypher.isEmpty() || cypher.at(0) != kVersion) {
        m_lastError = ErrorUnknownVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return {};
    }
    // A cypher of only the version byte gives flags 0 and no data, and so an empty result without
    // error.
    const char flags = cypher.size() > 1 ? cypher.at(1) : char(0);
    QByteArray data = cypher.size() > 2 ? cypher.mid(2) : QByteArray();
    char carry = 0;
    for (qsizetype p = 0; p < data.size(); ++p) {
        const char scrambled = data[p];
        data[p] = char(scrambled ^ carry ^ char(m_keyParts[std::size_t(p % 8)]));
        // The carry is the scrambled byte, matching encryption, where the carry was the output.
        carry = scrambled;
    }
    // Drops the random byte that led the block.
    data = data.mid(1);
    if (!checkIntegrity(flags, data)) {
        m_lastError = ErrorIntegrityFailed;
        return {};
    }
    // Expansion follows the check because the integrity field covers the compressed payload.
    if (flags & CryptoFlagCompression)
        data = boundedUncompress(data);
    m_lastError = ErrorNoError;
    return data;
}

bool SimpleCrypt::checkIntegrity(char flags, QByteArray& data)
{
    if (flags & CryptoFlagChecksum) {
        if (data.size() < kChecksumSize)
            return false;
        // The CRC is compared only after the field is cut off, against the bytes that follow it.
        const quint16 stored = qFromBigEndian<quint16>(data.constData());
        data = data.mid(kChecksumSize);
        return qChecksum(data) == stored;
    }
    if (flags & CryptoFlagHash) {
        if (data.size() < kHashSize)
            return false;
        const QByteArray stored = data.left(kHashSize);
        data = data.mid(kHashSize);
        return QCryptographicHash::hash(data, QCryptographicHash::Sha1) == stored;
    }
    // With no integrity flag, any data passes.
    return true;
}

QByteArray SimpleCrypt::boundedUncompress(const QByteArray& payload)
{
    if (payload.size() < kLengthPrefix)
        return {};
    // The announced size is qCompress's length prefix; more than 1 MiB is refused before any
    // buffer is made.
    const quint32 announced = qFromBigEndian<quint32>(payload.constData());
    if (announced > quint32(kMaxUncompressed))
        return {};
    // One buffer of the announced size: a stream that would go on past it is
    // refused instead of growing the buffer.
    QByteArray out(qsizetype(announced), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.constData() + kLengthPrefix));
    stream.avail_in = uInt(payload.size() - kLengthPrefix);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // One Z_FINISH call into the fixed buffer. Any status but Z_STREAM_END gives an empty result:
    // corrupt data, or output longer than announced.
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    // Shortened to what zlib produced, should the stream end before the announced size.
    out.truncate(qsizetype(stream.total_out));
    return out;
}

QString SimpleCrypt::decryptToString(const QString& cyphertext)
{
    return QString::fromUtf8(decryptToByteArray(cyphertext));
}

QString SimpleCrypt::decryptToString(const QByteArray& cypher)
{
    return QString::fromUtf8(decryptToByteArray(cypher));
}
