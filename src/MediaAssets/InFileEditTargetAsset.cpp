/*
 * Keeps the settings of an in-place edit together with the edit session that works on the file.
 * The methods for settings store a value or pass it to the base class; the file is opened by the
 * first call of editSession(), which editUnitElementSize(), setOwningSession() and close() go
 * through. A media session attaches with setOwningSession(), which forces the opening, and close()
 * acts only for that same session and then detaches it. The state sits behind a pointer to Impl,
 * which is why const methods can change it.
 */
#include "MediaAssets/InFileEditTargetAsset.h"

#include "Jobs/MediaSessionLogging.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "platform/MXF/Types/Exceptions.h"

namespace Vantrel {

struct InFileEditTargetAsset::Impl {
    // Not owned by the asset: close() compares it by address and sets it back to null.
    MediaSessionInternal* m_owningSession = nullptr;
    std::unique_ptr<IAssetEditSession> m_editSession;
    Rational64 m_editStartPosition{0, 1};
    std::string m_metadataOverrides;
};

InFileEditTargetAsset::InFileEditTargetAsset(const UserProductInfo& product) : m_impl(std::make_unique<Impl>())
{
    setUserProductInfo(product);
}

// The edit session may still write the metadata, and needs the asset's settings for it.
InFileEditTargetAsset::~InFileEditTargetAsset()
{
    // Reset while Impl is still whole. Left to Impl's own destruction, members would go in reverse
    // order of declaration, and m_metadataOverrides and m_editStartPosition would be gone before
    // the session that may read them.
    m_impl->m_editSession.reset();
}

void InFileEditTargetAsset::setEditStartPosition(const Core::Rational& seconds)
{
    VANTREL_LOG_INFO(L"InFileEditTargetAsset::setEditStartPosition: " << seconds.numerator() << L"/"
                                                                      << seconds.denominator());
    // 0/0 would be taken as the start of the file, and the edit would write over units that the host never named.
    KIV_REQUIRE(seconds.denominator() != 0, InvalidValue,
                L"The edit start position " << seconds.numerator()
                                            << L"/0 s has a denominator of 0, which is no time: give it as a fraction "
                                               L"of seconds whose denominator is not 0.");
    // Reached only with a nonzero denominator, so a rejected call leaves the earlier position in
    // place, which is 0/1 at first.
    m_impl->m_editStartPosition = Rational64(seconds.numerator(), seconds.denominator());
}

const Rational64& InFileEditTargetAsset::editStartPosition() const
{
    return m_impl->m_editStartPosition;
}

void InFileEditTargetAsset::setMetadataOverrides(const char* document)
{
    if (document) {
        VANTREL_LOG_INFO(L"InFileEditTargetAsset::setMetadataOverrides: " << document);
        m_impl->m_metadataOverrides = document;
    } else {
        VANTREL_LOG_INFO(L"InFileEditTargetAsset::setMetadataOverrides: cleared.");
        // Null and an empty document leave the same state, an empty string.
        m_impl->m_metadataOverrides.clear();
    }
}

const std::string& InFileEditTargetAsset::metadataOverrides() const
{
    return m_impl->m_metadataOverrides;
}

void InFileEditTargetAsset::setTargetPresets(const char* document)
{
    if (document) {
        VANTREL_LOG_INFO(L"InFileEditTargetAsset::setTargetPresets: " << document);
        presetsAndOverrides(document);
    } else {
        VANTREL_LOG_INFO(L"InFileEditTargetAsset::setTargetPresets: cleared.");
        clearPresetsAndOverrides();
    }
}

// Opens the file if no earlier call did, so it can fail with the errors of editSession() too.
Core::UInt64 InFileEditTargetAsset::editUnitElementSize(std::size_t trackIndex, const Core::Rational& seconds) const
{
    return editSession().editUnitElementSize(trackIndex, Rational64(seconds.numerator(), seconds.denominator()));
}

IAssetEditSession& InFileEditTargetAsset::editSession() const
{
    if (!m_impl->m_editSession) {
        // Tested only while no session is open: a kind that is changed later does not affect a
        // file already opened.
        if (assetKind() != SINGLE_ITEM_MXF_MEDIA_ASSET)
            KIV_THROW(InvalidFormat,
                      L"Asset kind "
                          << Kiv::Basic::enumToWString(assetKind())
                          << L" is not supported for in-file editing. An edit in place edits an OP1a file: give the "
                             L"asset the kind SINGLE_ITEM_MXF_MEDIA_ASSET.");
        m_impl->m_editSession = openMXFInFileEditSession(*this);
    }
    return *m_impl->m_editSession;
}

MediaSessionInternal* InFileEditTargetAsset::owningSession() const
{
    return m_impl->m_owningSession;
}

void InFileEditTargetAsset::setOwningSession(MediaSessionInternal* session) const
{
    VANTREL_LOG_INFO(L"InFileEditTargetAsset::setOwningSession");
    if (session)
        MediaSessionLogging::logJobDefinition(session->jobDefinition());
    // Set before the opening and taken back if that throws, so an owner that is still set after
    // this call means that the file is open. A null session skips the logging but opens the file
    // all the same.
    m_impl->m_owningSession = session;
    try {
        editSession();
    } catch (...) {
        m_impl->m_owningSession = nullptr;
        throw;
    }
}

void InFileEditTargetAsset::close(MediaSessionInternal& session) const
{
    VANTREL_LOG_INFO(L"InFileEditTargetAsset::close");
    MediaSessionLogging::logJobDefinition(session.jobDefinition());
    // A session that could not open the file, or another job's, has nothing to write.
    if (&session != m_impl->m_owningSession)
        return;

    // Cleared whatever happens: the session that closes is being destroyed, and no later attempt may reach it.
    struct Detach {
        Impl& impl;
        ~Detach() { impl.m_owningSession = nullptr; }
    } detach{*m_impl};

    // The owner matched, so setOwningSession() has already opened the file and editSession() just
    // returns that session. Exceptions of other types pass on to the caller, and Detach clears the
    // owner on that path as well.
    try {
        editSession().close(session);
    } catch (const MXF::SDK::Exceptions::BaseException& error) {
        VANTREL_LOG_ERROR(L"MXF::SDK exception occurred while updating target file metadata: "
                          << error.what() << L". No metadata will be updated in the target asset.");
    }
}

} // namespace Vantrel
