// campaign_tool run as a program: the save round trip, the loadout, the
// events listing and saves interrupted at any moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tools/campaign_files/campaign_files.h"

namespace {

// Starts the tool in dir with its standard output in out.
pid_t startTool(const std::vector<std::string>& args, const std::filesystem::path& dir,
                const std::filesystem::path& out) {
  // The argument strings live in store so that the char pointers in argv stay valid until
  // posix_spawn returns. argv[0] is the tool's full path, which posix_spawn uses without any PATH
  // search.
  std::vector<std::string> store{(test_support::binDir() / "campaign_tool").string()};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  // envStore keeps the environment strings alive, like store, while envp points into them.
  std::vector<std::string> envStore = test_support::environmentWith({"VORANTIS_HEADLESS=1"});
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes into dir before it runs, so relative file names in args resolve inside the
  // temporary directory. Standard output goes to out and standard error to out plus ".err", both
  // truncated on every run.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (out.string() + ".err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // Any spawn failure is reported as pid -1 so that callers can check pid > 0.
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitTool(pid_t pid) {
  int status = 0;
  // waitpid is retried only when a signal interrupted it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A normal exit gives the exit status; a child killed by a signal gives 128 plus the signal
  // number, so SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class CampaignToolTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.write("Modules.dat", campaign_files::modulesDat(campaign_files::sampleModuleTypes()));
    dir.write("names.txt", campaign_files::namesTxt());
    dir.write("s.scr", campaign_files::sampleCampaignScript());
  }
  int run(const std::vector<std::string>& args) {
    const pid_t pid = startTool(args, dir.path(), dir / "out.txt");
    EXPECT_GT(pid, 0);
    const int code = waitTool(pid);
    output = test_support::readText(dir / "out.txt");
    errors = test_support::readText(dir.path() / "out.txt.err");
    return code;
  }
  test_support::TempDir dir;
  std::string output, errors;
};

TEST_F(CampaignToolTest, SaveLoadSaveLeavesIdenticalFiles) {
  // Round trip: the script is saved, that save is loaded and saved again, and both files must
  // match byte for byte.
  ASSERT_EQ(run({"read", "s.scr", "save", "a.sav", "X"}), 0) << errors;
  ASSERT_EQ(run({"load", "a.sav", "save", "b.sav", "X", "print"}), 0) << errors;
  EXPECT_EQ(test_support::readText(dir / "a.sav"), test_support::readText(dir / "b.sav"));
  EXPECT_NE(output.find("clan 0\nmission 1\nslots 2\n"), std::string::npos) << output;
  // An empty description leaves out the FDESCNAME line, so the save starts with NAME=.
  ASSERT_EQ(run({"read", "s.scr", "save", "c.sav", ""}), 0);
  EXPECT_EQ(test_support::readText(dir / "c.sav").rfind("NAME=", 0), 0u);

  ASSERT_EQ(run({"read", "s.scr", "loadout"}), 0) << errors;
  const std::string loadout = test_support::readText(dir / "mission1.cfg");
  EXPECT_EQ(loadout.rfind("POD_SLOT_BEGIN\r\nPILOT=Commander Vale,1.000000,", 0), 0u) << loadout;
  EXPECT_NE(loadout.find("TANKS=2\r\nRAVEN_BEGIN\r\n"), std::string::npos);

  // A missing script and an unknown command both exit with 1; the missing file is named on
  // standard error.
  EXPECT_EQ(run({"read", "nothing.scr"}), 1);
  EXPECT_EQ(errors, "campaign_tool: cannot read nothing.scr\n");
  EXPECT_EQ(run({"dance"}), 1);
}

TEST_F(CampaignToolTest, EventsInPlayOrder) {
  dir.write("debrief1.wav", "RIFF");
  dir.write("brief.evt", campaign_files::sampleEvents());
  ASSERT_EQ(run({"events", "brief.evt"}), 0) << errors;
  // Each line after the counts holds an event's start in milliseconds and its number of commands;
  // the two events at 0:05 keep their file order.
  EXPECT_EQ(output, "pages 2 paths 1 events 4 blocks 1\n0 2\n5000 2\n5000 2\n62500 2\n");
  dir.write("bad.evt", "EVENT 90\r\n");
  EXPECT_EQ(run({"events", "bad.evt"}), 1);
  EXPECT_EQ(errors, "Error: Colon(:) missing in time string on line: '1'\n");
}

TEST_F(CampaignToolTest, InterruptedSavesLeaveTheFileAbsentOrWhole) {
  ASSERT_EQ(run({"read", "s.scr", "save", "whole.sav", "Temp save"}), 0);
  const std::string whole = test_support::readText(dir / "whole.sav");
  for (int round = 0; round < 6; round++) {
    // Any leftover file is removed first so that an existing x.sav can only come from this round.
    std::filesystem::remove(dir / "x.sav");
    const pid_t pid = startTool({"read", "s.scr", "resave", "100000", "x.sav"}, dir.path(),
                                dir / "resave.txt");
    ASSERT_GT(pid, 0);
    // The delay grows from 40 to 390 ms across the six rounds, so the kill lands at different
    // points of the repeated saves. Whatever file remains must be the complete save.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 70 * round));
    ::kill(pid, SIGKILL);
    waitTool(pid);
    if (std::filesystem::exists(dir / "x.sav")) {
      EXPECT_EQ(test_support::readText(dir / "x.sav"), whole) << round;
    }
  }
}

}  // namespace
