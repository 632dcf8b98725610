#pragma once

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/MXF/Types/UMID32.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantrel {
class UserProductInfo;
}

/// What every reader and writer of AAF and OP-Atom media needs around the AAF layer. Nothing here keeps state, apart
/// from the identification that the layer writes into every file.
namespace Vantrel::AAF {

namespace Moravel = Moravel14::Zuvo::Generic;

/// The first master mob. Throws `NotImplemented` if the file lists it twice, `InvalidElement` if it has none.
const Moravel::MasterMobIF& getMasterMob(const Moravel::ContainerIF& container);

/// The container's only physical mob. Throws `InvalidElement` unless there is exactly one.
const Moravel::PhysicalMobIF& getPhysicalSourceMob(const Moravel::ContainerIF& container);

/// The physical mob that the master mob leads to; null where its file mobs lead to none, as in atoms that some
/// writers make from files.
const Moravel::PhysicalMobIF* findPhysicalSourceMob(const Moravel::ContainerIF& container,
                                                    const Moravel::MasterMobIF& masterMob);

/// The container's first physical mob; in a container without any, the mob with the given ID, of whatever kind.
/// Never null: throws `InvalidFormat` if there is no such mob or no ID to look for.
const Moravel::MobIF* getMatchingPhysicalSourceMob(const Moravel::ContainerIF& container,
                                                   const std::shared_ptr<MXF::SDK::Types::UMID32>& physicalMobID);

/// Throws `IOError` saying why `path` gave no container: the file cannot be opened (it is missing, a folder, or may
/// not be read), or it is not of the kind expected; without a kind, neither an AAF nor an atom file.
[[noreturn]] void failToOpenContainer(const std::wstring& path,
                                      std::optional<Moravel::ContainerIF::Type> expected = std::nullopt);

/// The file path of a locator, in preferred form; empty, with an error in the log, if it names no file. A relative
/// locator names a file from `folder`, the folder of the file that holds it; without one it names none.
std::wstring decodeLocator(const wchar_t* locator, const std::wstring& folder = {});

/// The file that the locators of a descriptor name, from the folder of `container`'s file: the first that is there,
/// as an editor's locators may name one file on several systems; else what the first that names a file says. Nothing
/// if there is no locator, and empty if none names a file.
std::optional<std::wstring> locatedMediaFile(const Moravel::Descriptors::GenericDescriptor& descriptor,
                                             const Moravel::ContainerIF& container);

/// The host's product as the AAF layer takes it: the product UID in AAF's order of its halves.
void translateUserProductInfo(const UserProductInfo& userProductInfo, std::wstring& companyName,
                              std::wstring& productName, std::wstring& productVersion, std::wstring& productUID);

/// Makes this library the client of the AAF layer, which names it in every file that it starts from then on.
/// `novalidate` marks media that was written without its essence being validated.
void setVantrelIdentification(bool novalidate);

/// Whether the AAF layer has an identification of its client.
bool moravelInitialized();

} // namespace Vantrel::AAF
