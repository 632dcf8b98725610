#pragma once

#include "Kiv/DataIO/BufferHolder.h"
#include "platform/MXF/Types/UMID32.h"

#include <map>
#include <memory>
#include <string>

namespace Vantrel {
class JobDefinition;
}

namespace Vantrel::EditList {

/// The media file of each source package of a simple-sequence composition, by the package's UMID.
using NetworkLocatorMap = std::map<MXF::SDK::Types::UMID32, std::wstring>;

/// Reads "SimpleSequenceLocatorMap.xsd" documents into one map, which only grows: an entry for a UMID that the map
/// holds already is dropped. Entries read before a failure stay. For one thread at a time.
class NetworkLocatorMapParser {
public:
    NetworkLocatorMapParser() = default;

    /// Reads the map that a simple-sequence input names as its one media file path; does nothing for other inputs
    /// and for an empty path. Throws `OperationNotAllowed` for more than one path.
    void parse(const JobDefinition& job);
    /// Reads a whole document; a null or empty text changes nothing.
    const NetworkLocatorMap& loadNetworkLocatorMapFromBuffer(const char* document);
    /// False, changing nothing, when the map has the package already.
    bool addEntry(const MXF::SDK::Types::UMID32& package, const std::wstring& mediaFile)
    {
        return m_map.try_emplace(package, mediaFile).second;
    }

    const NetworkLocatorMap& networkLocatorMap() const { return m_map; }

private:
    NetworkLocatorMap m_map;
};

/// The validated document of a map, which must have at least one entry.
Kiv::DataIO::BufferHolder serializeToXML(const NetworkLocatorMap& map);

} // namespace Vantrel::EditList
