/*
 * Finds mobs in a container, turns locators into file paths and manages the identification under
 * which the AAF layer writes. The mob lookups check the container's lists before they dereference
 * a mob, and they differ in how strict they are about missing or repeated ones. Locators go
 * through `decodeLocator`, which logs a failed conversion and returns an empty path, so that
 * `locatedMediaFile` can go on to the next locator. The identification is the one thing here that
 * outlasts a call, and the AAF layer holds it.
 */
#include "AAF/MoravelCommonUtils.h"

#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileHandler.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/PathUtils.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/Version.h"
#include "platform/AAF/PathUtils.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/UserProductInfo.h>

#include <filesystem>

namespace Vantrel::AAF {

using namespace Moravel;
using MXF::SDK::Types::StringRepresentation;

namespace {

constexpr wchar_t companyName[] = L"Zuvo";

// A null `mob` fails the same check as a mob of another kind, since `dynamic_cast` of a null
// pointer yields null; callers need no test of their own.
const PhysicalMobIF& asPhysicalMob(const MobIF* mob)
{
    const auto* physicalMob = dynamic_cast<const PhysicalMobIF*>(mob);
    KIV_ENFORCE(physicalMob != nullptr, InvalidValue,
                L"Retrieved physical source mob doesn't support PhysicalMobIF interface.");
    return *physicalMob;
}

// Gives five fields joined by dots, such as 3.1.0.42.2. The release is widened to `unsigned` so
// that it prints as a number even if its type is as narrow as a character.
std::wstring versionText(const MXF::SDK::Types::ProductVersion& version)
{
    return KIV_TEXT(version.major() << L'.' << version.minor() << L'.' << version.patch() << L'.' << version.build()
                                    << L'.' << unsigned{version.releaseVersion()});
}

} // namespace

const MasterMobIF& getMasterMob(const ContainerIF& container)
{
    const std::vector<MobID> masterMobIDs = container.GetMasterMobIDs();
    const MobID* masterMobID = masterMobIDs.empty() ? nullptr : &masterMobIDs.front();
    // Compares the later IDs with the first only. A list of A, B passes and yields A, while A, B,
    // A throws. With an empty list the loop does not run, so the null pointer is not dereferenced.
    for (std::size_t i = 1; i < masterMobIDs.size(); ++i)
        KIV_ENFORCE(*masterMobID != masterMobIDs[i], NotImplemented,
                    L"Multiple masterMobIDs which are not unique are not supported");
    // The null test must come first, as the existence test dereferences the pointer.
    KIV_ENFORCE(masterMobID != nullptr && container.MobExists(*masterMobID), InvalidElement,
                L"Could not find a valid MasterMob in the AAF.");
    return dynamic_cast<const MasterMobIF&>(*container.GetMob(*masterMobID));
}

const PhysicalMobIF& getPhysicalSourceMob(const ContainerIF& container)
{
    const std::vector<MobID> physicalMobIds = container.GetPhysicalMobIDs();
    // None and several fail alike, with `InvalidElement`; a single ID whose mob is not in the
    // container is reported apart, as `InvalidValue`.
    KIV_ENFORCE(physicalMobIds.size() == 1, InvalidElement, L"Could not find physical source mob.");
    KIV_ENFORCE(container.MobExists(physicalMobIds.front()), InvalidValue, L"Could not retrieve physical source mob.");
    return asPhysicalMob(container.GetMob(physicalMobIds.front()));
}

const PhysicalMobIF* findPhysicalSourceMob(const ContainerIF& container, const MasterMobIF& masterMob)
{
    const MobID physicalMobID = masterMob.GetPhysicalSourceMobID();
    // Only the null ID gives a null result. An ID that leads to no mob, or to one that is not
    // physical, throws in `asPhysicalMob`.
    return physicalMobID == NULL_MOB_ID ? nullptr : &asPhysicalMob(container.GetMob(physicalMobID));
}

void failToOpenContainer(const std::wstring& path, std::optional<ContainerIF::Type> expected)
{
    // The file handler names the path and the system's reason, or what is there instead of a file.
    const Kiv::DataIO::FileHandler opened(path, Kiv::DataIO::FileIO::OpenForRead);
    // Reached only if the file could be opened, so what is wrong is its content. An empty
    // `expected` equals neither type and falls through to the general message.
    if (expected == ContainerIF::TYPE_AAF)
        KIV_THROW(IOError,
                  L"'" << path << L"' is not an AAF file: it does not begin as the compound file of one does.");
    if (expected == ContainerIF::TYPE_MXF)
        KIV_THROW(IOError,
                  L"'" << path << L"' is not an MXF file of OP-Atom: it does not begin with a partition pack.");
    KIV_THROW(IOError, L"'" << path << L"' is neither an AAF file nor an MXF file of OP-Atom.");
}

const MobIF* getMatchingPhysicalSourceMob(const ContainerIF& container,
                                          const std::shared_ptr<MXF::SDK::Types::UMID32>& physicalMobID)
{
    // Any physical mob in the container takes precedence, and the ID passed in is then not looked
    // at. Unlike `getPhysicalSourceMob`, several are accepted and the first is taken.
    const std::vector<MobID> physicalMobIds = container.GetPhysicalMobIDs();
    if (!physicalMobIds.empty()) {
        KIV_ENFORCE(container.MobExists(physicalMobIds.front()), InvalidValue,
                    L"Could not retrieve physical source mob.");
        return container.GetMob(physicalMobIds.front());
    }

    // Checked before the ID is dereferenced below; it may be null as long as the container has a
    // physical mob.
    KIV_ENFORCE(physicalMobID.get() != nullptr, InvalidFormat,
                L"Cannot find PhysicalSource Mob from container without Mob ID for context.");
    const MobID wanted(physicalMobID->rawBuffer(), physicalMobID->size());
    for (const MobID& id : container.GetMobIDs()) {
        // Each mob is asked for its own ID, and an entry without a mob is skipped.
        const MobIF* mob = container.GetMob(id);
        if (mob && mob->GetMobID() == wanted)
            return mob;
    }
    KIV_THROW(InvalidFormat, L"Cannot find PhysicalSource Mob from container with the given ID: '"
                                 << physicalMobID->toString(StringRepresentation::DottedHex) << L"'.");
}

std::wstring decodeLocator(const wchar_t* locator, const std::wstring& folder)
{
    // `locator` must not be null, as a string is built from it at once.
    std::wstring text = locator;
    if (Kiv::Utilities::PathUtils::isURL(text.c_str()) && !PathUtils::validateURICharacters(text))
        text = PathUtils::fixInvalidURICharacters(text);

    std::wstring path;
    // An empty text skips all conversion and gives an empty path without a log entry.
    if (!text.empty()) {
        // Declared outside the `try` so that the handler can name the kind of path that failed; it
        // stays empty for a relative locator.
        const wchar_t* kindName = L"";
        try {
            const PathUtils::LocatorFormat format = PathUtils::netLocatorFormat(text);
            const bool isUNC = PathUtils::isUNC(format);
            const bool isLocal =
                format == PathUtils::LocatorFormat::LocalURL || format == PathUtils::LocatorFormat::LocalPath;
            if (isUNC || isLocal) {
                kindName = isUNC ? L"UNC" : L"local file";
                try {
                    path = PathUtils::convertToFilepath(text);
                } catch (const Moravel::Exceptions::OperationNotAllowed&) {
                    // Only a UNC locator gets a second attempt, with the library's own URL
                    // decoder. For a local one the refusal is passed on and not retried.
                    if (!isUNC)
                        throw;
                    path = Utilities::QVPathUtils::decodeFileURL(text.c_str());
                }
            } else if (std::optional<std::wstring> resolved = PathUtils::resolveRelativeLocator(text, folder)) {
                path = std::move(*resolved);
            } else {
                VANTREL_LOG_ERROR(L"The string " << text << L" is not recognized as a file locator.");
            }
        } catch (const Moravel::Exceptions::BaseException& failure) {
            VANTREL_LOG_ERROR(L"Cannot convert locator " << text << L" to " << kindName << L" path: "
                                                         << failure.what());
            path.clear();
        }
    }
    Kiv::Utilities::PathUtils::makePreferred(path);
    return path;
}

std::optional<std::wstring> locatedMediaFile(const Descriptors::GenericDescriptor& descriptor,
                                             const ContainerIF& container)
{
    using MXF::SDK::Platform::pathOf;
    // With an error code, `absolute` does not throw; if it fails, the folder is empty, and
    // relative locators then name no file.
    std::error_code failure;
    const std::wstring folder =
        container.path().empty()
            ? std::wstring()
            : MXF::SDK::Platform::stringToWstring(
                  std::filesystem::absolute(pathOf(container.path()), failure).parent_path().native());
    std::optional<std::wstring> first;
    // The index runs until `locatorAt` has no further locator.
    for (std::size_t index = 0; const std::optional<std::wstring> locator = Descriptors::locatorAt(descriptor, index);
         ++index) {
        std::wstring path = decodeLocator(locator->c_str(), folder);
        std::error_code unknown;
        if (!path.empty() && std::filesystem::exists(pathOf(path), unknown))
            return path;
        // Keeps the earliest path that is not empty, in case no file is there. If the locators
        // decode to an empty path, then A, then B, and neither file exists, the empty one is
        // replaced by A, and A stays. Without any locator `first` keeps no value, which callers
        // can tell from an empty path.
        if (!first || first->empty())
            first = std::move(path);
    }
    return first;
}

void translateUserProductInfo(const UserProductInfo& userProductInfo, std::wstring& company, std::wstring& product,
                              std::wstring& version, std::wstring& productUID)
{
    const UserProductInfoImpl& info = userProductInfo.getImpl();
    company = info.getCompanyName();
    product = info.getProductName();
    version = versionText(info.getProductVersion());

    // AAF keeps the two halves of a UUID the other way round from MXF.
    const std::wstring s = info.getProductUID().toString(StringRepresentation::Hyphenated);
    // Picks groups of four digits out of the 36-character form, stepping over its hyphens at 8,
    // 13, 18 and 23. For example, 00112233-4455-6677-8899-aabbccddeeff becomes
    // 8899aabb-ccdd-eeff-0011-223344556677.
    productUID = s.substr(19, 4) + s.substr(24, 4) + L'-' + s.substr(28, 4) + L'-' + s.substr(32, 4) + L'-' +
                 s.substr(0, 4) + L'-' + s.substr(4, 4) + s.substr(9, 4) + s.substr(14, 4);
}

void setVantrelIdentification(bool novalidate)
{
    std::wstring productName = Utilities::libraryProductName;
    if (novalidate) {
        productName += L" (novalidate)";
        VANTREL_LOG_INFO(L"Appending (novalidate) to the product name as the media was created without essence "
                         L"validation turned on!");
    }
    const MXF::SDK::Types::ProductVersion version = Utilities::libraryProductVersion();
    ProductIdentificationSet identification{companyName, productName, versionText(version), version,
                                            Utilities::libraryProductUID};
    // The former identification is dropped before the new one is set, so a later call, say with
    // another `novalidate`, puts its own in place.
    ResetClientID();
    InitClientID(std::move(identification));
}

bool moravelInitialized()
{
    // Asks the layer instead of keeping a flag, so an identification set by other code counts too.
    return GetClientID().has_value();
}

} // namespace Vantrel::AAF
