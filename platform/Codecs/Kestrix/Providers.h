#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Kestrix/Keys.h"

namespace codecs {

/// One kind of transform. Its functions throw `CodecError` for formats that are not of their kind.
///
/// The compressed format of a decoder is the query that identified it. That of an encoder is the query that it was
/// forged from, with the key of the preset as the entry `presetEntry`.
struct ProviderFunctions {
    _uzoUID id;
    bool isEncoder;
    /// The uncompressed formats that go with `format`, which is the target of an encoder and else the source.
    KXNodeList (*offer)(const IKXNode& format, const IKXNode* parameters);
    TransformPlan (*plan)(const IKXNode* parameters, const IKXNode& source, const IKXNode& target);
};

inline const std::string presetEntry = "preset";

extern const ProviderFunctions pictureDecoder;
extern const ProviderFunctions pictureEncoder;
/// The filter and, with a `node_color_conversion_v1`, the colour-model converter.
extern const ProviderFunctions pictureConverter;
extern const ProviderFunctions soundDecoder;
extern const ProviderFunctions soundEncoder;

bool isSoundPreset(std::string_view preset);

/// What `IKXDataFormatManager::QueryEncodeChoices` answers for AAC.
NIBPtr<IKXNode> aacChoices(const IKXNode& query);

} // namespace codecs
