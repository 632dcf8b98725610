/*
 * Classifies KLV keys and supplies the key for fill items. Fill items are recognised whatever
 * their version byte, while the version that `fillItemKey` puts into new keys is a setting shared
 * by the whole process.
 */
#include "platform/MXF/KLV/Keys.h"

#include <atomic>

namespace MXF::SDK::KLV {
namespace {

constexpr Key fillKey = "060e2b34.01010102.03010210.01000000"_ul;
constexpr std::size_t smptePrefixSize = 4;

// Atomic, so one thread can set it while others make keys.
std::atomic<std::uint8_t> g_fillKeyVersion{fillKey[Key::versionByte]};

} // namespace

bool isSMPTEKey(const Key& key)
{
    return equalIgnoringVersion(key, fillKey, smptePrefixSize);
}

bool isUUIDKey(const Key& key)
{
    constexpr std::uint8_t uuidFormBit = 0x80;
    return (key[0] & uuidFormBit) != 0;
}

bool isKLVKey(const Key& key)
{
    return isSMPTEKey(key) || isUUIDKey(key);
}

bool isFillItem(const Key& key)
{
    return equalIgnoringVersion(key, fillKey);
}

Key fillItemKey()
{
    Key key = fillKey;
    key[Key::versionByte] = g_fillKeyVersion;
    return key;
}

void fillItemKey(std::uint8_t version)
{
    g_fillKeyVersion = version;
}

} // namespace MXF::SDK::KLV
