#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// Checks a downloaded file against its detached Ed25519 signature (the ".sig" file beside
// it: the 64 signature bytes in base64) with the publisher's public key (32 bytes in
// base64).
class UpdateSignature
{
public:
    static constexpr int publicKeySize = 32;
    static constexpr int signatureSize = 64;

    // Throws UpdateError when the key is not 32 bytes in base64 or libsodium cannot start.
    explicit UpdateSignature(const QString& publicKeyBase64);

    // True only when the signature file holds a well-formed signature of the data made with
    // the key's private half.
    bool verifies(const QByteArray& data, const QByteArray& signatureFile) const;

private:
    std::array<unsigned char, publicKeySize> m_publicKey{};
};
