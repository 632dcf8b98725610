#include "platform/MXF/DataIO/ByteReader.h"

#include "platform/MXF/Types/Exceptions.h"

#include <string>

namespace MXF::SDK::DataIO {

void ByteReader::throwOverrun(std::uint64_t count, std::uint64_t bytesEach) const
{
    const std::string wanted = std::to_string(count) + (bytesEach == 1 ? "" : " x " + std::to_string(bytesEach));
    throw Exceptions::InvalidLength("Cannot read " + wanted + " bytes at offset " + std::to_string(m_position) +
                                    " of a structure of " + std::to_string(m_bytes.size()) + " bytes.");
}

} // namespace MXF::SDK::DataIO
