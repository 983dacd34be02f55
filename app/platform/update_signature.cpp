/*
 * Decides whether a downloaded update file carries a valid DSA signature by the update-signing
 * key. verifyUpdateSignature checks key, libcrypto, signature text and file in turn and returns at
 * the first that fails, so Valid needs all of them to pass. OpenSSL is called through a table of
 * function pointers filled at most once per process; one overload takes the table as an argument,
 * null standing for a library that did not load. The key is passed in by the caller, and
 * updatePublicKeyPem supplies it from the build or from a file named in the environment.
 */
#include "platform/update_signature.h"

#include "platform/on_demand_library.h"
#include "pos/update_key.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcSignature, "pos.update.signature")

constexpr const char *kKeyFileVariable = "POS_UPDATE_DSA_PUBLIC_KEY_FILE";
// A PEM public key is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxKeyFileSize = 64 * 1024;

// The soname loaded, which the headers built against must match.
constexpr int kCryptoMajorVersion = 3;
// The pointer types below come from the headers, so headers of another major version could
// describe functions the loaded library does not have in that form.
static_assert(OPENSSL_VERSION_MAJOR == kCryptoMajorVersion, "libcrypto is loaded as libcrypto.so.3");

} // namespace

// libcrypto is loaded for the first check (platform/on_demand_library.h): most starts check nothing.
struct UpdateCrypto
{
    // Each member takes its type from the OpenSSL header's own declaration, so a call through the
    // table is type-checked like a direct one.
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf = nullptr;
    decltype(&::BIO_free) BIO_free = nullptr;
    decltype(&::PEM_read_bio_PUBKEY) PEM_read_bio_PUBKEY = nullptr;
    decltype(&::EVP_PKEY_is_a) EVP_PKEY_is_a = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_sha1) EVP_sha1 = nullptr;
    decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) EVP_DigestVerify = nullptr;
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
};

namespace {

using Crypto = UpdateCrypto;

// Null when libcrypto cannot be loaded: then no signature can be checked, and every update is refused.
const Crypto *crypto()
{
    // The static runs the loading once, even with several threads asking, and keeps a failure as
    // well: after one failed load the process does not try again. The table is handed out only
    // when every function was found, so users need not test single pointers.
    static const std::optional<Crypto> loaded = []() -> std::optional<Crypto> {
        // Static so that the library object outlives this lambda; the pointers in the table refer
        // to code inside it.
        static OnDemandLibrary library("crypto", kCryptoMajorVersion);
        Crypto api;
        if (POS_RESOLVE(library, api, BIO_new_mem_buf) && POS_RESOLVE(library, api, BIO_free) &&
            POS_RESOLVE(library, api, PEM_read_bio_PUBKEY) && POS_RESOLVE(library, api, EVP_PKEY_is_a) &&
            POS_RESOLVE(library, api, EVP_PKEY_free) && POS_RESOLVE(library, api, EVP_MD_CTX_new) &&
            POS_RESOLVE(library, api, EVP_MD_CTX_free) && POS_RESOLVE(library, api, EVP_sha1) &&
            POS_RESOLVE(library, api, EVP_DigestVerifyInit) && POS_RESOLVE(library, api, EVP_DigestVerify) &&
            POS_RESOLVE(library, api, ERR_clear_error))
            return api;
        qCWarning(lcSignature).noquote() << "update signatures cannot be checked:" << library.errorString();
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// Each frees through the table its object came from.
struct BioFree
{
    const Crypto *api;
    void operator()(BIO *bio) const { api->BIO_free(bio); }
};
struct PkeyFree
{
    const Crypto *api;
    void operator()(EVP_PKEY *key) const { api->EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    const Crypto *api;
    void operator()(EVP_MD_CTX *ctx) const { api->EVP_MD_CTX_free(ctx); }
};

// Returns null for text that is not a PEM public key and for a key of another type, such as RSA.
// The caller clears OpenSSL's error queue afterwards.
std::unique_ptr<EVP_PKEY, PkeyFree> readDsaPublicKey(const Crypto &api, const QByteArray &pem)
{
    // The BIO reads straight from `pem` without copying, so `pem` must outlive it; here it does,
    // as the BIO is freed on return.
    std::unique_ptr<BIO, BioFree> bio(api.BIO_new_mem_buf(pem.constData(), int(pem.size())), BioFree{&api});
    if (!bio)
        return {nullptr, PkeyFree{&api}};
    std::unique_ptr<EVP_PKEY, PkeyFree> key(api.PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                            PkeyFree{&api});
    if (!key || !api.EVP_PKEY_is_a(key.get(), "DSA"))
        return {nullptr, PkeyFree{&api}};
    return key;
}

std::optional<QByteArray> fileSha1(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Reads the device piece by piece to its end, so a large download is not held in memory. False
    // means the file could not be read through, and no partial digest is returned.
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

} // namespace

QString signatureCheckText(SignatureCheck check)
{
    // There is no default case, so a compiler that warns about switches can point out a new
    // enumerator without a text. The empty return at the end serves values outside the list.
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
    case SignatureCheck::CryptoUnavailable:
        return QStringLiteral("libcrypto.so.%1 cannot be loaded, so no signature can be checked")
            .arg(kCryptoMajorVersion);
    }
    return {};
}

SignatureCheck verifyUpdateSignature(const QString &filePath, const QString &base64Signature,
                                     const QByteArray &publicKeyPem)
{
    return verifyUpdateSignature(crypto(), filePath, base64Signature, publicKeyPem);
}

SignatureCheck verifyUpdateSignature(const UpdateCrypto *api, const QString &filePath, const QString &base64Signature,
                                     const QByteArray &publicKeyPem)
{
    // Tested before the library, so a build without a key reports NoPublicKey even where libcrypto
    // is absent too.
    if (publicKeyPem.trimmed().isEmpty())
        return SignatureCheck::NoPublicKey;
    // Without libcrypto the key cannot be read, and nothing it signed is taken.
    if (api == nullptr)
        return SignatureCheck::CryptoUnavailable;
    const std::unique_ptr<EVP_PKEY, PkeyFree> key = readDsaPublicKey(*api, publicKeyPem);
    if (!key) {
        api->ERR_clear_error();
        return SignatureCheck::InvalidPublicKey;
    }

    QByteArray encoded = base64Signature.toLatin1();
    // Feeds may wrap the base64 text over several lines; this whitespace is dropped first because
    // the strict decoder would refuse it. A signature of blanks alone then counts as missing, not
    // malformed.
    encoded.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    if (encoded.isEmpty())
        return SignatureCheck::MissingSignature;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns anything outside Latin-1 into '?', which the strict decoder refuses.
    if (!decoded || decoded.decoded.isEmpty())
        return SignatureCheck::MalformedSignature;

    // Hashing reads the whole file, so it comes after the cheaper checks have passed.
    const std::optional<QByteArray> digest = fileSha1(filePath);
    if (!digest)
        return SignatureCheck::UnreadableFile;

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(api->EVP_MD_CTX_new(), MdCtxFree{api});
    const QByteArray &signature = decoded.decoded;
    // The 20 digest bytes are themselves the signed message, and EVP_DigestVerify hashes them with
    // SHA-1 again: the signature must cover SHA1(SHA1(file)), so signing the file directly in one
    // pass gives a Mismatch. Only a return of 1 is success; 0 and negative values, like a context
    // that could not be created, also end as Mismatch.
    const bool valid =
        ctx && api->EVP_DigestVerifyInit(ctx.get(), nullptr, api->EVP_sha1(), nullptr, key.get()) == 1 &&
        api->EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                              size_t(signature.size()), reinterpret_cast<const unsigned char *>(digest->constData()),
                              size_t(digest->size())) == 1;
    // A signature that is not DER leaves errors queued; they belong to this check only.
    api->ERR_clear_error();
    return valid ? SignatureCheck::Valid : SignatureCheck::Mismatch;
}

QByteArray compiledUpdatePublicKeyPem()
{
    // sizeof counts the whole array, and the last byte is left off. This works only while the key
    // is declared as an array; for a pointer sizeof would give the pointer's size.
    return QByteArray(reinterpret_cast<const char *>(kPosUpdatePublicKeyPem), sizeof(kPosUpdatePublicKeyPem) - 1);
}

UpdateKeySource updateKeySource()
{
    // The choice is fixed when the program is built: unless the override is compiled in, the
    // environment variable has no effect.
    return kPosUpdateKeyOverride ? UpdateKeySource::environment : UpdateKeySource::compiled;
}

QByteArray updatePublicKeyPem()
{
    return updatePublicKeyPem(updateKeySource());
}

QByteArray updatePublicKeyPem(UpdateKeySource source)
{
    // With the environment as source, an unset variable still means the compiled key.
    if (source == UpdateKeySource::compiled || !qEnvironmentVariableIsSet(kKeyFileVariable))
        return compiledUpdatePublicKeyPem();
    const QString path = qEnvironmentVariable(kKeyFileVariable);
    // A variable that is set but empty gives an empty key, which verifyUpdateSignature reports as
    // NoPublicKey. It does not fall back to the compiled key, and neither does an unreadable file
    // below.
    if (path.isEmpty())
        return {};
    QFile file(path);
    // The limit itself is allowed: 65536 bytes are read, 65537 are refused. The size is tested
    // before reading, so an oversized file is not loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxKeyFileSize) {
        qCWarning(lcSignature) << "the update-signing key file" << path << "cannot be read; updates are refused";
        return {};
    }
    return file.readAll();
}

} // namespace pos
