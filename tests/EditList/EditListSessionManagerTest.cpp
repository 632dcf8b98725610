/*
 * Checks when the session manager opens a source session, hands one out again and lets one go. The
 * fixture registers three IDs for one media file and sets a composition in which the order of the
 * clips decides how soon each source is needed again. A session is in use from its query until it
 * is returned by raw pointer, and the tests tell a reused one from a new one by that pointer, by
 * its container or by the logged creation lines.
 */
#include "EditList/EditListSessionManager.h"

#include "Library/IOFactoryInternal.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using EditList::EditSourceID;
using Level = LogCapture::Level;

std::size_t linesWith(const LogCapture& log, const std::wstring& text)
{
    std::size_t count = 0;
    for (const std::wstring& line : log.lines(Level::Info))
        count += line.find(text) != std::wstring::npos;
    return count;
}

class SessionManager : public testing::Test {
protected:
    SessionManager()
    {
        startLibrary();
        m_asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        const std::string file = op1aClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 2, .soundTracks = 0});
        m_asset.pushBackMediaFilePath(std::wstring(file.begin(), file.end()).c_str());
        for (const wchar_t* id : {L"aa", L"bb", L"cc"})
            m_manager.registerSource(EditSourceID(id), m_asset);
        // aa plays from 0 and again from 2, bb from 1, cc from 3.
        const auto clip = [](const wchar_t* id) { return clipOf(describedSource(id, samplePictureTrack(1)), 0, 0, 1); };
        m_manager.setComposition(editListOf({trackOf(1, 25, {clip(L"aa"), clip(L"bb"), clip(L"aa"), clip(L"cc")})}));
    }

    // The text has to match the manager's log line word for word, since linesWith() searches for
    // it as it stands.
    static std::wstring created(const wchar_t* id)
    {
        return L"Creating duplicating source session with ID = '" + std::wstring(id) + L"'.";
    }

    FileBasedAsset m_asset;
    EditList::EditListSessionManager m_manager;
    const EditSourceID aa{L"aa"}, bb{L"bb"}, cc{L"cc"};
};

TEST_F(SessionManager, HandsAReturnedSessionOutAgainAndOpensAnotherForOneInUse)
{
    const LogCapture log;
    const MediaSessionInternal_ptr first = m_manager.querySourceSession(aa);
    const MediaSessionInternal_ptr second = m_manager.querySourceSession(aa);
    EXPECT_NE(first, second);
    EXPECT_EQ(linesWith(log, created(L"aa")), 2u);

    // Only the return makes the first session free: the query before it had to open a second,
    // while the query after it opens none.
    m_manager.returnSourceSession(first.get());
    EXPECT_EQ(m_manager.querySourceSession(aa), first);
    EXPECT_EQ(linesWith(log, created(L"aa")), 2u);
    EXPECT_TRUE(log.contains(Level::Info, L"Current CompositionPosition = 0/1."));
}

TEST_F(SessionManager, ReleasesASessionWhoseSourceIsNotUsedAgain)
{
    m_manager.setCompositionPosition({3, 2});
    const LogCapture log;
    // bb's one clip starts at 1, before the position 3/2. That it runs on to 2 does not count as a
    // further use, so the returned session is let go.
    const MediaSessionInternal_ptr old = m_manager.querySourceSession(bb);
    m_manager.returnSourceSession(old.get());
    EXPECT_TRUE(log.contains(Level::Info, L"Releasing source session with ID = { bb } as it is not going to be used in "
                                          L"composition. Current CompositionPosition = 3/2."));
    m_manager.returnSourceSession(m_manager.querySourceSession(aa).get());
    EXPECT_EQ(linesWith(log, L"Releasing"), 1u) << "aa plays again at 2";

    const MediaSessionInternal_ptr again = m_manager.querySourceSession(bb);
    EXPECT_EQ(linesWith(log, created(L"bb")), 2u);
}

TEST_F(SessionManager, WhenFullEvictsTheSessionWhoseNextUseIsFurthestAhead)
{
    m_manager.setMaxSessionsToKeep(2);
    const MediaSessionInternal_ptr keptA = m_manager.querySourceSession(aa);
    const MediaSessionInternal_ptr keptB = m_manager.querySourceSession(bb);
    // Once returned, both sessions are idle but kept, which fills the limit of 2.
    m_manager.returnSourceSession(keptA.get());
    m_manager.returnSourceSession(keptB.get());

    // aa is next used at 0 and bb at 1, so bb makes room for cc.
    const MediaSessionInternal_ptr c = m_manager.querySourceSession(cc);
    const LogCapture log;
    EXPECT_EQ(m_manager.querySourceSession(aa), keptA);
    // aa and cc are out, which already reaches the limit of 2, yet the query for bb is served with
    // a new session. `keptB` still holds the old one, so its address cannot be reused and the
    // comparison means something.
    EXPECT_NE(m_manager.querySourceSession(bb), keptB);
    EXPECT_EQ(linesWith(log, created(L"bb")), 1u);
}

TEST_F(SessionManager, ReadsAnExternalSessionThroughAProxyWhileItIsFree)
{
    JobDefinition job;
    job.setupFileBasedInput() = m_asset;
    const MediaSessionInternal_ptr external = IOFactoryInternal::getInstance().createMediaSession(job);
    const EditSourceID dd(L"dd");
    // The manager is given a raw pointer, so `external` has to outlive its use there; the test
    // keeps it in scope.
    m_manager.setExternalSourceSession(dd, external.get());

    const MediaSessionInternal_ptr proxy = m_manager.querySourceSession(dd);
    EXPECT_NE(proxy, external);
    EXPECT_EQ(&proxy->getContainer(), &external->getContainer());
    const LogCapture log;
    // dd was never registered with an asset of its own, and still a second session can be opened
    // while the external one is in use.
    const MediaSessionInternal_ptr opened = m_manager.querySourceSession(dd);
    EXPECT_EQ(linesWith(log, created(L"dd")), 1u) << "the external one is in use";
    EXPECT_NE(&opened->getContainer(), &external->getContainer());

    m_manager.returnSourceSession(proxy.get());
    EXPECT_EQ(&m_manager.querySourceSession(dd)->getContainer(), &external->getContainer());

    // Taking the external session away takes the source with it, so dd is unknown again.
    m_manager.setExternalSourceSession(dd, nullptr);
    EXPECT_THROW_MESSAGE(m_manager.querySourceSession(dd), Exceptions::InvalidState,
                         L"Source asset has not yet been registered for the source with ID = 'dd'.");
}

} // namespace
