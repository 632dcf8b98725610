#pragma once

#include "platform/MXF/Essence/EditUnit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MXF::SDK::GenericContainer {

/// Takes coded frames in stored order and gives them back with their index entries. A frame waits until it is known
/// which one is displayed in its place, which is as long as a decoder would wait.
class PictureSequence {
public:
    enum class Type : char { I = 'I', P = 'P', B = 'B' };

    struct Picture {
        Type type = Type::I;
        bool isKeyFrame = false; ///< Decoding can start here, but for pictures that are displayed before it.
        bool isClosed = false;   ///< Of a key frame: decoding can start here for those too.
        bool hasSequenceHeader = false;
        bool isIDR = false;
        bool restartsOrder = false; ///< Every earlier picture is displayed before it.
        std::int64_t order = 0;     ///< Rises in display order; equal ones are displayed as stored.
        unsigned reorderDepth = 0;  ///< The most frames that are stored before any other and displayed after it.
    };

    /// A group runs from a key frame to the next.
    struct Statistics {
        std::uint64_t frames = 0;
        std::uint64_t bytes = 0;
        std::uint16_t maxGOP = 0;
        std::uint16_t maxBPictures = 0; ///< In a row.
        bool constantBPictures = true;
        bool closedGOPs = true;
        bool identicalGOPs = true;
        bool intraOnly = true;
    };

    void push(EditUnit unit, const Picture& picture);

    /// No more frames will come.
    void flush() { settleDisplayOrder(0); }

    bool pop(EditUnit& unit);
    bool empty() const { return m_waiting.empty(); }
    const EditUnit& front() const { return m_waiting.front(); }
    const Statistics& statistics() const { return m_statistics; }

private:
    void setKeyFrameOffsetAndFlags(EditUnit& unit, const Picture& picture);
    void settleDisplayOrder(std::size_t mayStayUndisplayed);
    void count(const Picture& picture, std::uint64_t bytes);
    void countGroup(const Picture& picture);

    std::vector<EditUnit> m_waiting;
    std::size_t m_settled = 0; ///< So many of the waiting units have their temporal offset.
    std::int64_t m_popped = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_undisplayed; ///< Order and stored position.

    std::int64_t m_keyPosition = 0;
    std::int64_t m_previousKeyPosition = 0;
    std::optional<Picture> m_key; ///< While pictures that are displayed before it may still come.

    Statistics m_statistics;
    std::string m_firstGroup;
    std::uint64_t m_groups = 0;
    std::uint64_t m_groupLength = 0;
    std::uint64_t m_bPictureRun = 0;
    std::optional<std::uint64_t> m_usualBPictureRun;
};

} // namespace MXF::SDK::GenericContainer
