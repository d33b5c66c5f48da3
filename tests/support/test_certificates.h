#pragma once
// Certificates for TLS test servers on this machine, made by the openssl
// command in a temporary folder the first time they are asked for (no key is
// kept in the source tree). Each set is a certificate authority and a server
// certificate it signed for 127.0.0.1, ::1 and localhost.
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

namespace orvane::test {

class TestCertificates {
public:
    // The set whose authority trustInThisProcess() adds.
    static const TestCertificates& trusted();
    // A second set, whose authority nothing trusts.
    static const TestCertificates& untrusted();

    bool isValid() const { return !m_authority.isNull() && !m_certificate.isNull() && !m_key.isNull(); }
    // What the openssl command said when it failed.
    const QString& failure() const { return m_failure; }
    const QSslCertificate& authority() const { return m_authority; }
    // The server side: the certificate and its key.
    QSslConfiguration serverConfiguration() const;
    // Adds the authority to the process's default TLS configuration, which
    // every later connection starts from.
    void trustInThisProcess() const;

private:
    explicit TestCertificates(const QString& name);

    QSslCertificate m_authority;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_failure;
};

}  // namespace orvane::test
