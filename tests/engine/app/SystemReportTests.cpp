// The system report in the log: processor, date with its Greenwich offset, version, memory; the
// resource report and the leak report.
#include "AppTestSupport.h"

#include "engine/app/MemoryLeakTracker.h"
#include "engine/app/SystemReport.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

namespace AppTest
{
namespace
{

// Sets the time zone for one scope.
class CScopedTimeZone
{
public:
    explicit CScopedTimeZone(const char* zone) : m_Zone("TZ", zone) { tzset(); }
    ~CScopedTimeZone() { tzset(); }

private:
    Tests::CScopedEnvironment m_Zone;
};

// The cases use POSIX TZ strings, where the sign is the reverse of the offset's. For example,
// "IST-5:30" lies 5 h 30 min east, so +330 minutes, and "<-0330>3:30" lies 3 h 30 min west, so
// -210 minutes.
TEST(SystemReport, TheDateEndsWithTheOffsetFromGreenwich)
{
    const struct
    {
        const char* m_pZone;
        int m_nMinutes;
        const char* m_pSuffix;
    } cases[] = {
        {"IST-5:30", 330, "GMT+5:30"},
        {"<-03>3", -180, "GMT-3:00"},
        {"<-0330>3:30", -210, "GMT-3:30"},
        {"UTC0", 0, "GMT+0:00"},
    };
    // A winter day, so no zone above is in daylight-saving time.
    const time_t now = 1292249661; // 2010-12-13 14:14:21 UTC
    // Each zone is checked twice: the offset computed for that instant, and the suffix
    // FormatDateTime builds from the same offset.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pZone);
        CScopedTimeZone zone(c.m_pZone);
        // The offset is a signed count of minutes east of Greenwich; zero yields 0 and formats as
        // "GMT+0:00", with a plus sign.
        EXPECT_EQ(Engine::GetGmtOffsetMinutes(now), c.m_nMinutes);
        tm local{};
        localtime_r(&now, &local);
        const std::string text = Engine::FormatDateTime(local, c.m_nMinutes).GetString();
        // Only the tail is compared, because the local date and hour before it change with the
        // zone.
        EXPECT_EQ(text.substr(text.size() - std::string(c.m_pSuffix).size()), c.m_pSuffix) << text;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 110 and 11 give 2010-12. The offset 90 splits
    // into 1 hour and 30 minutes, giving "GMT+1:30".
    tm fixed{};
    fixed.tm_year = 110;
    fixed.tm_mon = 11;
    fixed.tm_mday = 3;
    fixed.tm_hour = 4;
    fixed.tm_min = 5;
    fixed.tm_sec = 6;
    EXPECT_STREQ(Engine::FormatDateTime(fixed, 90).GetString(), "2010-12-03 04:05:06 GMT+1:30");
}

// The words after "Features :" in the log.
std::vector<std::string> FeatureWords(const Tests::CLogCapture& log)
{
    // Words are gathered from every line holding the marker, so a report written twice yields its
    // words twice.
    std::vector<std::string> words;
    for (const std::string& line : log.Lines())
    {
        const size_t at = line.find("Features :");
        if (at == std::string::npos)
            continue;
        // The 10 skips the ten characters of "Features :", and the stream then splits the rest on
        // whitespace.
        std::istringstream rest(line.substr(at + 10));
        for (std::string word; rest >> word;)
            words.push_back(word);
    }
    return words;
}

TEST(SystemReport, TheProcessorSectionNamesTheFeaturesFound)
{
    Tests::CLogCapture log;
    // The collection writes the processor section into the captured log and fills the structure
    // that GetCpuInfo returns.
    Engine::CollectCpuInfo();
    const Engine::SCpuInfo& info = Engine::GetCpuInfo();
    EXPECT_TRUE(log.Contains("[CPU Info begin]")) << log.Text();
    EXPECT_TRUE(log.Contains("Number of Processors : " + std::to_string(info.m_nProcessors))) << log.Text();
    EXPECT_TRUE(log.Contains("Endian : Little")) << log.Text();
    EXPECT_GT(info.m_nProcessors, 0);
    const std::vector<std::string> words = FeatureWords(log);
    const bool mmx = std::find(words.begin(), words.end(), "MMX") != words.end();
    // The word "MMX" must appear exactly when the MMX bit is set, in both directions.
    EXPECT_EQ(mmx, (info.m_nFeatures & Engine::CPU_FEATURE_MMX) != 0);
    // A speed is expected only with the time-stamp counter, which matches the zero speed checked
    // in the next test.
    if (info.m_nFeatures & Engine::CPU_FEATURE_RDTSC)
    {
        EXPECT_GT(info.m_nSpeedMHz, 0);
        EXPECT_TRUE(log.Contains("Speed : " + std::to_string(info.m_nSpeedMHz) + " MHz")) << log.Text();
    }

    // This second capture starts after the first report, so it holds only the report made with MMX
    // hidden.
    Tests::CLogCapture hidden;
    Platform::SetCpuMmxHidden(true);
    Engine::CollectCpuInfo();
    // The flag is cleared right after the collection so that later code sees the processor's real
    // features.
    Platform::SetCpuMmxHidden(false);
    const std::vector<std::string> without = FeatureWords(hidden);
    EXPECT_EQ(std::find(without.begin(), without.end(), "MMX"), without.end());
    // GetCpuInfo reflects the latest collection, which here is the one with MMX hidden.
    EXPECT_FALSE(Engine::GetCpuInfo().m_nFeatures & Engine::CPU_FEATURE_MMX);
}

TEST(SystemReport, AProcessorWithoutTheTimeStampCounterHasNoSpeed)
{
    EXPECT_EQ(Engine::MeasureCpuSpeed(0), 0);
}

TEST(SystemReport, TheReportDescribesTheApplicationTheSystemAndTheMemory)
{
    Tests::CLogCapture log;
    CTestApplication application;
    // Before the report, the available physical memory reads -1; writing the report fills it in,
    // as checked at the end.
    EXPECT_EQ(application.GetAvailablePhysicalMemory(), -1);
    Engine::WriteSystemReport(application);
    // Each fragment may appear anywhere in the log. Fragments ending in ": " check only the label,
    // because their values vary with the machine.
    for (const char* line : {"[Application Info begin]", "Name : Moravel Test", "Compiled at : ", "Date/Time: ",
                             "[Operation System Info begin]", "Version : 6.1", "Build Number : 7600", "Platform : 2",
                             "[System Info begin]", "Processor Architecture : ", "[Memory Status begin]",
                             "Total Physically : ", "Avail. Virtual : "})
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    EXPECT_GT(application.GetAvailablePhysicalMemory(), 0);
}

TEST(ResourceReport, LiveObjectsOfEachManagerAreListedAndEmptyManagersLeftOut)
{
    Tests::CLogCapture log;
    CTestApplication application;
    // Only these two managers are given names. Managers left empty must not appear in the report
    // at all, while the Video Memory section is always written.
    application.m_SprFiles.m_Names = {"spr/common.spr", "spr/menu.spr"};
    application.m_Sound.m_Samples.m_Names = {"ogg/click.ogg"};
    application.ReportResources();
    const std::vector<std::string> expected = {
        "[CApplication::ReportResources() begin]",
        "    [SampleFileManager begin]",
        "        'ogg/click.ogg'",
        "    [SampleFileManager end]",
        "    [SprFileManager begin]",
        "        'spr/common.spr'",
        "        'spr/menu.spr'",
        "    [SprFileManager end]",
        "    [Video Memory begin]",
        "    [Video Memory end]",
        "    Device Objects : 0",
        "[CApplication::ReportResources() end]",
    };
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines())
    {
        // The loader's own lines inside "Video Memory" depend on the machine.
        if (line.find("DDDone") == std::string::npos)
            lines.push_back(line);
    }
    EXPECT_EQ(lines, expected) << log.Text();
}

TEST(LeakReport, BlocksFromTheCheckpointOnAreReportedInTheirOrder)
{
    Tests::CLogCapture log;
    Engine::CMemoryLeakTracker tracker;
    int blocks[3];
    // Block a is tracked before the checkpoint, so it is never reported even though it is never
    // untracked.
    tracker.Track(&blocks[0], "a.cpp", 10, 16, 100);
    tracker.SetCheckpoint(tracker.GetNextSequence());
    tracker.Track(&blocks[1], "b.cpp", 20, 32, 101);
    tracker.Track(&blocks[2], "c.cpp", 30, 64, 102);
    // Block b is untracked, so c is the only block left from the checkpoint on.
    tracker.Untrack(&blocks[1]);
    tracker.ReportLeaks();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Memory Leaks begin]",
                                                     "    File : c.cpp, Line : 30, Size : 64, Allocated : 102",
                                                     "[Memory Leaks end]"}));
    tracker.Untrack(&blocks[2]);
    Tests::CLogCapture empty;
    // With nothing left from the checkpoint on, the report writes no lines at all, not even its
    // begin and end markers.
    tracker.ReportLeaks();
    EXPECT_TRUE(empty.Lines().empty()) << empty.Text();
}

} // namespace
} // namespace AppTest
