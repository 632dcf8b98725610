#pragma once

#include "Model/Forward.h"
#include "platform/MXF/Types/UMID32.h"

#include <Vantrel/QVBufferHolder.h>

namespace MXF::SDK::Metadata::Structural {
class MCALabelSubDescriptor;
}

namespace Vantrel {
class MCALabelInfo;
}

/// Stateless operations that the writers of AAF and MXF metadata share.
namespace Vantrel::AAF::AAFCreatorUtilities {

/// Checks that the physical source has a timecode track (else `InvalidState`), that both timecodes count at its rate,
/// and that the stored essence does not begin before the physical source does (else `InvalidValue`).
void validateTimecodeConsistency(const AssetInfo& assetInfo);

/// The descriptor of one source package, as a document of its own; empty if `regXML` has no such package.
/// Throws `ParseError` if `regXML` is malformed.
DataIO::QVBufferHolder extractTrackDescriptorRegXML(const DataIO::QVBufferHolder& regXML,
                                                    const MXF::SDK::Types::UMID32& packageUID);

/// Copies the fields that all three kinds of multichannel-audio label share; the links are the caller's.
void fillMCALabelSubDescriptor(const MCALabelInfo& label,
                               MXF::SDK::Metadata::Structural::MCALabelSubDescriptor& target);

} // namespace Vantrel::AAF::AAFCreatorUtilities
