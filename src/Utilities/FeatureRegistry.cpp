/*
 * Keeps the names of the active toggles and a cache of objects built under them, both behind one
 * mutex. Settings come in through `load`, which hands each entry to `setFeatureActive`; there the
 * name is stored, logged and checked against the table of known names. A real change of state
 * empties the cache, so the next request for an item runs its factory again under the new toggles.
 */
#include "Utilities/FeatureRegistry.h"

#include "Kiv/Log.h"

#include <Vantrel/Features.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <unordered_map>

namespace Vantrel::Utilities {
namespace {

using ItemCache = std::unordered_map<const void*, std::any>;

/// The toggles that the library reads.
constexpr std::wstring_view knownFeatures[] = {
    Features::ALLOW_SAMEEDITRATE_INTERLACING,
    Features::ALLOW_TIMECODELESS_PRECOMPUTES,
    Features::OZM_DISABLE_CLIPS_WITHOUT_VIDEO,
    Features::KX_AVC_ENCODE_VUI_COLOR,
    Features::KX_AVC_HIGHRES_PROXY,
    Features::KX_AVC_RP2027,
    Features::KX_CUTTER,
    Features::KX_DV,
    Features::KX_JFIF,
    Features::KX_MPEG_1_LAYER_II,
    Features::KX_MPEG_1_LAYER_III,
    Features::KX_MPEG2,
    Features::KX_PRORES,
    Features::ENABLE_IDR_PIC_ID_ZERO_FIXER,
    Features::ENABLE_IMF,
    Features::MORAVEL14_LEGACY_ESSENCE_CONTAINER_LABEL,
    Features::IGNORE_MXF_OP1A_MATERIAL_PACKAGE_NAME,
    Features::INSERT_DEFAULT_VIDEO_LEVELS,
    Features::OP1A_RP2027_CDCI_DESCRIPTOR,
    Features::OP1A_DO_NOT_SERIALIZE_LAST_INDEX_SEGMENT_BEFORE_FOOTER,
    Features::OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES,
    Features::OPATOM_EWC_CBE_INDEX_PRECEDES_ESSENCE,
    Features::OPATOM_MEDIA_STORAGE_EXTENDED_NAME_ID,
    Features::OPATOM_MEDIA_WRITER_RETRY_FINAL_FILE_MOVE,
    Features::OPATOM_SERIALIZE_DISTINGUISHED_DURATION,
    Features::OPATOM_SERIALIZE_EWC_KNOWN_DURATION,
    Features::OPATOM_VALIDATE_PHYSICAL_TIMECODE_IDENTITY,
    Features::RDD9_ENFORCE_SEQUENCE_ENCODE_ABSENCE,
    Features::SERIALIZE_VBE_BYTE_COUNT,
    Features::SET_XDCAM_PRECHARGE_WITH_ORIGIN,
    Features::SUPPORT_32BIT_FLOAT_AUDIO,
    Features::UNIFORM_MEDIA_LOCATORS,
    Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019,
};

/// A toggle that no code reads is most often a misspelt one, which would otherwise change nothing unseen.
void warnOfUnknown(std::wstring_view name, bool active)
{
    // An unknown name is only reported here; `setFeatureActive` has stored it by then, and
    // `isFeatureActive` answers for it like any other.
    if (std::ranges::find(knownFeatures, name) != std::end(knownFeatures))
        return;
    VANTREL_LOG_WARN(L"The feature toggle '" << name << L"' is set " << (active ? L"active" : L"inactive")
                                             << L", but the library reads no toggle of that name, so it changes "
                                                L"nothing: the toggles are those of Vantrel/Features.h, whose names "
                                                L"are compared exactly, case and all.");
}

/// Start-up logs every toggle that the settings name, so the line is built by appending rather than through a stream.
void logToggle(std::wstring_view name, bool active)
{
    VANTREL_LOG_TEXT(Kiv::Log::Level::Info, std::wstring(L"Vantrel has ")
                                                .append(active ? L"activated" : L"deactivated")
                                                .append(L" feature: ")
                                                .append(name)
                                                .append(L"."));
}

} // namespace

struct FeatureRegistry::Impl {
    // Recursive because a factory runs with the lock held and may ask `isFeatureActive` on the
    // same thread; a plain mutex would deadlock there.
    std::recursive_mutex mutex;
    // The transparent comparator lets `contains` take a string view without building a
    // `std::wstring` for each query.
    std::set<std::wstring, std::less<>> activeNames;
    // Keyed by address alone, so two callers that pass the same pointer share one item.
    ItemCache cache;
};

FeatureRegistry::FeatureRegistry() : m_impl(std::make_unique<Impl>()) {}

FeatureRegistry::~FeatureRegistry() = default;

FeatureRegistry& FeatureRegistry::instance()
{
    static FeatureRegistry registry;
    return registry;
}

bool FeatureRegistry::isFeatureActive(std::wstring_view name) const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->activeNames.contains(name);
}

void FeatureRegistry::setFeatureActive(std::wstring_view name, bool active)
{
    const std::lock_guard lock(m_impl->mutex);
    // Both operations tell whether the set changed: activating a toggle twice gives true, then
    // false. The second call therefore leaves the cached items alone, though it is still logged.
    const bool changed =
        active ? m_impl->activeNames.emplace(name).second : m_impl->activeNames.erase(std::wstring(name)) != 0;
    if (changed)
        m_impl->cache.clear();
    logToggle(name, active);
    warnOfUnknown(name, active);
}

void FeatureRegistry::clear()
{
    const std::lock_guard lock(m_impl->mutex);
    // With nothing active no toggle changes, so the cached items remain valid and are kept.
    if (m_impl->activeNames.empty())
        return;
    // The names must be logged while the set still holds them.
    for (const std::wstring& name : m_impl->activeNames)
        logToggle(name, false);
    m_impl->activeNames.clear();
    m_impl->cache.clear();
}

void FeatureRegistry::load(const std::vector<FeatureToggleSetting>& toggles)
{
    // Adds to the present state without clearing it first. If a name occurs twice, the later entry
    // wins. The lock is taken per entry, so another thread can see a list half applied.
    for (const FeatureToggleSetting& toggle : toggles)
        setFeatureActive(toggle.name, toggle.active);
}

std::any FeatureRegistry::cachedItemInternal(const void* key, const std::function<std::any()>& factory)
{
    const std::lock_guard lock(m_impl->mutex);
    if (const auto cached = m_impl->cache.find(key); cached != m_impl->cache.end())
        return cached->second;
    // The factory finishes before anything is inserted, so one that throws leaves no entry and the
    // next call tries again. Callers get a copy of the `std::any`; for `cachedItem` that shares
    // ownership, and the object outlives a clearing of the cache.
    return m_impl->cache.emplace(key, factory()).first->second;
}

} // namespace Vantrel::Utilities
