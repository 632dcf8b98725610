/*
 * Holds a volume's name and its list of clips, and converts both to and from an XML document.
 * volumeInfoXML goes through buildDocument, which writes each clip with storeClip; load reads a
 * file and turns each clip element back with loadClip. Both directions use the same schema
 * descriptors and element names, so a field added to one must be added to the other. The state
 * sits in Impl, which the copy operations copy by value.
 */
#include <Vantrel/VolumeInfo.h>

#include "Kiv/Assert.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Model/XMLFields.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/SchemaHelper.h"

#include <string>
#include <vector>

namespace Vantrel {

namespace {

namespace XMLUtils = Kiv::XML::XMLUtils;
using Kiv::XML::XMLManager;
using Utilities::QVPathUtils;
using Utilities::SchemaHelper;

void storeClip(FieldWriter& xml, const ClipInfo& clip)
{
    xml.value(L"AAFPath", clip.aafPath());
    xml.value(L"ClipName", clip.clipName());
    xml.value(L"MasterMobID", clip.masterMobId());
    xml.value(L"Duration", clip.duration());
    xml.ratio(L"EditRate", clip.editRate());
    xml.value(L"StartOfMedia", clip.startOfMedia());
}

ClipInfo loadClip(const xercesc::DOMElement& element)
{
    // The arguments follow the order of ClipInfo's constructor, where the three leading texts
    // could be swapped without a complaint from the compiler. The strings are temporaries that
    // live until the whole expression ends, so their pointers serve only while the ClipInfo is
    // built.
    return {XMLUtils::readNodeValue<std::wstring>(element, L"AAFPath").c_str(),
            XMLUtils::readNodeValue<std::wstring>(element, L"ClipName").c_str(),
            XMLUtils::readNodeValue<std::wstring>(element, L"MasterMobID").c_str(),
            XMLUtils::readNodeValue<Core::Int64>(element, L"Duration"),
            XMLUtils::readNodeValue<MXF::SDK::Templates::Rational<int>>(element, L"EditRate"),
            XMLUtils::readNodeValue<MXF::SDK::Utils::TimeCode>(element, L"StartOfMedia")};
}

Kiv::DataIO::BufferHolder buildDocument(const std::wstring& volumeName, const std::vector<ClipInfo>& clips)
{
    const Kiv::XML::XMLSchemaDescriptors& schemas = SchemaHelper::volumeInfoSchemaDescriptors();
    Kiv::XML::XercesXMLSerializer serializer(L"VolumeInfo", schemas);
    FieldWriter xml(serializer);
    xml.value(L"VolumeName", volumeName);
    xml.element(L"Clips", [&] {
        for (const ClipInfo& clip : clips)
            xml.element(L"VolumeClipInfo", [&] { storeClip(xml, clip); });
    });

    // Validation comes before saving, so that no bytes are produced from a tree that fails it with
    // an exception.
    XMLManager::validate(*serializer.document(), schemas);
    const Kiv::DataIO::BufferHolder bytes = XMLManager::saveToBuffer(*serializer.document(), /*prettyPrint=*/true);
    KIV_ENFORCE(!bytes.empty(), IOError, L"Could not serialize volume info XML document to memory.");
    return bytes;
}

} // namespace

struct VolumeInfo::Impl {
    std::wstring m_volumeName;
    std::vector<ClipInfo> m_clipInfoList;
    Kiv::DataIO::BufferHolder m_volumeInfoXMLBuffer;
};

VolumeInfo::VolumeInfo() : m_impl(std::make_unique<Impl>()) {}

// A unique_ptr cannot be copied, so the copy gets an Impl of its own; later changes to either
// object leave the other's name and clips alone.
VolumeInfo::VolumeInfo(const VolumeInfo& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

VolumeInfo& VolumeInfo::operator=(const VolumeInfo& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

VolumeInfo::~VolumeInfo() = default;

const wchar_t* VolumeInfo::volumeName() const
{
    return m_impl->m_volumeName.c_str();
}

void VolumeInfo::setVolumeName(const wchar_t* name)
{
    m_impl->m_volumeName = name ? name : L"";
}

std::size_t VolumeInfo::clipInfoCount() const
{
    return m_impl->m_clipInfoList.size();
}

// The reference points into the vector, so a later addClipInfo or clearClipInfoList can leave it
// dangling.
const ClipInfo& VolumeInfo::clipInfoAt(std::size_t index) const
{
    KIV_ENFORCE(index < clipInfoCount(), IndexOutOfBounds, L"Attempting to read inexistent ClipInfo from VolumeInfo.");
    return m_impl->m_clipInfoList[index];
}

void VolumeInfo::addClipInfo(const ClipInfo& clip)
{
    m_impl->m_clipInfoList.push_back(clip);
}

void VolumeInfo::clearClipInfoList()
{
    m_impl->m_clipInfoList.clear();
}

void VolumeInfo::volumeInfoXML(const unsigned char*& data, std::size_t& size) const
{
    Kiv::DataIO::BufferHolder& document = m_impl->m_volumeInfoXMLBuffer;
    if (document.empty())
        document = buildDocument(m_impl->m_volumeName, m_impl->m_clipInfoList);
    // The caller gets a view and not a copy: the bytes stay in the buffer that Impl holds.
    data = document.ptr();
    size = document.size();
}

void VolumeInfo::load(const wchar_t* path)
{
    KIV_ENFORCE(path != nullptr, InvalidValue, L"Cannot load VolumeInfo from a NULL path.");
    const std::wstring file = QVPathUtils::decodeIfFileURL(path);
    const auto document = XMLManager::loadFromFile(file.c_str(), SchemaHelper::volumeInfoSchemaDescriptors());
    if (!document)
        KIV_THROW(IOError, L"Failed to load VolumeInfo from xml file: " << file << L".");
    const xercesc::DOMElement* root = XMLUtils::documentElement(*document);
    // A document without a root element leaves the object as it was.
    if (!root)
        return;

    FieldReader xml(*root);
    xml.value(L"VolumeName", m_impl->m_volumeName);
    // Clips are appended to those already held, so two in the object and three in the file give
    // five.
    for (const xercesc::DOMElement* clip : xml.childrenOf(L"Clips"))
        addClipInfo(loadClip(*clip));
}

} // namespace Vantrel
