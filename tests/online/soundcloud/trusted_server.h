#pragma once
// A loopback HTTPS server for the SoundCloud client tests, with its
// certificate authority trusted by this process.
#include "support/loopback_http_server.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

// Starts `server`; fails when the certificates cannot be made or the server
// does not listen.
inline ::testing::AssertionResult startTrustedServer(std::unique_ptr<LoopbackHttpServer>& server)
{
    const TestCertificates& certificates = TestCertificates::trusted();
    if (!certificates.isValid())
        return ::testing::AssertionFailure() << certificates.failure().toStdString();
    certificates.trustInThisProcess();
    server = std::make_unique<LoopbackHttpServer>(certificates.serverConfiguration());
    if (!server->isListening())
        return ::testing::AssertionFailure() << "the server does not listen";
    return ::testing::AssertionSuccess();
}

// Both SoundCloud hosts (API and connect) at `address`; an empty address sets
// up neither.
inline void useSoundCloudHosts(const QByteArray& address)
{
    for (const char* name : {"ORVANE_SOUNDCLOUD_API_URL", "ORVANE_SOUNDCLOUD_CONNECT_URL"}) {
        if (address.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, address);
    }
}

}  // namespace orvane::test
