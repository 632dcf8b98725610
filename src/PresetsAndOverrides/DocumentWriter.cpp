/*
 * Writes source overrides as XML text, using the same field lists as the parser so that element
 * names agree in both directions. `serializeToXML` builds the tree through a FieldWriter,
 * validates it and only then turns it into bytes.
 */
#include "PresetsAndOverrides/DocumentParser.h"

#include "Kiv/Assert.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Model/XMLFields.h"
#include "PresetsAndOverrides/DocumentFields.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/SchemaHelper.h"

namespace Vantrel::PresetsAndOverrides {

namespace {

/// An empty scope is written too, for validation to refuse: leaving it out would turn "no track" into "every track".
void writeScope(FieldWriter& xml, const ModificationScope& scope)
{
    for (const std::uint32_t trackIndex : scope)
        xml.value(L"TrackIndex", trackIndex);
}

// Writes the scope ahead of the fields, the order in which a modifier has them.
template <typename Modifier, typename Fields>
void writeModifier(FieldWriter& xml, const wchar_t* name, const Modifier& modifier, Fields fields)
{
    xml.element(name, [&] {
        xml.record(L"ModificationScope", modifier.m_modificationScope, writeScope);
        fields(xml, modifier);
    });
}

void writeModifier(FieldWriter& xml, const TrackInfoModifier* modifier)
{
    // A null modifier fails all three casts and ends in the exception, like an unknown type.
    if (const auto* picture = dynamic_cast<const PictureTrackInfoModifier*>(modifier))
        writeModifier(xml, L"PictureTrackInfoModifier", *picture, pictureModifierFields);
    else if (const auto* sound = dynamic_cast<const SoundTrackInfoModifier*>(modifier))
        writeModifier(xml, L"SoundTrackInfoModifier", *sound, soundModifierFields);
    else if (const auto* data = dynamic_cast<const DataTrackInfoModifier*>(modifier))
        writeModifier(xml, L"DataTrackInfoModifier", *data, modifierFields);
    else
        KIV_THROW(InvalidElement, L"Unexpected TrackInfoModifier type.");
}

void writeOverrides(FieldWriter& xml, const SourceOverrides& overrides)
{
    // Empty parts are left out, so overrides with neither container parameters nor modifiers give
    // just the root element.
    if (!overrides.m_containerParameters.empty())
        xml.element(L"ContainerParameters", [&] { containerFields(xml, overrides.m_containerParameters); });

    if (const auto& modifiers = overrides.m_trackParameters.m_trackInfoModifiers; !modifiers.empty()) {
        xml.element(L"TrackParameters", [&] {
            for (const TrackInfoModifier_ptr& modifier : modifiers)
                writeModifier(xml, modifier.get());
        });
    }
}

} // namespace

Kiv::DataIO::BufferHolder serializeToXML(const SourceOverrides& overrides)
{
    using Kiv::XML::XMLManager;
    // The same descriptors serve the serializer and the validation, so the tree is checked against
    // the schema it was built for.
    const auto& schemas = Vantrel::Utilities::SchemaHelper::presetsAndOverridesSchemaDescriptors();

    Kiv::XML::XercesXMLSerializer serializer(L"SourceOverrides", schemas);
    FieldWriter xml(serializer);
    writeOverrides(xml, overrides);

    const Kiv::XML::DOMDocument_ptr document = serializer.document();
    // Must precede the saving: this is where a tree with an empty scope is refused, before any
    // text exists.
    XMLManager::validate(*document, schemas);
    Kiv::DataIO::BufferHolder text = XMLManager::saveToBuffer(*document, /*prettyPrint=*/true);
    // An empty buffer counts as a failure, because even a bare root would give some text.
    if (text.empty())
        KIV_THROW(IOError, L"Could not serialize asset info XML document to memory.");
    return text;
}

} // namespace Vantrel::PresetsAndOverrides
