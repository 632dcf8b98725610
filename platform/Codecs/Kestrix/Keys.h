#pragma once

#include "platform/Codecs/Kestrix/Node.h"

// The keys of nodes and of their fields. Each field's comment names its stored type.
namespace codecs {

/// The root of an uncompressed format.
inline constexpr std::uint32_t node_media_format = fourcc("mfmt");
inline constexpr std::uint32_t mfmt_encoding = fourcc("menc");   ///< `_uzoUID`
inline constexpr std::uint32_t mfmt_media_type = fourcc("mtyp"); ///< `kxfourcc_t`
inline constexpr std::uint32_t media_type_video = fourcc("vtyp");
inline constexpr _uzoUID nib_encType_uvideo = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B01");

inline constexpr std::uint32_t node_video_color = fourcc("vclr");
inline constexpr std::uint32_t vclr_color_model = fourcc("cmdl");     ///< `kxstring_t`, one character a component
inline constexpr std::uint32_t vclr_color_depth = fourcc("cdep");     ///< array of `std::uint8_t`
inline constexpr std::uint32_t vclr_horizontal_subs = fourcc("hsub"); ///< array of `std::uint8_t`
inline constexpr std::uint32_t vclr_vertical_subs = fourcc("vsub");   ///< array of `std::uint8_t`
inline constexpr std::string_view color_model_xyz = "\xD8\xD9\xDA";

inline constexpr std::uint32_t node_uncompressed_video = fourcc("uncv");
inline constexpr std::uint32_t uncv_pixel_format = fourcc("pfmt"); ///< `kxfourcc_t`
inline constexpr std::uint32_t uncv_row_bytes = fourcc("rbts");    ///< array of `std::uint64_t`, one a plane

inline constexpr std::uint32_t node_aaf_video = fourcc("aafv");
inline constexpr std::uint32_t aafv_frame_layout = fourcc("frlt");    ///< `std::uint8_t`
inline constexpr std::uint32_t aafv_sampled_width = fourcc("splw");   ///< `std::uint32_t`
inline constexpr std::uint32_t aafv_sampled_height = fourcc("splh");  ///< `std::uint32_t`
inline constexpr std::uint32_t aafv_sampled_topness = fourcc("stop"); ///< `std::uint8_t`
inline constexpr std::uint32_t aafv_field_dominance = fourcc("fdom"); ///< `std::uint8_t`

inline constexpr std::uint32_t node_linear_pcm = fourcc("lpcm");
inline constexpr std::uint32_t lpcm_sample_format = fourcc("sfmt"); ///< `kxfourcc_t`
inline constexpr std::uint32_t node_audio_config = fourcc("acfg");
inline constexpr std::uint32_t acfg_channel_layout = fourcc("chls"); ///< `kxfourcc_t`

// The parameters of a transform.
inline constexpr std::uint32_t node_codec_encode = fourcc("cenc");
inline constexpr std::uint32_t node_codec_decode = fourcc("cdec");
inline constexpr std::uint32_t cdec_downscaling_mode = fourcc("dsmd"); ///< `std::uint8_t`
enum downscaling_mode_t : std::uint8_t { downscaling_none = 1 };
inline constexpr std::uint32_t node_color_conversion_v1 = fourcc("ccv1");
inline constexpr std::uint32_t ccv1_conversion_type = fourcc("cctp"); ///< `kxfourcc_t`
inline constexpr std::uint32_t color_conversion_601 = fourcc("c601");
inline constexpr std::uint32_t color_conversion_709 = fourcc("c709");

/// A driver's lanes work on as many threads as the product of the two fields, and no more than the CPUs on which
/// the process may run; a plan may give each lane's codec more (`TransformPlan::instanceThreadsPerLaneThread`).
inline constexpr std::uint32_t node_driver_allocation = fourcc("dalc");
inline constexpr std::uint32_t dalc_threads_per_worker = fourcc("ncor"); ///< `std::uint32_t`
inline constexpr std::uint32_t dalc_workers = fourcc("nwrk");            ///< `std::uint32_t`
/// Unless 0, a bound on those threads where the lanes code every unit alike (`TransformPlan::historyFree`), so that
/// fewer lanes change no byte of what they make. `std::uint32_t`.
inline constexpr std::uint32_t dalc_most_threads_alike = fourcc("mlik");

// The GOP closer's configuration and its answer; every field is a `std::uint64_t`.
inline constexpr std::uint32_t node_closer_config = fourcc("ccon");
inline constexpr std::uint32_t ccon_thread_count = fourcc("cbcn");
inline constexpr std::uint32_t ccon_desired_start_point = fourcc("cdsp");
inline constexpr std::uint32_t node_closer_aux = fourcc("caux");
inline constexpr std::uint32_t caux_stream_type = fourcc("csty");
inline constexpr std::uint32_t caux_origin = fourcc("corg");

} // namespace codecs
