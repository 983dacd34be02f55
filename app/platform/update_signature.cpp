#include "platform/update_signature.h"

#include "pos/update_key.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcSignature, "pos.update.signature")

constexpr const char *kKeyFileVariable = "POS_UPDATE_DSA_PUBLIC_KEY_FILE";
// A PEM public key is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxKeyFileSize = 64 * 1024;

struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

std::unique_ptr<EVP_PKEY, PkeyFree> readDsaPublicKey(const QByteArray &pem)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || !EVP_PKEY_is_a(key.get(), "DSA"))
        return {};
    return key;
}

std::optional<QByteArray> fileSha1(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

} // namespace

QString signatureCheckText(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Valid:
        return QStringLiteral("the signature is valid");
    case SignatureCheck::NoPublicKey:
        return QStringLiteral("the build has no update-signing key");
    case SignatureCheck::InvalidPublicKey:
        return QStringLiteral("the update-signing key is not a DSA public key");
    case SignatureCheck::MissingSignature:
        return QStringLiteral("the feed gives no signature");
    case SignatureCheck::MalformedSignature:
        return QStringLiteral("the signature is not base64");
    case SignatureCheck::UnreadableFile:
        return QStringLiteral("the downloaded file cannot be read");
    case SignatureCheck::Mismatch:
        return QStringLiteral("the signature does not match the file");
    }
    return {};
}

SignatureCheck verifyUpdateSignature(const QString &filePath, const QString &base64Signature,
                                     const QByteArray &publicKeyPem)
{
    if (publicKeyPem.trimmed().isEmpty())
        return SignatureCheck::NoPublicKey;
    const std::unique_ptr<EVP_PKEY, PkeyFree> key = readDsaPublicKey(publicKeyPem);
    if (!key) {
        ERR_clear_error();
        return SignatureCheck::InvalidPublicKey;
    }

    QByteArray encoded = base64Signature.toLatin1();
    encoded.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    if (encoded.isEmpty())
        return SignatureCheck::MissingSignature;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns anything outside Latin-1 into '?', which the strict decoder refuses.
    if (!decoded || decoded.decoded.isEmpty())
        return SignatureCheck::MalformedSignature;

    const std::optional<QByteArray> digest = fileSha1(filePath);
    if (!digest)
        return SignatureCheck::UnreadableFile;

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    const QByteArray &signature = decoded.decoded;
    const bool valid =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char *>(digest->constData()),
                         size_t(digest->size())) == 1;
    // A signature that is not DER leaves errors queued; they belong to this check only.
    ERR_clear_error();
    return valid ? SignatureCheck::Valid : SignatureCheck::Mismatch;
}

QByteArray compiledUpdatePublicKeyPem()
{
    return QByteArray(reinterpret_cast<const char *>(kPosUpdatePublicKeyPem), sizeof(kPosUpdatePublicKeyPem) - 1);
}

UpdateKeySource updateKeySource()
{
    return kPosUpdateKeyOverride ? UpdateKeySource::environment : UpdateKeySource::compiled;
}

QByteArray updatePublicKeyPem()
{
    return updatePublicKeyPem(updateKeySource());
}

QByteArray updatePublicKeyPem(UpdateKeySource source)
{
    if (source == UpdateKeySource::compiled || !qEnvironmentVariableIsSet(kKeyFileVariable))
        return compiledUpdatePublicKeyPem();
    const QString path = qEnvironmentVariable(kKeyFileVariable);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxKeyFileSize) {
        qCWarning(lcSignature) << "the update-signing key file" << path << "cannot be read; updates are refused";
        return {};
    }
    return file.readAll();
}

} // namespace pos
