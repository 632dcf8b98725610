#pragma once

#include "Model/Forward.h"

#include <string>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

inline constexpr wchar_t PCM_LABEL[] = L"PCM";
inline constexpr wchar_t PCM_FLOAT_LE_LABEL[] = L"PCM Float LE";
inline constexpr wchar_t PCM_FLOAT_BE_LABEL[] = L"PCM Float BE";
inline constexpr wchar_t MPEG1_LAYER2_LABEL[] = L"MPEG-1 Layer II";
inline constexpr wchar_t MPEG1_LAYER3_LABEL[] = L"MPEG-1 Layer III";
// Only these two take an extension, such as "48000/16@256kbps".
inline constexpr wchar_t MPEG2_AAC_LABEL[] = L"MPEG-2 AAC LC";
inline constexpr wchar_t MPEG4_AAC_LABEL[] = L"MPEG-4 AAC LC";

/// The fixed track that a conversion makes of `source`. Throws `InvalidLabel` for a label that is not one of the above.
SoundTrackInfo_ptr computeTargetSound(const SoundTrackInfo& source, const std::wstring& label);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
