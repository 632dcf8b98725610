#pragma once

#include "EditList/Forward.h"
#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeCode.h"

#include <Vantrel/QVBufferHolder.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Vantrel::EditList {

/// A composition: edit tracks that play in parallel on one timeline, and the timecode of its first frame. Times are
/// exact rationals of seconds; nothing is rounded to frames.
///
/// Its document form is "EditListInfo.xsd". Tracks are shared pointers; `clone` makes independent copies.
class EditListInfo final : public Kiv::ISerializable {
public:
    EditListInfo() = default;

    std::size_t tracksCount() const { return m_tracks.size(); }
    EditTrack_const_ptr track(std::size_t index) const { return m_tracks[index]; }
    const EditTrack_ptr& track(std::size_t index) { return m_tracks[index]; }
    void appendTrack(EditTrack_ptr track) { m_tracks.push_back(std::move(track)); }
    void eraseTrack(std::size_t index);
    void clearTracks() { m_tracks.clear(); }

    const MXF::SDK::Utils::TimeCode& startTimeCode() const { return m_startTimeCode; }
    void setStartTimeCode(const MXF::SDK::Utils::TimeCode& timeCode) { m_startTimeCode = timeCode; }

    /// The rate of all tracks; 0/1 without tracks. Throws `InvalidStructure` when set rates differ.
    MXF::SDK::Templates::Rational<int> editRate() const;

    /// Compares what plays: tracks, rates, clips and sources, not track identifiers, channels or timecode.
    bool operator==(const EditListInfo& other) const;
    /// One line for each difference that `operator==` sees; empty for equal lists.
    std::wstring dumpDifferences(const EditListInfo& other) const;

    /// Adds the tracks of a root element to those already held.
    void load(const xercesc::DOMElement& element);
    /// Parses and validates a whole document. Throws `IOError` for one that is malformed or invalid.
    void load(const unsigned char* data, std::size_t size);
    void store(Kiv::ISerializer& serializer) const override;
    /// The whole document, validated. Throws `ParseError` for a list that the schema refuses, such as one without
    /// tracks or with a compound source track.
    DataIO::QVBufferHolder editListInfoXML() const;

    EditListInfo_ptr clone() const;

    /// `EditTrack::normalize` and `EditTrack::trim` of every track.
    void normalize();
    void trim(const MXF::SDK::Templates::Rational<long long>& start,
              const MXF::SDK::Templates::Rational<long long>& duration);

private:
    std::vector<EditTrack_ptr> m_tracks;
    MXF::SDK::Utils::TimeCode m_startTimeCode;
};

} // namespace Vantrel::EditList
