/*
 * Declares the factories through which the codec components are made, each handing back an
 * interface pointer, and a helper that turns a parameter lookup into an optional.
 */
#pragma once

#include "platform/Codecs/Pellion/Channel.h"

#include <optional>

namespace Pellion {

UzoPtr<IDataFormat> createDataFormat();
UzoPtr<IDataFormatEnumerator> createDataFormatEnumerator();
UzoPtr<IAudioDataFormatEnumerator> createAudioDataFormatEnumerator();
UzoPtr<IBufferDescriptor> createBufferDescriptor();
UzoPtr<IChannel> createChannel();
UzoPtr<ISampleDescription> createSampleDescription();

/// The parameter, if it is set.
std::optional<std::uint32_t> parameterOf(const IDataFormat& format, Key key);

} // namespace Pellion
