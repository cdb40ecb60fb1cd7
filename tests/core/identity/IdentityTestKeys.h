#pragma once
// The key of RFC 8032 section 7.1 test 1, used as a device key throughout these tests.
#include "core/identity/TrustText.h"

namespace qv::testkeys {

inline TrustBytes rfcPrivateKey() {
    return *bytesFromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
}
inline constexpr const char* rfcPublicKeyHex = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
inline constexpr const char* rfcEmptyMessageSignatureHex =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";
// The first 32 hex digits of SHA-256 over the public key (computed outside this code).
inline constexpr const char* rfcDeviceID = "21fe31dfa154a261626bf854046fd227";

}  // namespace qv::testkeys
