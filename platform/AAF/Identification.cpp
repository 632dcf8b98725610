/*
 * Guards the client identification of the process with one mutex, and builds the same kind of
 * record from a user's product texts. `GetClientID` returns a copy made under the lock, so a later
 * replacement or reset does not change what a caller holds.
 */
#include "platform/AAF/Identification.h"

#include "platform/AAF/Types/ObjectModel.h"
#include "platform/MXF/Types/Exceptions.h"

#include <mutex>

namespace Moravel14::Zuvo::Generic {
namespace {

std::mutex g_clientMutex;
std::optional<ProductIdentificationSet> g_client;

} // namespace

void InitClientID(ProductIdentificationSet identification)
{
    const std::lock_guard lock(g_clientMutex);
    g_client = std::move(identification);
}

void ResetClientID()
{
    const std::lock_guard lock(g_clientMutex);
    g_client.reset();
}

std::optional<ProductIdentificationSet> GetClientID()
{
    const std::lock_guard lock(g_clientMutex);
    return g_client;
}

std::optional<ProductIdentificationSet> UserProductInfo::identification() const
{
    try {
        const UUID id = withHalvesExchanged(UUID(productUID).bytes());
        // The version is known only as text, so the structured one stays empty.
        return ProductIdentificationSet{companyName, productName, productVersion, std::nullopt, id};
    } catch (const MXF::SDK::Exceptions::InvalidFormat&) {
        return std::nullopt;
    }
}

} // namespace Moravel14::Zuvo::Generic
