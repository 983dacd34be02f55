#pragma once

// Checking a downloaded update against the build's update-signing key before anything of it runs.
//
// The convention is the appcast's DSA one: the publisher takes the SHA-1 digest of the update file and signs that
// 20-byte digest with DSA using SHA-1, i.e. the signature is over SHA-1(SHA-1(file)):
//
//   openssl dgst -sha1 -binary < update.exe | openssl dgst -sha1 -sign dsa_private.pem | openssl enc -base64
//
// The feed carries the DER-encoded signature in base64 (line breaks and spaces are ignored). The public key is a
// PEM "PUBLIC KEY" (SubjectPublicKeyInfo) holding a DSA key.

#include <QByteArray>
#include <QString>

namespace pos {

enum class SignatureCheck {
    Valid,
    NoPublicKey,        // the build carries no key
    InvalidPublicKey,   // the key is not a readable DSA public key
    MissingSignature,   // the feed gives no signature
    MalformedSignature, // the signature is not base64
    UnreadableFile,
    Mismatch,          // the signature does not match the file under this key
    CryptoUnavailable, // libcrypto cannot be loaded, so nothing can be checked
};

// A short English account of the outcome, for the log.
QString signatureCheckText(SignatureCheck check);

SignatureCheck verifyUpdateSignature(const QString &filePath, const QString &base64Signature,
                                     const QByteArray &publicKeyPem);

// The functions of libcrypto the check calls (update_signature.cpp), and the check on a table given in: null is
// what the loader hands out when libcrypto cannot be loaded. verifyUpdateSignature above passes the loaded one.
struct UpdateCrypto;
SignatureCheck verifyUpdateSignature(const UpdateCrypto *crypto, const QString &filePath,
                                     const QString &base64Signature, const QByteArray &publicKeyPem);

// The key compiled into the build from POS_UPDATE_DSA_PUBLIC_KEY_FILE; empty when the build has none.
QByteArray compiledUpdatePublicKeyPem();

enum class UpdateKeySource {
    // The compiled key, whatever the environment says. Every build but one configured for testing: anyone who can
    // set the program's environment could otherwise have it run an "update" they signed themselves.
    compiled,
    // The PEM file named by the environment variable POS_UPDATE_DSA_PUBLIC_KEY_FILE when it is set (empty, or a
    // file that cannot be read, means no key), else the compiled key. Only in a build configured with
    // POS_UPDATE_KEY_OVERRIDE, for trying the updater against a feed signed with a test key.
    environment,
};

// Where this build takes its update-signing key from.
UpdateKeySource updateKeySource();
QByteArray updatePublicKeyPem(UpdateKeySource source);
// The key in force in this build.
QByteArray updatePublicKeyPem();

} // namespace pos
