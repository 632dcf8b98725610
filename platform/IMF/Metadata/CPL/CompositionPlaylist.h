#pragma once

#include "platform/IMF/Metadata/CPL/Resources.h"

#include <vector>

namespace IMF::SDK::Metadata::CPL {

/// The kinds of virtual track, by the element that holds their sequences (ST 2067-2, ST 2067-3).
enum SequenceType {
    MAIN_IMAGE = 0,
    MAIN_AUDIO = 1,
    SUBTITLES = 2,
    HEARING_IMPAIRED_CAPTIONS = 3,
    VISUALLY_IMPAIRED_TEXT = 4,
    COMMENTARY = 5,
    KARAOKE = 6,
    ANCILLARY_DATA = 7,
    MARKER = 8,
    OTHER_SEQUENCE = 9, ///< Any other element of a sequence list, as later applications add them.
};

/// The application a composition follows, named in its ApplicationIdentification.
enum ApplicationIdentification {
    APPLICATION_2_ST_2067_20_2016,
    APPLICATION_2E_ST_2067_21_2016,
};

/// The resources of one virtual track within a segment, in playing order. `id` is the sequence's own; `trackId`
/// names the virtual track, the same in every segment.
class Sequence final : public IdentifiableIMFObject {
public:
    Sequence(SequenceType type, const Types::UUID& trackId, const Types::UUID& id = Types::UUID::createUnique())
        : IdentifiableIMFObject(id), m_type(type), m_trackId(trackId)
    {
    }

    SequenceType sequenceType() const { return m_type; }
    const Types::UUID& trackId() const { return m_trackId; }

    std::size_t resourceCount() const { return m_resources.size(); }
    /// Throws `IMFSDKException` beyond the end.
    Core::IMFSDKPtr<const BaseResource> resource(std::size_t index) const;
    void appendResource(Core::IMFSDKPtr<BaseResource> resource);

private:
    SequenceType m_type;
    Types::UUID m_trackId;
    std::vector<Core::IMFSDKPtr<BaseResource>> m_resources;
};

/// A stretch of the composition in which all sequences play side by side.
class Segment final : public IdentifiableIMFObject {
public:
    explicit Segment(const Types::UUID& id = Types::UUID::createUnique()) : IdentifiableIMFObject(id) {}

    std::size_t sequenceCount() const { return m_sequences.size(); }
    /// In document order; throws `IMFSDKException` beyond the end.
    Core::IMFSDKPtr<const Sequence> sequence(std::size_t index) const;
    void appendSequence(Core::IMFSDKPtr<Sequence> sequence);

private:
    std::vector<Core::IMFSDKPtr<Sequence>> m_sequences;
};

/// The timecode of the composition's first edit unit.
class CompositionTimecode final : public IMFObject {
public:
    CompositionTimecode(bool dropFrame, std::uint8_t timecodeRate, std::int64_t startFrameCount)
        : m_dropFrame(dropFrame), m_rate(timecodeRate), m_startFrameCount(startFrameCount)
    {
    }

    bool timecodeDropFrame() const { return m_dropFrame; }
    std::uint8_t timecodeRate() const { return m_rate; }
    /// The start address as a count of frames since midnight.
    std::int64_t toFrameCounter() const { return m_startFrameCount; }

private:
    bool m_dropFrame;
    std::uint8_t m_rate;
    std::int64_t m_startFrameCount;
};

/// A composition playlist (ST 2067-3), read from a file or built to be written by the packager.
class CompositionPlaylist final : public IdentifiableIMFObject {
public:
    /// Reads the document. Throws `IMFSDKException` for a file that cannot be read, that is not a composition
    /// playlist, or that lacks what this class holds or gives it a value it cannot hold (a rate whose denominator
    /// is not above zero, for instance). Compositions of any number of segments and sequences of any kind are read.
    explicit CompositionPlaylist(const std::wstring& path);

    CompositionPlaylist(const Types::DateTime& issueDate, const Types::UserText& contentTitle,
                        const Types::Rational& editRate, ApplicationIdentification application);

    const Types::DateTime& issueDate() const { return m_issueDate; }
    const Types::UserText& contentTitle() const { return m_contentTitle; }
    const Types::Rational& editRate() const { return m_editRate; }
    /// Empty for a document read that names none.
    const std::vector<std::wstring>& applicationIdentifications() const { return m_applications; }

    const std::optional<Types::UserText>& issuer() const { return m_issuer; }
    const std::optional<Types::UserText>& creator() const { return m_creator; }
    void setIssuer(const Types::UserText& issuer) { m_issuer = issuer; }
    void setCreator(const Types::UserText& creator) { m_creator = creator; }

    /// Null when the composition has none.
    const CompositionTimecode* compositionTimecode() const { return m_timecode.get(); }
    void setCompositionTimecode(Core::IMFSDKPtr<CompositionTimecode> timecode) { m_timecode = std::move(timecode); }

    std::size_t segmentsCount() const { return m_segments.size(); }
    /// Throws `IMFSDKException` beyond the end.
    Core::IMFSDKPtr<const Segment> segment(std::size_t index) const;
    void appendSegment(Core::IMFSDKPtr<Segment> segment);

    /// The document, with an essence descriptor for each track file whose resource carries one.
    std::string toXML() const;

private:
    Types::DateTime m_issueDate;
    Types::UserText m_contentTitle;
    Types::Rational m_editRate;
    std::vector<std::wstring> m_applications;
    std::optional<Types::UserText> m_issuer;
    std::optional<Types::UserText> m_creator;
    Core::IMFSDKPtr<CompositionTimecode> m_timecode;
    std::vector<Core::IMFSDKPtr<Segment>> m_segments;
};

} // namespace IMF::SDK::Metadata::CPL
