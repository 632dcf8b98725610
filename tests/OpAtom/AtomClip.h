#pragma once

#include "Model/Forward.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Types/Values.h"

#include <Vantrel/JobDefinition.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class TempDirectory;

/// The coding of the picture track of an `AtomClip`.
enum class AtomPicture {
    DV50,
    /// 1080p at 36 Mb/s under the private labels that some writers give VC-3, in its atom and in its AAF alike, which
    /// then name no compression ID and give no VCID.
    PrivatelyLabelledVC3,
};

/// A master clip of one picture track, DV50 unless asked otherwise, and mono PCM sound tracks, each in an atom file
/// of our own writer, with the description that its AAF would give. The tape starts at 10:00:00:00 at 25 frames a
/// second.
struct AtomClip {
    struct Track {
        std::string path;
        std::vector<std::string> units; ///< As written, edit unit by edit unit.
    };

    std::vector<Track> tracks; ///< The picture first.
    std::string aafPath;       ///< The AAF of the clip, beside its files.
    Moravel14::Zuvo::Generic::MobID masterMob;
    Vantrel::AssetInfo_ptr description;
    /// What its AAF was made from, for an AAF that holds more.
    std::shared_ptr<const Moravel14::Zuvo::Generic::Filelist> filelist;
};

/// Writes an `AtomClip` edit unit by edit unit. A growing clip is written straight into the folder, each unit visible
/// at once to readers. Sound edit units are numbered per track, so that each differs.
class AtomClipWriter {
public:
    AtomClipWriter(const TempDirectory& folder, int frames, int soundTracks, bool growing,
                   AtomPicture picture = AtomPicture::DV50);
    ~AtomClipWriter();

    /// The same edit unit of every track.
    void writeEditUnit(std::size_t index);
    /// Known once the first unit has been written.
    std::vector<std::string> paths() const;
    /// Closes the files. Its description has the duration of all the units.
    AtomClip finish();

private:
    struct Tracks;
    std::string m_folder;
    AtomPicture m_picture;
    std::unique_ptr<Tracks> m_tracks;
};

AtomClip writeAtomClip(const TempDirectory& folder, int frames, int soundTracks,
                       AtomPicture picture = AtomPicture::DV50);

/// Gives the slots of a master mob of an AAF, by their IDs, the origins that other writers may give them, in the
/// slots' own edit units.
void setMasterSlotOrigins(const std::string& aafPath, const Moravel14::Zuvo::Generic::MobID& masterMob,
                          const std::map<std::uint32_t, std::int64_t>& origins);

/// A job that reads the clip's files, and its AAF if one is given.
Vantrel::JobDefinition opAtomJob(const std::vector<std::string>& paths,
                                 const std::optional<Vantrel::InputMediaCut>& cut = std::nullopt,
                                 const std::string& aafPath = "");

} // namespace TestSupport
