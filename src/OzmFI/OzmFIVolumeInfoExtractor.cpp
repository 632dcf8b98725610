/*
 * Turns one media file into a volume with at most one clip, and writes a clip-reference XML file
 * that stands for it. The public class only forwards to its Impl, whose three strings never
 * change, so every extraction starts from the same paths. An extraction checks the paths, asks a
 * media session for a container handler, saves the reference with that handler's ID and name, and
 * lastly reads the clip's metadata through the same handler.
 */
#include "OzmFI/OzmFIVolumeInfoExtractor.h"

#include "Core/TimeUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Model/AssetInfo.h"
#include "OzmFI/OzmFIAssetInfoExtractor.h"
#include "OzmFI/OzmFIMediaSession.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/UzoUtils.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/JobDefinition.h>

#include <filesystem>

namespace Vantrel::OzmFI {

namespace FileIO = Kiv::DataIO::FileIO;

class OzmFIVolumeInfoExtractor::Impl {
public:
    Impl(std::wstring mediaRootPath, std::wstring outputFolder, std::wstring namePrefix)
        : m_mediaRootPath(std::move(mediaRootPath)), m_ozmfiFileOutputFolder(std::move(outputFolder)),
          m_clipRefNamePrefix(std::move(namePrefix))
    {
    }

    VolumeInfo extract() const
    {
        KIV_ENFORCE(!m_ozmfiFileOutputFolder.empty(), OperationNotAllowed,
                    L"Empty path of the *.ozmfi-file output folder was specified.");
        // An existing path must be a folder, and a missing one is created. This comes before the
        // media path is looked at, so a new folder can remain after a refusal below.
        if (FileIO::exists(m_ozmfiFileOutputFolder)) {
            if (!FileIO::is_directory(m_ozmfiFileOutputFolder))
                KIV_THROW(OperationNotAllowed, L"Path specified as the *.ozmfi-file output folder ('"
                                                   << m_ozmfiFileOutputFolder << L"') is a path to file.");
        } else if (!FileIO::create_directories(m_ozmfiFileOutputFolder)) {
            KIV_THROW(OperationNotAllowed,
                      L"The *.ozmfi-file output folder ('" << m_ozmfiFileOutputFolder << L"') can't be created.");
        }
        KIV_ENFORCE(!m_mediaRootPath.empty(), OperationNotAllowed, L"Path for volume root folder or file is empty.");
        if (!FileIO::exists(m_mediaRootPath))
            KIV_THROW(IOError,
                      L"The Volume root folder or file specified does not exist: '" << m_mediaRootPath << L"'.");
        KIV_ENFORCE(!FileIO::is_empty(m_mediaRootPath), IOError, L"Volume root folder or file is empty.");
        // Only a regular file gets past this point, so `extractFile` need not deal with folders.
        if (!FileIO::is_regular_file(m_mediaRootPath))
            KIV_THROW(NotImplemented, L"Vantrel doesn't support handling Volumes via Ozm|FI.");
        return extractFile();
    }

private:
    VolumeInfo extractFile() const
    {
        VolumeInfo volume;
        // Set before a handler is sought, so the volume without clips that is returned when there
        // is none carries this name too.
        volume.setVolumeName(L"Unknown");
        ClipReference reference;
        reference.m_mediaFilePath = m_mediaRootPath;

        // Declared before the handler, so that the handler is released first when the function
        // ends.
        const OzmFIMediaSession session{JobDefinition()};
        const UzoPtr<Pelk::IContainerBase> handler = session.getContainer().queryContainerHandler(reference);
        if (!handler)
            return volume;

        _uzoUID id{};
        handler->GetContainerHandlerID(&id);
        // If this stays null, the reference gets an empty handler name rather than a null pointer.
        const _uzoUTF8Char* description = nullptr;
        handler->GetContainerHandlerDescription(&description);
        reference.m_containerHandlerID = std::make_shared<MXF::SDK::Types::UUID>(Utilities::toMxfUuid(id));
        reference.m_containerHandlerName = std::make_shared<std::wstring>(
            description ? Utilities::convertUzoUTF8String(Utilities::UzoUTF8String(description)) : std::wstring());

        using namespace MXF::SDK::Platform;
        const std::wstring path =
            widePath(pathOf(m_ozmfiFileOutputFolder) /
                     pathOf(Utilities::QVPathUtils::localTimeFileName(m_clipRefNamePrefix, L".ozmfi")));
        Kiv::XML::XercesXMLSerializer serializer(L"ClipReference",
                                                 Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors());
        // The handler's ID and name must be in the reference by now, since this is the content
        // that goes to disk.
        reference.store(serializer);
        constexpr bool prettyPrint = true;
        // The file is saved before the metadata is read, so it stays behind when a step below
        // throws, as for a clip without a Material ID.
        Kiv::XML::XMLManager::saveToFile(*serializer.document(), path.c_str(), prettyPrint);

        constexpr bool extractionFlag = false;
        const AssetInfo_ptr clip = OzmFIAssetInfoExtractor().extract(*handler, extractionFlag);
        KIV_ENFORCE(clip->m_materialID.has_value(), InvalidElement,
                    L"Ozm|FI clip extracted metadata doesn't have Material ID.");
        const auto editRate = AssetInfoHandler::computeEditRate(*clip);
        const std::wstring masterMobID = Kiv::Utilities::StringHelper::toString(*clip->m_materialID);
        // The clip's path is that of the new .ozmfi file, not of the media file. The edit rate is
        // computed first because the duration is converted with it; a missing material name
        // becomes an empty text.
        volume.addClipInfo(ClipInfo(path.c_str(), clip->m_materialName ? clip->m_materialName->c_str() : L"",
                                    masterMobID.c_str(), Core::convertSecondsToUnits(clip->m_duration, editRate),
                                    editRate, clip->m_startTimecode));
        return volume;
    }

    const std::wstring m_mediaRootPath;
    const std::wstring m_ozmfiFileOutputFolder;
    const std::wstring m_clipRefNamePrefix;
};

// The pointers become `std::wstring` objects here, so none may be null, and the caller's buffers
// are not needed afterwards.
OzmFIVolumeInfoExtractor::OzmFIVolumeInfoExtractor(const wchar_t* mediaRootPath, const wchar_t* outputFolder,
                                                   const wchar_t* namePrefix)
    : m_impl(std::make_unique<Impl>(mediaRootPath, outputFolder, namePrefix))
{
}

OzmFIVolumeInfoExtractor::~OzmFIVolumeInfoExtractor() = default;

VolumeInfo OzmFIVolumeInfoExtractor::extract()
{
    return m_impl->extract();
}

} // namespace Vantrel::OzmFI
