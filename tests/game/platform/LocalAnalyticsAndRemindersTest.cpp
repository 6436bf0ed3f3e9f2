#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/local/DesktopNotifications.h"
#include "platform/local/JsonlAnalytics.h"

namespace fs = std::filesystem;

namespace {
struct Temp {
    fs::path root;
    Temp() {
        std::string pattern = (fs::temp_directory_path() / "carhop-local-XXXXXX").string();
        // mkdtemp fills in the X's in place, so it needs a writable buffer; the pointer it returns
        // is into pattern, and root copies the text before pattern goes away.
        root = mkdtemp(pattern.data());
    }
    ~Temp() {
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would end the whole test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::vector<nlohmann::json> Lines(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    // parse throws on a line that is not whole JSON, so reading the log this way also checks that
    // no event is cut or spread over two lines.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(JsonlAnalytics, EveryEventIsOnDiskAsOneJsonLineBeforeTheNextCall) {
    Temp t;
    // The "state" folder does not exist yet; the logger has to create it before the first event
    // can land.
    const fs::path file = t.root / "state" / "events.jsonl";
    JsonlAnalytics a(file.string());
    a.LogEvent("video_ads_started",
               AnalyticsParams{{"ad_type", std::string("rewarded")}, {"connection", false}});
    // Read by another reader with no Flush in between: a killed game loses nothing.
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "video_ads_started");
    EXPECT_EQ(lines[0]["params"]["ad_type"], "rewarded");
    EXPECT_EQ(lines[0]["params"]["connection"], false);
    // A plain text goes under "parameters", not "params". Its final newline must be escaped in the
    // file, or getline would cut the event in two.
    a.LogEvent("Curent_Tutorial = 3", std::string(" , Phase_Number =\"1\"\n"));
    lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u) << "a quote or newline in a text stays inside its line";
    EXPECT_EQ(lines[1]["parameters"], " , Phase_Number =\"1\"\n");
    a.LogEvent("Win_Level_No = 3", AnalyticsParams{});
    lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].size(), 2u) << "time and event only: " << lines[2].dump();
}

TEST(JsonlAnalytics, ATornLastLineIsFollowedByALineOfItsOwn) {
    Temp t;
    const fs::path file = t.root / "events.jsonl";
    // A run killed mid-write: one whole line, then half of the next with no newline.
    std::ofstream(file, std::ios::binary) << "{\"time\":1,\"event\":\"Win_Level_No = 1\"}\n"
                                          << "{\"time\":2,\"eve";
    // The file now ends without a newline, so the first event must start a new line or it would be
    // glued to the torn half and both lost to a parser.
    JsonlAnalytics a(file.string());
    a.LogEvent("Win_Level_No = 2", AnalyticsParams{});
    a.LogEvent("Win_Level_No = 3", AnalyticsParams{});
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "{\"time\":2,\"eve") << "the torn line is left as it was";
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "Win_Level_No = 2");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "Win_Level_No = 3");
    // getline hides whether the last line was ended, so the size is compared too: the four texts
    // plus four newline bytes.
    EXPECT_EQ(fs::file_size(file),
              static_cast<std::uintmax_t>(lines[0].size() + lines[1].size() + lines[2].size() +
                                          lines[3].size() + 4))
        << "every line ends in one newline";
}

TEST(JsonlAnalytics, PastTheLimitTheFileMovesAsideAndStartsAgain) {
    Temp t;
    const fs::path file = t.root / "events.jsonl";
    // Even with a one-digit time a line takes 38 bytes with its newline, so twenty need over 760.
    // Two files of 300 cannot hold that: the file moves aside more than once and the oldest events
    // are dropped.
    JsonlAnalytics a(file.string(), 300);
    for (int i = 0; i < 20; ++i)
        a.LogEvent("Win_Level_No = " + std::to_string(i), AnalyticsParams{});
    ASSERT_TRUE(fs::exists(a.RotatedPath()));
    EXPECT_LE(fs::file_size(file), 300u);
    EXPECT_LE(fs::file_size(a.RotatedPath()), 300u);
    const auto newest = Lines(file);
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back()["event"], "Win_Level_No = 19");
    // No event is split between the two files.
    for (const auto& j : Lines(a.RotatedPath())) EXPECT_TRUE(j.contains("event"));
}

TEST(JsonlAnalytics, AnUnwritableFolderDropsEventsWithoutFailing) {
    Temp t;
    // A plain file stands where the folder should be, so creating the log fails whatever rights
    // the user running the test has.
    std::ofstream(t.root / "file") << "x";
    JsonlAnalytics a((t.root / "file" / "events.jsonl").string());
    a.LogEvent("video_ads_started", AnalyticsParams{});
    a.Flush();
    EXPECT_FALSE(fs::exists(t.root / "file" / "events.jsonl"));
}

namespace {
Notification Reminder(const std::string& title, std::int64_t at) {
    Notification n;
    n.title = title;
    n.text = "🍩 Sweet Cravings? Drive-Thru Now! 🚗";
    n.largeIcon = "icon_0";
    n.fireTime = at;
    return n;
}
}  // namespace

TEST(DesktopReminders, KeptInTheSaveAndPostedOnceWhenDueAcrossRuns) {
    Temp t;
    const std::string save = (t.root / "prefs.sqlite").string();
    std::vector<std::string> posted;
    const auto poster = [&](const Notification& n) {
        posted.push_back(n.title);
        return true;
    };
    {
        // The inner scope destroys this object, so the one made after it can know the schedule
        // only from the save.
        DesktopNotifications d(save, poster);
        d.Schedule(1000, Reminder("Later", 5000), "channel_id_getback");
        d.Schedule(1, Reminder("First", 1000), "channel_id_getback");
        d.Schedule(1, Reminder("O'Brien's; DROP TABLE reminders", 1100), "channel_id_getback");
        EXPECT_EQ(d.StateOf(1), NotificationState::Scheduled);
        EXPECT_EQ(d.StateOf(2), NotificationState::Unknown);
        EXPECT_EQ(d.PostDue(999).due, 0);
    }
    // A later run (or --post-due-reminders) reads the same schedule.
    DesktopNotifications d(save, poster);
    // At 1200 id 1 is due by its second time, 1100, while id 1000 waits for 5000. Had the replaced
    // entry stayed, two would be due.
    const DesktopNotifications::Posting first = d.PostDue(1200);
    EXPECT_EQ(first.due, 1);
    EXPECT_EQ(first.posted, 1);
    EXPECT_EQ(posted, (std::vector<std::string>{"O'Brien's; DROP TABLE reminders"}))
        << "the second schedule of id 1 replaced the first";
    EXPECT_EQ(d.StateOf(1), NotificationState::Delivered);
    EXPECT_EQ(d.PostDue(1200).due, 0) << "posted once";
    // Clearing what is displayed frees the id for the next schedule.
    d.CancelAllDisplayed();
    EXPECT_EQ(d.StateOf(1), NotificationState::Unknown);
    EXPECT_EQ(d.StateOf(1000), NotificationState::Scheduled);
    d.Cancel(1000);
    // 10000 is well past the 5000 it was set for, so only the cancel explains the zero.
    EXPECT_EQ(d.PostDue(10000).due, 0);
}

TEST(DesktopReminders, AReminderTheDesktopRefusedStaysDue) {
    Temp t;
    // The callback holds this flag by reference; flipping it later makes the same object's desktop
    // start accepting.
    bool up = false;
    DesktopNotifications d((t.root / "prefs.sqlite").string(),
                           [&](const Notification&) { return up; });
    d.Schedule(2, Reminder("A", 10), "channel_id_getback");
    d.Schedule(3, Reminder("B", 11), "channel_id_getback");
    const DesktopNotifications::Posting refused = d.PostDue(20);
    EXPECT_EQ(refused.due, 2) << "what was due is counted even when none was taken";
    EXPECT_EQ(refused.posted, 0);
    EXPECT_EQ(d.StateOf(2), NotificationState::Scheduled);
    up = true;
    const DesktopNotifications::Posting taken = d.PostDue(20);
    EXPECT_EQ(taken.due, 2);
    EXPECT_EQ(taken.posted, 2);
}

TEST(DesktopReminders, ThePermissionIsAnsweredInGameOnlyWhileAsked) {
    Temp t;
    DesktopNotifications d((t.root / "prefs.sqlite").string(), nullptr);
    EXPECT_TRUE(d.AsksInGame());
    d.AnswerPermission(true);
    EXPECT_EQ(d.PermissionStatus(), NotificationPermission::NotRequested) << "nothing was asked";
    d.RequestPermission();
    EXPECT_EQ(d.PermissionStatus(), NotificationPermission::Pending);
    // This answer ends the pending state, so the opposite one after it finds no open question and
    // changes nothing.
    d.AnswerPermission(false);
    d.AnswerPermission(true);
    EXPECT_EQ(d.PermissionStatus(), NotificationPermission::Denied) << "the first answer holds";
}

TEST(DesktopReminders, AnUnusableSaveKeepsNothingAndSaysUnavailable) {
    Temp t;
    std::ofstream(t.root / "file") << "x";
    DesktopNotifications d((t.root / "file" / "prefs.sqlite").string(), nullptr);
    d.Schedule(1, Reminder("A", 10), "channel_id_getback");
    // Unavailable is distinct from the Unknown given for an id that was never scheduled, so a
    // caller can tell a broken save from an empty one.
    EXPECT_EQ(d.StateOf(1), NotificationState::Unavailable);
    EXPECT_EQ(d.PostDue(100).due, 0);
}
