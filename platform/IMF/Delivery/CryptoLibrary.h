#pragma once

#include <openssl/evp.h>

namespace IMF::SDK::Delivery {

// Every function of OpenSSL's libcrypto that the layer calls.
#define VANTREL_CRYPTO_FUNCTIONS(X)                                                                                    \
    X(EVP_DigestFinal_ex)                                                                                              \
    X(EVP_DigestInit_ex)                                                                                               \
    X(EVP_DigestUpdate)                                                                                                \
    X(EVP_EncodeBlock)                                                                                                 \
    X(EVP_MD_CTX_free)                                                                                                 \
    X(EVP_MD_CTX_new)                                                                                                  \
    X(EVP_sha1)

/// The functions of libcrypto, reached through the library that `crypto` opens.
struct CryptoFunctions {
#define VANTREL_CRYPTO_POINTER(name) decltype(&::name) name;
    VANTREL_CRYPTO_FUNCTIONS(VANTREL_CRYPTO_POINTER)
#undef VANTREL_CRYPTO_POINTER
};

/// Opens libcrypto on the first call, from any thread, and keeps it open until the process ends: only the hashes of
/// an IMF package need it, and its loading would cost every process some milliseconds. Throws
/// `Exceptions::IMFSDKException` when it cannot be opened; a later call tries again.
const CryptoFunctions& crypto();

} // namespace IMF::SDK::Delivery
