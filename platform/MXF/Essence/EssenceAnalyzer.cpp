/*
 * Does the part of the analysis that is the same for all formats: it delivers units, adds up their
 * durations, builds element keys and keeps the descriptor current. `nextEditUnit` and
 * `setMetadata` go through `preload` first, then call the hooks of the subclass. Once `finalize`
 * has run, no more units come. `updateDescriptor` works on the descriptor and package that
 * `setMetadata` stored, and does nothing without a descriptor.
 */
#include "platform/MXF/Essence/EssenceAnalyzer.h"

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Types/Enforce.h"

#include <string>
#include <utility>

namespace MXF::SDK::GenericContainer {

using namespace Metadata::Structural;
using Templates::Rational32;
using Templates::Rational64;

EssenceAnalyzer::EssenceAnalyzer(DataIO::SliceSource_ptr source) : m_reader(std::move(source)) {}

EssenceAnalyzer::~EssenceAnalyzer() = default;

std::uint32_t EssenceAnalyzer::boundedEditUnitSize() const
{
    return m_boundedSize != 0 ? m_boundedSize : streamEditUnitSize();
}

bool EssenceAnalyzer::preload()
{
    // Once `analyzeStart` has given true it is not called again; until then, each call tries anew.
    m_preloaded = m_preloaded || analyzeStart();
    return m_preloaded;
}

Types::UniversalLabel EssenceAnalyzer::elementKey(std::uint8_t count, std::uint8_t number) const
{
    const Mapping map = mapping();
    // ST 386 has one element in each item, with the number 0.
    const bool isD10 = map.itemType == ItemType::CPPicture || map.itemType == ItemType::CPSound;
    Types::UniversalLabel key = "060e2b34.01020101.0d010301.00000000"_ul;
    // The first of one data element of type 2, for example, gets a key that ends in 17.01.02.01.
    key[12] = static_cast<std::uint8_t>(map.itemType);
    key[13] = isD10 ? 1 : count;
    key[14] = map.elementType;
    key[15] = isD10 ? 0 : number;
    return key;
}

FileDescriptor* EssenceAnalyzer::setMetadata(Metadata::PartitionMetadata& metadata, SourcePackage* package,
                                             std::uint32_t /*trackNumber*/, std::uint32_t trackID)
{
    MXF_ENFORCE(preload(), Exceptions::InvalidFormat, "There is no essence to describe.");
    m_descriptor = createDescriptor(metadata);
    if (!m_descriptor)
        return nullptr;

    m_package = package;
    m_trackID = trackID;
    m_descriptor->linkedTrack(trackID);
    m_descriptor->sampleRate(editRate());
    m_descriptor->essenceContainer(universalLabel());
    if (package) {
        // To collect several tracks, the package must have its multiple descriptor by now; any
        // other descriptor is replaced.
        if (auto* multiple = dynamic_cast<MultipleDescriptor*>(package->descriptor()))
            multiple->subDescriptors.append(*m_descriptor);
        else
            package->descriptor(m_descriptor);
    }
    return m_descriptor;
}

void EssenceAnalyzer::updateDescriptor()
{
    if (!m_descriptor)
        return;
    // At the end the units delivered decide, whatever duration was announced. Before that an
    // announced one is used, unless it is negative.
    if (done()) {
        finalize();
        m_descriptor->containerDuration(inEditUnits(deliveredDuration()));
    } else if (m_duration && *m_duration >= 0) {
        m_descriptor->containerDuration(inEditUnits(*m_duration));
    }
    if (m_package && m_preCharge > 0) {
        if (auto* track = dynamic_cast<TimelineTrack*>(m_package->trackByID(m_trackID)))
            track->origin(inEditUnits(m_preCharge));
    }
    describeStatistics(*m_descriptor);
    // Comes last, so that a subclass can overrule the values written above.
    customizeDescriptor(*m_descriptor);
}

bool EssenceAnalyzer::nextEditUnit(EditUnit& unit)
{
    unit = {};
    if (!m_finalized && preload()) {
        if (const Rational32 rate = editRate(); rate > 0) {
            // The inverse is worked out again only when the rate changes: 30000/1001 gives units
            // of 1001/30000 s.
            if (rate != m_unitRate) {
                m_unitRate = rate;
                m_unitDuration = Rational32(rate.denominator(), rate.numerator());
            }
            unit.duration = m_unitDuration;
        }
        if (readUnit(unit)) {
            if (const std::uint32_t bound = boundedEditUnitSize(); bound != 0 && unit.chain.size() > bound) {
                throw Exceptions::InvalidLength("An edit unit of " + std::to_string(unit.chain.size()) +
                                                " bytes exceeds the bounded size of " + std::to_string(bound) + ".");
            }
            // Counted after `readUnit`, which may have replaced the duration. A unit that exceeds
            // the bound is not counted.
            addDelivered(unit.duration);
            return true;
        }
    }
    // Having no unit is not yet the end: the source may deliver more later, and then the analysis
    // must stay open.
    if (done())
        finalize();
    return false;
}

Rational64 EssenceAnalyzer::deliveredDuration() const
{
    return m_deliveredBeforeRun + Rational64(m_runDuration) * Rational64(m_runLength);
}

void EssenceAnalyzer::addDelivered(const Rational32& duration)
{
    if (duration != m_runDuration) {
        // Must precede the two resets, as `deliveredDuration` reads the run. After 25 units of
        // 1/25 s, one of 1/50 s puts 1 here and starts a new run, 51/50 in all.
        m_deliveredBeforeRun = deliveredDuration();
        m_runDuration = duration;
        m_runLength = 0;
    }
    ++m_runLength;
}

void EssenceAnalyzer::finalize()
{
    // The first call alone has an effect, so `setDuration` is not called again from here.
    if (std::exchange(m_finalized, true))
        return;
    // A duration of many hours may not fit 32 bits; the descriptor has it all the same.
    const Rational64 delivered = deliveredDuration();
    if (const Rational32 narrow(delivered); narrow == delivered)
        setDuration(narrow);
}

bool EssenceAnalyzer::hasRestOfUnit(std::uint64_t size)
{
    // The size counts from the reader's place, normally the start of the unit. False means that
    // the rest may still come.
    const bool complete = m_reader.fill(size);
    MXF_ENFORCE(complete || !m_reader.sourceEnded(), Exceptions::InvalidFormat, "The essence ends inside an element.");
    return complete;
}

std::int64_t EssenceAnalyzer::inEditUnits(const Rational64& seconds) const
{
    const Rational64 units = seconds * editRate();
    // Rounds up, so that part of a unit counts as a whole one: 101/100 s at a rate of 25 is 101/4,
    // and (101 + 3) / 4 gives 26.
    return units.denominator() == 0 ? 0 : (units.numerator() + units.denominator() - 1) / units.denominator();
}

} // namespace MXF::SDK::GenericContainer
