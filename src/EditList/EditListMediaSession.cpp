#include "EditList/EditListMediaSession.h"

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "Jobs/InputFiles.h"

namespace Vantrel::EditList {

EditListMediaSession::EditListMediaSession(const JobDefinition& job) : MediaSessionInternal(job)
{
    m_locatorMapParser.parse(jobDefinition());
    // An edit in place is opened with the session, before the composition leads to the files of its sources: one of
    // them would be refused only as the edit's own claim on it, as if another job edited it.
    m_container.sourceSessionManager().setRegistrationCheck(
        [this](const FileBasedAsset& source) { refuseEditingWhatIsRead(jobDefinition(), source); });
}

std::vector<std::wstring> EditListMediaSession::filesReadThroughTheInput() const
{
    // A clip's source is opened, and registered, only as its section is reached, which may be after the target has
    // opened its files: the sources name theirs before.
    std::vector<std::wstring> files = m_container.sourceSessionManager().registeredFiles();
    const EditListInfo_ptr& editList = m_container.editListInfo();
    for (std::size_t trackIndex = 0; editList && trackIndex < editList->tracksCount(); ++trackIndex) {
        const EditTrack& track = *editList->track(trackIndex);
        for (std::size_t clipIndex = 0; clipIndex < track.clipsCount(); ++clipIndex) {
            if (const IEditSource_ptr& source = track.clip(clipIndex)->source()) {
                const std::vector<std::wstring> more = source->mediaFiles();
                files.insert(files.end(), more.begin(), more.end());
            }
        }
    }
    return files;
}

} // namespace Vantrel::EditList
