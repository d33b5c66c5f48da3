#pragma once
// A keyed XOR chain over short texts and byte strings, with optional zlib
// compression and an optional integrity field (a 16-bit CRC or a SHA-1
// digest). The scrambled form is: version byte 3, a flags byte, then the
// chained block of one random byte, the integrity field and the payload. The
// text form is the base64 of that. It keeps values out of plain sight in the
// settings file; it is no protection against anyone who has the program.
//
// A compressed payload that announces more than kMaxUncompressed bytes is not
// expanded: it reads as an empty result, as a payload that fails to
// decompress does.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

class SimpleCrypt {
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error { ErrorNoError = 0, ErrorNoKeySet = 1, ErrorUnknownVersion = 2, ErrorIntegrityFailed = 3 };
    enum CryptoFlag { CryptoFlagNone = 0, CryptoFlagCompression = 0x01, CryptoFlagChecksum = 0x02, CryptoFlagHash = 0x04 };

    static constexpr char kVersion = 3;
    static constexpr qsizetype kMaxUncompressed = 1024 * 1024;

    // Without a key: every operation fails with ErrorNoKeySet.
    SimpleCrypt() = default;
    explicit SimpleCrypt(unsigned long long key);

    void setKey(unsigned long long key);
    bool hasKey() const { return !m_keyParts.empty(); }
    // Any value other than 0 and 1 means never compress.
    void setCompressionMode(int mode) { m_compressionMode = mode; }
    int compressionMode() const { return m_compressionMode; }
    void setIntegrityProtectionMode(int mode) { m_protectionMode = mode; }
    int integrityProtectionMode() const { return m_protectionMode; }
    // The result of the last encryption or decryption (Error).
    int lastError() const { return m_lastError; }

    QByteArray encryptToByteArray(const QString& plaintext);
    QByteArray encryptToByteArray(QByteArray plaintext);
    QString encryptToString(const QString& plaintext);
    QString encryptToString(const QByteArray& plaintext);

    // The text forms take base64; the byte forms the scrambled bytes.
    QByteArray decryptToByteArray(const QString& cyphertext);
    QByteArray decryptToByteArray(QByteArray cypher);
    QString decryptToString(const QString& cyphertext);
    QString decryptToString(const QByteArray& cypher);

private:
    void splitKey();
    // Refills the payload with its expanded form; empty when it announces
    // more than kMaxUncompressed bytes or does not decompress.
    static QByteArray boundedUncompress(const QByteArray& payload);
    // Checks and drops the integrity field in front of `data`; false on a
    // short or wrong field.
    static bool checkIntegrity(char flags, QByteArray& data);

    unsigned long long m_key = 0;
    std::vector<std::uint8_t> m_keyParts;
    int m_compressionMode = CompressionAuto;
    int m_protectionMode = ProtectionChecksum;
    int m_lastError = ErrorNoError;
};
