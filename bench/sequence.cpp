// Makes the AAF of a sequence that plays a master clip in many short cuts, in an order that jumps about the clip, so
// that rendering it reads every cut from another place: the benchmark renders it and compares that with a rewrap of as
// much media.

#include "platform/AAF/Authoring/Composition.h"
#include "platform/AAF/Helper.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace Moravel = Moravel14::Zuvo::Generic;

constexpr const char* usage = R"(usage: sequence [--frames N] [--fillers | --longer-fillers] CLIP.aaf CUTS OUTPUT.aaf

Writes OUTPUT.aaf, which holds the master clip of CLIP.aaf and a composition of CUTS cuts of the same length that
together play all of its whole cuts once, as the primary mob. Put it beside CLIP.aaf, whose media it names. Prints
the length of a cut and the order in which the cuts of the clip are played. --frames N makes each cut N frames long
and plays the clip's cuts of that length again, in the same order, where CUTS is more than the clip holds;
--fillers puts a filler as long as a cut after each cut, --longer-fillers one a frame longer after each cut than
after the cut before, the first as long as a cut.
)";

struct Plan {
    std::int64_t cuts = 0;
    std::int64_t cutFrames = 0; ///< 0: the clip's length over the cuts
    bool fillers = false;
    bool longerFillers = false; ///< Each filler a frame longer than the one before.
};

std::wstring wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

/// The position of the i-th cut in the clip: a stride prime to their number visits each cut once, far from the last.
std::vector<std::int64_t> shuffledCuts(std::int64_t cuts)
{
    std::int64_t stride = cuts / 3 + 1;
    while (std::gcd(stride, cuts) != 1)
        ++stride;
    std::vector<std::int64_t> order;
    for (std::int64_t i = 0; i < cuts; ++i)
        order.push_back(i * stride % cuts);
    return order;
}

int run(const std::string& clipPath, const Plan& plan, const std::string& outputPath)
{
    const std::unique_ptr<Moravel::ContainerIF> aaf =
        Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(clipPath));
    if (!aaf) {
        std::cerr << "sequence: " << clipPath << " cannot be opened as an AAF file\n";
        return EXIT_FAILURE;
    }
    const std::vector<Moravel::MobID> masters = aaf->GetMasterMobIDs();
    if (masters.size() != 1) {
        std::cerr << "sequence: " << clipPath << " holds " << masters.size() << " master clips instead of one\n";
        return EXIT_FAILURE;
    }
    const Moravel::MobIF& master = *aaf->GetMob(masters.front());
    const Moravel::Rational32 frameRate = master.GetEditRate();
    const std::int64_t frames = master.GetLength();
    const std::int64_t cuts = plan.cuts;
    const std::int64_t cutFrames = plan.cutFrames > 0 ? plan.cutFrames : cuts > 0 ? frames / cuts : 0;
    // The clip's own cuts of that length, which the composition visits in turn.
    const std::int64_t clipCuts = cutFrames > 0 ? std::min(cuts, frames / cutFrames) : 0;
    if (cuts < 1 || cutFrames < 1 || clipCuts < 1) {
        std::cerr << "sequence: " << frames << " frames make no " << cuts << " cuts\n";
        return EXIT_FAILURE;
    }
    const std::vector<std::int64_t> visits = shuffledCuts(clipCuts);
    std::vector<std::int64_t> order;
    for (std::int64_t i = 0; i < cuts; ++i)
        order.push_back(visits[static_cast<std::size_t>(i % clipCuts)]);

    Moravel::Composition sequence{.name = L"Sequence"};
    for (const Moravel::SlotID slot : master.GetSlotIDs()) {
        const Moravel::TrackKind kind = master.GetSlotDataKind(slot);
        if (kind != Moravel::TrackKind::Picture && kind != Moravel::TrackKind::Sound)
            continue;
        const Moravel::Rational32 rate = master.GetSlotEditRate(slot);
        // Units of the slot in one frame; sound slots count samples.
        const Moravel::Rational32 perFrame = rate / frameRate;
        if (perFrame.denominator() != 1) {
            std::cerr << "sequence: slot " << slot << " has no whole number of units a frame\n";
            return EXIT_FAILURE;
        }
        const std::int64_t unitsPerCut = cutFrames * perFrame.numerator();
        Moravel::Composition::Track track{kind, rate};
        std::int64_t fillerUnits = unitsPerCut;
        for (const std::int64_t cut : order) {
            track.segments.push_back({.length = unitsPerCut,
                                      .sourceMobID = master.GetMobID(),
                                      .sourceMobSlotID = slot,
                                      .sourceStartTime = cut * unitsPerCut});
            if (plan.fillers || plan.longerFillers)
                track.segments.push_back(Moravel::MediaSegment::filler(fillerUnits));
            if (plan.longerFillers)
                fillerUnits += perFrame.numerator();
        }
        sequence.tracks.push_back(std::move(track));
    }
    if (master.HasTimeCode())
        sequence.timecode = master.GetTimeCode();
    sequence.PutIntoFile(*aaf);

    // The clip's AAF names its master clip as the primary mob; the sequence is what is to be played.
    auto& preface = *MXF::SDK::Metadata::Structural::findPreface(aaf->metadata());
    preface.primaryPackage(preface.contentStorage()->package(sequence.mobID.umid()));
    Moravel::saveFile(wide(outputPath), aaf->serialize());
    std::cout << cutFrames << " frames a cut, from the cuts of the clip numbered";
    for (const std::int64_t cut : order)
        std::cout << ' ' << cut;
    std::cout << '\n';
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    Plan plan;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--fillers")
            plan.fillers = true;
        else if (option == "--longer-fillers")
            plan.longerFillers = true;
        else if (option == "--frames" && first + 1 < argc)
            plan.cutFrames = std::atoll(argv[++first]);
        else
            break;
    }
    if (argc - first != 3) {
        std::cerr << usage;
        return EXIT_FAILURE;
    }
    plan.cuts = std::atoll(argv[first + 1]);
    try {
        return run(argv[first], plan, argv[first + 2]);
    } catch (const std::exception& error) {
        std::cerr << "sequence: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
