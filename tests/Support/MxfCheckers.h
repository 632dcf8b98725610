#pragma once

#include <string>

namespace TestSupport {

/// Fails the test unless ffmpeg decodes the whole file, MediaInfo finds it complete and GStreamer
/// demultiplexes it. No one of them sees every fault.
void expectPlayableMxf(const std::string& path);

/// The same without GStreamer, whose version 1.22 cannot cut up a clip of frames of varying size and does not know the
/// newer frame wrappings of JPEG 2000 (ST 422).
void expectDecodableMxf(const std::string& path);

/// MediaInfo's answer to a query such as "Video;%Width%", without the line end.
std::string mediaInfo(const std::string& path, const std::string& query);

} // namespace TestSupport
