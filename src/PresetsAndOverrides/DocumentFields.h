#pragma once

// The elements that are both read and written, in the order of the schema, for a `FieldReader` or a `FieldWriter`.

namespace Vantrel::PresetsAndOverrides {

inline constexpr auto containerFields = [](auto& xml, auto& container) {
    xml.value(L"StartOfMedia", container.m_startOfMedia);
    xml.value(L"Duration", container.m_duration);
    xml.value(L"MaterialName", container.m_materialName);
};

/// What every modifier has after its scope, and all that a data modifier has.
inline constexpr auto modifierFields = [](auto& xml, auto& modifier) {
    xml.value(L"BoundedEditUnitSize", modifier.m_boundedEditUnitSize);
};

inline constexpr auto pictureModifierFields = [](auto& xml, auto& picture) {
    modifierFields(xml, picture);
    xml.value(L"PictureEssenceEncoding", picture.m_pictureEssenceEncoding);
    xml.value(L"ImageAspectRatio", picture.m_imageAspectRatio);
    xml.value(L"ActiveFormatDescriptor", picture.m_activeFormatDescriptor);
    xml.value(L"TransferCharacteristic", picture.m_transferCharacteristic);
    xml.value(L"CodingEquations", picture.m_codingEquations);
    xml.value(L"ColorPrimaries", picture.m_colorPrimaries);
    xml.value(L"MinRefLevel", picture.m_minRefLevel);
    xml.value(L"MaxRefLevel", picture.m_maxRefLevel);
    xml.value(L"ColorRange", picture.m_colorRange);
    xml.value(L"AlphaMinRef", picture.m_alphaMinRef);
    xml.value(L"AlphaMaxRef", picture.m_alphaMaxRef);
    xml.value(L"ColorSiting", picture.m_colorSiting);
};

inline constexpr auto soundModifierFields = [](auto& xml, auto& sound) {
    modifierFields(xml, sound);
    xml.value(L"SoundEssenceEncoding", sound.m_soundEssenceEncoding);
    xml.value(L"SoundEssenceWrapping", sound.m_soundEssenceWrapping);
    xml.value(L"QuantizationBits", sound.m_quantizationBits);
    xml.value(L"AudioRefLevel", sound.m_audioRefLevel);
};

} // namespace Vantrel::PresetsAndOverrides
