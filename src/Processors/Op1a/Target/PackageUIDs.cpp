/*
 * Checks UMIDs that are to identify packages and throws InvalidLabel at the first field that
 * doesn't fit. The check of a file package goes through the fields in byte order: label, material
 * type, creation method, length and, for IMF track files, the instance number. The check of a Sony
 * material package looks at the instance number alone. A deprecated material type is the one
 * finding that is only logged.
 */
#include "Processors/Op1a/Target/PackageUIDs.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

namespace {

using Kiv::Utilities::StringHelper;
using MXF::SDK::Types::UMID32;

// The fields of a basic UMID, counted from 0; the messages count from 1.
constexpr std::uint8_t universalLabel[] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01};
constexpr std::size_t materialTypeByte = 10;
constexpr std::size_t creationMethodByte = 11;
constexpr std::size_t lengthByte = 12;
constexpr std::size_t instanceNumberByte = 13;
constexpr std::size_t instanceNumberSize = 3;

constexpr std::uint8_t materialTypes[] = {0x05, 0x06, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0F};
constexpr std::uint8_t lastDeprecatedMaterialType = 0x04;
// 0x13 is 19, the number of bytes after the length byte: 13 + 19 = 32, a whole basic UMID.
constexpr std::uint8_t basicLength = 0x13;

constexpr wchar_t invalidLabel[] = L"Invalid UMID label provided for the Top-Level File Package UID, byte No. ";

std::wstring hex(std::uint8_t byte)
{
    return StringHelper::encodeHex(&byte, 1);
}

void checkUniversalLabel(const UMID32& uid)
{
    for (std::size_t i = 0; i < std::size(universalLabel); ++i) {
        if (uid[i] != universalLabel[i]) {
            // i + 1 turns the index into the message's count: a wrong byte at index 4 is reported
            // as No. 5.
            KIV_THROW(InvalidLabel, invalidLabel << i + 1 << L" is 0x" << hex(uid[i]) << L" and needs to be 0x"
                                                 << hex(universalLabel[i])
                                                 << L" according to Table 1, section 6.1.2 @ SMPTE ST 330:2011.");
        }
    }
}

void checkMaterialType(std::uint8_t type)
{
    // 0x01 to 0x04 pass with a warning. 0 is kept out of this branch and, not being in the list,
    // is refused below, as are 0x07 and 0x0E.
    if (type != 0 && type <= lastDeprecatedMaterialType) {
        VANTREL_LOG_WARN(L"Using deprecated value of 0x" << hex(type)
                                                         << L" for the provided UMID MAterialType byte No. 11, "
                                                            L"according to section 6.1.2.1 @ SMPTE ST 330:2011.");
    } else if (std::ranges::count(materialTypes, type) == 0) {
        KIV_THROW(InvalidLabel, invalidLabel << L"11 is 0x" << hex(type)
                                             << L" which is not representing a recognizable Material type, according "
                                                L"to  Table 2, section 6.1.2.1 @ SMPTE ST 330:2011.");
    }
}

[[noreturn]] void refuseMethod(int method, const wchar_t* number)
{
    KIV_THROW(InvalidLabel, L"Unexpected value of " << method << L" for the " << number
                                                    << L" number generation method part of Number creation method "
                                                       L"byte in the provided Top-level Package UID.");
}

void checkCreationMethod(std::uint8_t methods)
{
    constexpr int lastMaterialMethod = 4;
    constexpr int lastInstanceMethod = 3;
    constexpr int liveStreamMethod = 15;

    // The high four bits are the material number's method, the low four the instance number's:
    // 0x2F gives 2 and 15 and passes, 0x50 is refused for its 5 and 0x14 for its 4.
    if (const int material = methods >> 4; material > lastMaterialMethod)
        refuseMethod(material, L"material");
    if (const int instance = methods & 0x0F; instance > lastInstanceMethod && instance != liveStreamMethod)
        refuseMethod(instance, L"instance");
}

void requireNoInstanceNumber(const UMID32& uid, const wchar_t* circumstance)
{
    const std::uint8_t* number = uid.rawBuffer() + instanceNumberByte;
    // All three bytes, 13 to 15, have to be 0; a single other value is enough to throw.
    if (std::count(number, number + instanceNumberSize, 0) != instanceNumberSize) {
        KIV_THROW(InvalidLabel, L"Instance number shall be 0x000000 for the "
                                    << circumstance << L", but received 0x"
                                    << StringHelper::encodeHex(number, instanceNumberSize) << L" instead.");
    }
}

} // namespace

void checkTopLevelFilePackageUID(const UMID32& uid, bool isIMFTrackFile)
{
    checkUniversalLabel(uid);
    checkMaterialType(uid[materialTypeByte]);
    checkCreationMethod(uid[creationMethodByte]);
    if (uid[lengthByte] != basicLength) {
        KIV_THROW(InvalidLabel, L"Unexpected value of 0x"
                                    << hex(uid[lengthByte])
                                    << L" for the length field in the provided Top-level File Package UID. Expected "
                                       L"0x13 representing a basic UMID.");
    }
    // For other files the instance number isn't looked at.
    if (isIMFTrackFile)
        requireNoInstanceNumber(uid, L"Top-Level FilePackage UID when generating an IMF Track File");
}

void checkSonyMaterialPackageUID(const UMID32& uid)
{
    requireNoInstanceNumber(uid, L"Material Package UID when generating a Sony compatible RDD9 file");
}

} // namespace Vantrel::Processors::Op1a
