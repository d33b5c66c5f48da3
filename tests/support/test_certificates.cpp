/*
 * Builds each certificate set once by running the openssl command three times in a temporary
 * folder: first a self-signed authority with an EC key, then a server key with its signing
 * request, then that request signed by the authority with the extensions from server.ext. The
 * three PEM files are read back into Qt objects before the folder goes away at the end of the
 * constructor, so nothing stays on disk. Any failing step stops the chain and leaves its message
 * in m_failure. serverConfiguration() and trustInThisProcess() then hand the loaded pieces to Qt's
 * TLS layer.
 */
#include "support/test_certificates.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace orvane::test {
namespace {

// Two minutes per openssl run; a longer run counts as a failure instead of holding the test
// forever.
constexpr int kOpensslTimeoutMs = 120000;

const char kServerExtensions[] =
    "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
    "basicConstraints=critical,CA:FALSE\n"
    "keyUsage=critical,digitalSignature\n"
    "extendedKeyUsage=serverAuth\n";

// Runs openssl in `folder`; empty on success, else what it said.
QString openssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merged so that a failure message carries both what openssl printed and its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Not starting, timing out, crashing and a nonzero exit code all count as failure; the message
    // joins the arguments, Qt's error string and openssl's output.
    if (!process.waitForFinished(kOpensslTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QStringLiteral("openssl %1: %2 %3")
            .arg(arguments.join(QLatin1Char(' ')), process.errorString(), QString::fromLocal8Bit(process.readAll()));
    return {};
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which make the certificate or key null and so
    // isValid() false.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ecKey()
{
    // Shared by both key-making steps: a new EC key on the prime256v1 curve, written unencrypted
    // (-nodes) so that Qt loads it without a passphrase.
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

}  // namespace

const TestCertificates& TestCertificates::trusted()
{
    // A function-local static: openssl runs only on the first call, and every later call returns
    // the same set.
    static const TestCertificates set(QStringLiteral("Trusted"));
    return set;
}

const TestCertificates& TestCertificates::untrusted()
{
    static const TestCertificates set(QStringLiteral("Untrusted"));
    return set;
}

TestCertificates::TestCertificates(const QString& name)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    const QString folder = dir.path();
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write(kServerExtensions) < 0) {
        m_failure = QStringLiteral("cannot write the extension file");
        return;
    }
    extensions.close();
    // Both certificates are valid for two days from their making.
    const QString days = QStringLiteral("2");
    // The order matters: the third step signs with ca.pem and ca.key from the first and reads
    // server.csr from the second.
    const QList<QStringList> steps = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey()
            + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                          QStringLiteral("ca.pem"), QStringLiteral("-days"), days, QStringLiteral("-subj"),
                          QStringLiteral("/CN=Orvane %1 Test Authority").arg(name), QStringLiteral("-addext"),
                          QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                          QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        QStringList{QStringLiteral("req")} + ecKey()
            + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                          QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                    QStringLiteral("-days"), days, QStringLiteral("-extfile"), QStringLiteral("server.ext")},
    };
    // Stops at the first failing step; after three successes m_failure is empty.
    for (const QStringList& step : steps) {
        m_failure = openssl(folder, step);
        if (!m_failure.isEmpty())
            return;
    }
    m_authority = QSslCertificate(contentOf(dir.filePath(QStringLiteral("ca.pem"))), QSsl::Pem);
    m_certificate = QSslCertificate(contentOf(dir.filePath(QStringLiteral("server.pem"))), QSsl::Pem);
    m_key = QSslKey(contentOf(dir.filePath(QStringLiteral("server.key"))), QSsl::Ec, QSsl::Pem);
    // Three null-free pieces are required; a file openssl wrote but Qt cannot parse ends here.
    if (!isValid())
        m_failure = QStringLiteral("the files openssl made do not load");
}

QSslConfiguration TestCertificates::serverConfiguration() const
{
    // Starts from the process default so its other settings stay; VerifyNone because the test
    // server does not ask clients for certificates.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void TestCertificates::trustInThisProcess() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // A second call finds the authority already there and adds nothing.
    if (configuration.caCertificates().contains(m_authority))
        return;
    configuration.addCaCertificate(m_authority);
    // Only configurations taken from the default after this call trust the authority.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

}  // namespace orvane::test
