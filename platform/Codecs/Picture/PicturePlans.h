#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Picture/CodedPictureFormat.h"
#include "platform/Pixels/Converter.h"

namespace codecs {

// The picture transforms, each from one whole edit unit to another.

TransformPlan planPictureDecoding(const CodedPictureFormat& source, const Pixels::BufferFormat& target);
TransformPlan planPictureEncoding(const Pixels::BufferFormat& source, const CodedPictureFormat& target);

/// `secondFieldFirst` says that the source's second field is the earlier one.
TransformPlan planPictureConversion(const Pixels::BufferFormat& source, const Pixels::BufferFormat& target,
                                    Pixels::Matrix matrix, bool secondFieldFirst);

} // namespace codecs
