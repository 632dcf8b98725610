/*
 * Gives each ContainerTemplate value the text that stands for it, in a constant array from which
 * the EnumToStringMap specialization is built.
 */
#include "PresetsAndOverrides/ContainerTemplate.h"

namespace Kiv::Basic {

namespace {

using Vantrel::PresetsAndOverrides::ContainerTemplate;

// A new enumerator needs a row here as well; the compiler does not report a missing one.
constexpr EnumEntry<ContainerTemplate> containerTemplateNames[] = {
    {ContainerTemplate::ARD_ZDF_HDF, L"ARD/ZDF HDF"},
    {ContainerTemplate::ARD_ZDF_SDF, L"ARD/ZDF SDF"},
    {ContainerTemplate::AS11, L"AS-11"},
    {ContainerTemplate::CLOSED_METADATA, L"Closed Metadata"},
    {ContainerTemplate::D10_WRAPPED_IMX, L"D10 wrapped IMX"},
    {ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE, L"Encode Zuvo Physical Source"},
    {ContainerTemplate::GENERICALLY_WRAPPED_IMX, L"Generically wrapped IMX"},
    {ContainerTemplate::IMF_TRACK_FILE, L"IMF Track File"},
    {ContainerTemplate::REQUEST_CBE_WRAPPING, L"Request CBE Wrapping"},
    {ContainerTemplate::SMPTE_RDD9, L"SMPTE RDD 9"},
    {ContainerTemplate::SONY_XAVC, L"Sony XAVC"},
    {ContainerTemplate::SONY_XDCAM, L"Sony XDCAM"},
};

} // namespace

// `constinit` rejects initialization at run time, so the table is ready before any dynamic
// initializer runs.
template <>
constinit const EnumTable<ContainerTemplate> EnumToStringMap<ContainerTemplate>::s_instance{containerTemplateNames};

} // namespace Kiv::Basic
