#pragma once

#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>
#include <span>

// A long-GOP MPEG-2 stream need not repeat its sequence header at every GOP (ISO/IEC 13818-2, 6.1.1.6): the one in
// force is the last that came before. A cut that starts at a GOP without one has to take that one along, or no decoder
// can begin there.
namespace Vantrel::Utilities::EssenceUtilities::MPEG2 {

/// Of the first bytes of an edit unit: its sequence header, with the extensions and user data that follow it, up to the
/// group of pictures header or the picture that comes next. Empty where a picture or a slice comes before any sequence
/// header. Where the bytes end first, it runs to their end.
std::span<const std::uint8_t> leadingSequenceHeader(std::span<const std::uint8_t> unit);

/// The bytes of `header` and then those of `picture`, in one new slice of pooled memory.
MXF::SDK::DataIO::Slice prepended(std::span<const std::uint8_t> header, const MXF::SDK::DataIO::Slice& picture);

} // namespace Vantrel::Utilities::EssenceUtilities::MPEG2
