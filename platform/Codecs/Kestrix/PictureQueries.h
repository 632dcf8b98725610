#pragma once

#include "platform/Codecs/Kestrix/Node.h"
#include "platform/Codecs/Picture/CodedPictureFormat.h"

namespace codecs {

/// A coded format with the depth that the caller's description gives it, which may be more or less than is coded.
struct QueriedFormat {
    CodedPictureFormat coded;
    unsigned describedDepth;
};

// Both throw `CodecError`, with the reason, for a query that cannot be met.
QueriedFormat readIdentifyQuery(const IKXNode& query);
QueriedFormat readEncodeQuery(std::string_view preset, const IKXNode& query);

} // namespace codecs
