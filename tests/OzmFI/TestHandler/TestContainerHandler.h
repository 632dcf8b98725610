#pragma once

// A container handler over a plain test format, built from the public headers alone, and the files of that format:
//
//     "PKT1", track count (u32), then per track: number (u32), sample duration, start time and origin (three
//     rationals of two i64), key-frame interval (u32), unit count (u32), then per unit its size (u32) and bytes.
//
// Unit i of a track covers [start - origin + i * duration, ...). A request is answered from the handler's own thread
// with one sample-response sequence that begins at the key frame before its start; a unit comes in two descriptions
// unless the behaviour says otherwise.

#include <Vantrel/Plugins/Pelk.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#define OZMFI_TEST_HANDLER_API __attribute__((visibility("default")))

namespace OzmFITest {

struct TrackContent {
    std::uint32_t number = 1;
    _uzoRational64 sampleDuration{1, 25};
    _uzoRational64 start{0, 1};
    _uzoRational64 origin{0, 1};
    std::uint32_t keyInterval = 1;
    std::vector<std::string> units;
};

/// Writes the file; gives its path.
OZMFI_TEST_HANDLER_API std::string writeContainerFile(const std::string& path, const std::vector<TrackContent>& tracks);

/// What the handlers of one class do, and what they saw.
struct HandlerBehaviour {
    std::string magic = "PKT1";
    /// Whether a unit comes in two descriptions or in one.
    bool splitUnits = true;
    /// Given as the handler's metadata.
    std::string aafBytes;
    std::atomic<int> initializations{0};
    std::atomic<int> closes{0};
    std::atomic<int> pendingRequests{0};
    std::atomic<int> liveHandlers{0};
    /// The sample requests, as "track:start+duration flags", in arrival order.
    std::vector<std::string> requests;
    std::mutex requestsMutex;
};

/// A new handler of that class, with one reference for the caller.
OZMFI_TEST_HANDLER_API IUzoUnknown* createTestContainerHandler(const _uzoUID& classId, HandlerBehaviour& behaviour);

inline constexpr _uzoUID handlerA = uzoUid("6E7F1A20-0B3C-4D5E-8F90-A1B2C3D4E5F1");
inline constexpr _uzoUID handlerB = uzoUid("6E7F1A20-0B3C-4D5E-8F90-A1B2C3D4E5F2");

} // namespace OzmFITest
