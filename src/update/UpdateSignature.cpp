/*
 * Checks detached Ed25519 signatures with libsodium against one public key. The key is decoded and
 * its length checked when the object is built.
 */
#include "update/UpdateSignature.h"

#include "update/UpdateError.h"

#include <sodium.h>

#include <algorithm>
#include <optional>

static_assert(UpdateSignature::publicKeySize == crypto_sign_PUBLICKEYBYTES);
static_assert(UpdateSignature::signatureSize == crypto_sign_BYTES);

namespace {

std::optional<QByteArray> decodeBase64(const QByteArray& text)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

UpdateSignature::UpdateSignature(const QString& publicKeyBase64)
{
    // sodium_init may be called repeatedly, so each object starts the library itself; a failure
    // throws.
    if (sodium_init() < 0)
        throw UpdateError("The signature library could not be started.");
    const std::optional<QByteArray> key = decodeBase64(publicKeyBase64.toLatin1());
    if (!key || key->size() != publicKeySize)
        throw UpdateError("The public key for update signatures is not a base64 Ed25519 key.");
    std::copy(key->cbegin(), key->cend(), m_publicKey.begin());
}

bool UpdateSignature::verifies(const QByteArray& data, const QByteArray& signatureFile) const
{
    const std::optional<QByteArray> signature = decodeBase64(signatureFile);
    // A signature file that is not base64 of 64 bytes is reported as not verifying, and not as an
    // error.
    if (!signature || signature->size() != signatureSize)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()), m_publicKey.data())
        == 0;
}
