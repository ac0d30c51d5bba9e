// The balancing simulator: one child process per run (the game's globals belong to one game each),
// as many at once as there are cores, their progress read from their stdout, their rows from their
// record files.
#include "app/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/sim_report.h"

// Handed to posix_spawn, so each run inherits the simulator's own environment.
extern char** environ;

namespace app {
namespace {

// The longest a run plays when --frames does not say: an hour of play.
constexpr int64_t kDefaultRunFrames = 60 * 60 * 60;

// Written by the signal handler and polled by the main loop; volatile sig_atomic_t is the type a
// handler may set portably. Reap also reads it to tell a run ended by the user from one that
// failed.
volatile std::sig_atomic_t gStop = 0;
void OnInterrupt(int) { gStop = 1; }

// One planned run and its process. It waits with started false, runs while pid is above 0, and
// ends with finished true and pid back at -1. The main loop counts and polls by pid, so whatever
// ends a process must reset it.
struct Job {
  SimRun run;
  std::string folder;
  pid_t pid = -1;
  // Owned by the job from a successful Spawn until Reap closes it; -1 means there is nothing to
  // poll.
  int out = -1;         // the read end of its stdout
  std::string pending;  // a progress line not yet complete
  int level = 1;
  int64_t frame = 0;
  bool started = false;
  bool finished = false;
};

// Two decimals, so 0.9 becomes "0.90"; the child's argument and the report's option line both use
// this text.
std::string SkillText(float skill) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", double(skill));
  return b;
}

// Builds the child's whole command line; args[0] is the program to start. The record path set
// here, rounds.csv in the job's folder, is the one RunSimulation reads back afterwards, so the two
// must change together.
std::vector<std::string> RunArguments(const Options& o, const Job& job, const std::string& self, int64_t frames) {
  std::vector<std::string> a = {self,
                                "--headless",
                                "--bot",
                                "--bot-skill",
                                SkillText(job.run.skill),
                                "--seed",
                                std::to_string(job.run.seed),
                                "--ads",
                                o.ads,
                                "--ab",
                                "adaptive_difficulty=" + std::to_string(job.run.adaptive),
                                "--data-dir",
                                job.folder,
                                "--record",
                                job.folder + "/rounds.csv",
                                "--frames",
                                std::to_string(frames)};
  // Nobody keeps a run's save: its writes need not wait for the disk.
  a.push_back("--throwaway-save");
  // The job already carries its own adaptive_difficulty group, so the user's entry for that test
  // is left out here; other tests pass through to every run.
  for (const std::string& ab : o.ab)
    if (ab.rfind("adaptive_difficulty=", 0) != 0) a.insert(a.end(), {"--ab", ab});
  for (const std::string& s : o.settings) a.insert(a.end(), {"--setting", s});
  if (!o.contentDir.empty()) a.insert(a.end(), {"--content", o.contentDir});
  if (o.untilLevel > 0) a.insert(a.end(), {"--until-level", std::to_string(o.untilLevel)});
  if (o.maxRounds > 0) a.insert(a.end(), {"--max-rounds", std::to_string(o.maxRounds)});
  return a;
}

// Starts the run's process: its stdout into a pipe, its stderr into its folder, in a process group
// of its own so that a Ctrl-C at the terminal reaches only the simulator, which then ends it.
bool Spawn(Job& job, const std::vector<std::string>& args) {
  int pipeFds[2];
  // On success the read end ends up in job.out. On either failure no descriptor is kept and pid
  // stays -1, so the caller can mark the job failed without cleaning up.
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // These actions run in the child in the order added: the write end must become stdout before
  // both original pipe descriptors are closed.
  posix_spawn_file_actions_adddup2(&files, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&files, pipeFds[0]);
  posix_spawn_file_actions_addclose(&files, pipeFds[1]);
  const std::string err = job.folder + "/stderr.txt";
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<char*> argv;
  // The array borrows the strings' own buffers, so args must stay alive and unchanged until
  // posix_spawn returns. The null pointer added after the loop marks the end of the list.
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawn(&job.pid, args[0].c_str(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  // The parent must drop its copy of the write end: while it stays open the pipe never reports a
  // hang-up, and the main loop would never see the run end.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    // posix_spawn may leave pid unspecified on failure, and a positive value would count as a
    // running process.
    job.pid = -1;
    return false;
  }
  job.out = pipeFds[0];
  job.started = true;
  return true;
}

// "level L frame F" as a round begins; "done frame F" or "out-of-time frame F" at the end.
void ReadProgress(Job& job) {
  char buffer[4096];
  const ssize_t n = read(job.out, buffer, sizeof buffer);
  if (n <= 0) return;
  job.pending.append(buffer, size_t(n));
  size_t eol;
  // A read can end in the middle of a line. "level 3 fra" stays in pending until "me 1200" and its
  // newline arrive, and only then is it parsed.
  while ((eol = job.pending.find('\n')) != std::string::npos) {
    const std::string line = job.pending.substr(0, eol);
    job.pending.erase(0, eol + 1);
    int level = 0;
    long long frame = 0;
    char word[32] = {};
    // The two patterns exclude each other: in "level 4 frame 900" the 4 stands where the second
    // one expects "frame". Lines that fit neither are ignored.
    if (std::sscanf(line.c_str(), "level %d frame %lld", &level, &frame) == 2) {
      job.level = level;
      job.frame = frame;
    } else if (std::sscanf(line.c_str(), "%31s frame %lld", word, &frame) == 2) {
      job.run.end = word;
      job.frame = frame;
    }
  }
}

// Takes whichever limit is nearer. With 216000 frames and untilLevel 10, a run at frame 54000 on
// level 4 gives max(0.25, 3/10) = 0.3. A run still going is held at 0.99, so only a reaped one
// counts as whole.
double Fraction(const Job& job, const Options& o, int64_t frames) {
  if (job.finished) return 1.0;
  if (!job.started) return 0.0;
  double f = double(job.frame) / double(frames);
  if (o.untilLevel > 0) f = std::max(f, double(job.level - 1) / double(o.untilLevel));
  return std::min(f, 0.99);
}

// Rounds to the nearest second before splitting: 59.6 shows as "1m00s", and 3725 as "1h02m",
// without seconds.
std::string Clock(double seconds) {
  const long s = long(seconds + 0.5);
  char b[32];
  if (s >= 3600) std::snprintf(b, sizeof b, "%ldh%02ldm", s / 3600, (s / 60) % 60);
  else std::snprintf(b, sizeof b, "%ldm%02lds", s / 60, s % 60);
  return b;
}

// Every run weighs the same in the mean, so jobs must not be empty. The time left assumes the pace
// so far holds: a quarter done after 60 s gives 60 / 0.25 * 0.75 = 180 s, shown as "3m00s", with 7
// of the 30 cells filled. Up to 1% done the estimate is a "?".
void ShowProgress(const std::vector<Job>& jobs, const Options& o, int64_t frames, double elapsed) {
  double total = 0.0;
  int finished = 0;
  for (const Job& j : jobs) {
    total += Fraction(j, o, frames);
    finished += j.finished ? 1 : 0;
  }
  const double done = total / double(jobs.size());
  constexpr int kWidth = 30;
  const int filled = int(done * kWidth);
  std::string bar(size_t(filled), '#');
  bar.resize(kWidth, '-');
  const std::string left = done > 0.01 ? Clock(elapsed / done * (1.0 - done)) : std::string("?");
  std::fprintf(stderr, "\r[%s] %3d%%  %d/%zu runs  %s elapsed, about %s left   ", bar.c_str(), int(done * 100.0),
               finished, jobs.size(), Clock(elapsed).c_str(), left.c_str());
  std::fflush(stderr);
}

// Waits for the process, takes its last output, closes the pipe and settles how the run ended. It
// blocks until the child exits, so call it only after a hang-up or a SIGTERM.
void Reap(Job& job) {
  int status = 0;
  waitpid(job.pid, &status, 0);
  if (job.out >= 0) {
    // What it wrote before it went.
    fcntl(job.out, F_SETFL, O_NONBLOCK);
    ReadProgress(job);
    close(job.out);
  }
  job.out = -1;
  job.pid = -1;
  job.finished = true;
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // A run keeps its own word only if it exited with 0 and reported one. "done" followed by a
  // non-zero exit becomes "failed", while a run that completes normally during a Ctrl-C still
  // keeps "done".
  if (!ok || job.run.end.empty()) job.run.end = gStop ? "stopped" : "failed";
  job.run.frames = job.frame;
}

// The running program itself: through /proc it stays the same build even when the file is rebuilt
// while the simulation runs.
std::string SelfPath(const char* argv0) {
  std::error_code ec;
  return std::filesystem::exists("/proc/self/exe", ec) ? std::string("/proc/self/exe") : std::string(argv0);
}

}  // namespace

// Plans one job per skill, group and seed, keeps up to `parallel` child processes going until all
// have ended or a signal arrives, then gathers the rows of the completed runs and writes the
// report. Failed and stopped runs are counted in the summary but stay out of the data.
int RunSimulation(const Options& o, const char* argv0) {
  const std::string self = SelfPath(argv0);
  const int64_t frames = o.frames > 0 ? o.frames : kDefaultRunFrames;
  // Both groups play by default. An adaptive_difficulty entry in --ab narrows this to the one
  // group it names, and the last such entry wins.
  std::vector<int> groups = {0, 1};
  for (const std::string& ab : o.ab)
    if (ab.rfind("adaptive_difficulty=", 0) == 0)
      groups = {std::atoi(ab.c_str() + std::strlen("adaptive_difficulty="))};

  std::error_code ec;
  std::filesystem::create_directories(o.out + "/runs", ec);
  if (ec) {
    std::fprintf(stderr, "brawl: --out: cannot create %s/runs (%s)\n", o.out.c_str(), ec.message().c_str());
    return kExitRefused;
  }
  std::vector<Job> jobs;
  for (const float skill : o.skills)
    for (const int group : groups)
      for (int i = 0; i < o.seeds; ++i) {
        Job j;
        j.run.skill = skill;
        j.run.adaptive = group;
        // The seeds restart for every skill and group, so both groups of a skill play the same
        // ones.
        j.run.seed = o.seed + uint64_t(i);
        // The folder number is the job's position. With 2 skills, 2 groups and 3 seeds, the second
        // skill begins at folder 6.
        j.folder = o.out + "/runs/" + std::to_string(jobs.size());
        jobs.push_back(std::move(j));
      }
  // Every run starts from a fresh save.
  for (const Job& j : jobs) {
    std::filesystem::remove_all(j.folder, ec);
    std::filesystem::create_directories(j.folder, ec);
  }

  // hardware_concurrency may return 0 when the count is unknown; at least one run must still be
  // allowed.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int parallel = o.jobs > 0 ? o.jobs : int(cores);
  std::fprintf(stderr, "Simulating %zu runs (%zu skills x %zu groups x %d seeds), %d at a time, until %s.\n",
               jobs.size(), o.skills.size(), groups.size(), o.seeds, parallel,
               o.untilLevel > 0 ? ("level " + std::to_string(o.untilLevel) + " is won").c_str()
                                : (std::to_string(o.maxRounds) + " rounds are played").c_str());

  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  struct sigaction oldInt = {}, oldTerm = {};
  sigaction(SIGINT, &sa, &oldInt);
  sigaction(SIGTERM, &sa, &oldTerm);
  gStop = 0;

  const auto begin = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
  const bool tty = isatty(STDERR_FILENO) != 0;
  size_t next = 0;
  double lastShown = -1.0;
  for (;;) {
    int running = 0;
    for (const Job& j : jobs) running += j.pid > 0 ? 1 : 0;
    while (!gStop && running < parallel && next < jobs.size()) {
      // next moves on even when Spawn fails, so a job is tried once and a failing start cannot
      // hold up the loop.
      Job& j = jobs[next++];
      if (Spawn(j, RunArguments(o, j, self, frames))) {
        ++running;
      } else {
        j.finished = true;
        j.run.end = "failed";
      }
    }
    if (running == 0 && (next >= jobs.size() || gStop)) break;
    std::vector<pollfd> fds;
    std::vector<Job*> owners;
    for (Job& j : jobs)
      if (j.pid > 0 && j.out >= 0) {
        // revents starts at 0, so a poll cut short by a signal leaves nothing to handle and
        // control goes on to the gStop check. The owners' pointers hold because jobs no longer
        // grows.
        fds.push_back({j.out, POLLIN, 0});
        owners.push_back(&j);
      }
    // The timeout of 200 ms lets the loop redraw the bar and notice gStop even when no run prints.
    poll(fds.data(), fds.size(), 200);
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) ReadProgress(*owners[i]);
      // While data is waiting the hang-up is left for a later pass. Output longer than one read is
      // thus drained before Reap, which itself reads only once.
      if (fds[i].revents & (POLLHUP | POLLERR) && !(fds[i].revents & POLLIN)) Reap(*owners[i]);
    }
    if (gStop) {
      // All are signalled before the first wait, so they shut down side by side instead of one
      // after another.
      for (Job& j : jobs)
        if (j.pid > 0) kill(j.pid, SIGTERM);
      for (Job& j : jobs)
        if (j.pid > 0) Reap(j);
      break;
    }
    const double t = elapsed();
    // A terminal gets a redraw about five times a second; redirected output gets one about every
    // ten seconds.
    if (tty ? t - lastShown >= 0.2 : t - lastShown >= 10.0) {
      ShowProgress(jobs, o, frames, t);
      lastShown = t;
    }
  }
  ShowProgress(jobs, o, frames, elapsed());
  std::fprintf(stderr, "\n");
  // From here on Ctrl-C acts as it did before the simulation, also while the report is written.
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);

  // The runs that finished, in their order, with their rows.
  SimData data;
  data.untilLevel = o.untilLevel;
  data.maxRounds = o.maxRounds;
  data.ads = o.ads;
  data.wallSeconds = elapsed();
  data.jobs = parallel;
  std::string skills;
  for (const float s : o.skills) skills += (skills.empty() ? "" : ",") + SkillText(s);
  data.options = "--skills " + skills + " --seeds " + std::to_string(o.seeds) + " (from " + std::to_string(o.seed) +
                 ") --ads " + o.ads + ", " +
                 (o.untilLevel > 0 ? "until level " + std::to_string(o.untilLevel) + " is won"
                                   : std::to_string(o.maxRounds) + " rounds") +
                 ", at most " + std::to_string(frames) + " frames a run";
  for (const std::string& ab : o.ab) data.options += ", --ab " + ab;
  for (const std::string& s : o.settings) data.options += ", --setting " + s;
  int stopped = 0, failed = 0;
  int64_t simulatedFrames = 0;
  for (Job& j : jobs) {
    // A job never begun has an empty end and finished false, so it counts as stopped, not failed.
    if (!j.finished || j.run.end == "stopped" || j.run.end == "failed") {
      stopped += j.run.end == "failed" ? 0 : 1;
      failed += j.run.end == "failed" ? 1 : 0;
      continue;
    }
    // Rows refer to the position among the kept runs, not to the folder number: if job 0 failed,
    // the rows from folder 1 get index 0.
    const int index = int(data.runs.size());
    data.runs.push_back(j.run);
    simulatedFrames += j.run.frames;
    std::ifstream in(j.folder + "/rounds.csv");
    std::string line;
    while (std::getline(in, line)) {
      SimRound r;
      // A line ParseRound refuses is skipped; the rest of the record still counts.
      if (!ParseRound(line, r)) continue;
      r.run = index;
      data.rounds.push_back(std::move(r));
    }
  }
  const double gameSeconds = double(simulatedFrames) / 60.0;
  // The processor time the runs took (on a busy machine a process gets less than its core).
  rusage usage = {};
  // RUSAGE_CHILDREN covers only children already waited for, so this must come after the runs have
  // been reaped.
  getrusage(RUSAGE_CHILDREN, &usage);
  const double cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  std::printf("%zu runs finished", data.runs.size());
  if (stopped) std::printf(", %d stopped or not begun (not in the report)", stopped);
  if (failed) std::printf(", %d failed (see their stderr.txt under %s/runs)", failed, o.out.c_str());
  // The small floor keeps the rates below from dividing by zero.
  const double wall = std::max(data.wallSeconds, 1e-6);
  // The rate per process divides by the processes that could really be busy: 4 runs on 16 allowed
  // processes divide by 4.
  std::printf(
      ".\n%.0f game seconds in %.2f wall seconds on %d processes: %.0f game seconds per wall second, %.0f per "
      "process; %.2f processor seconds, %.0f game seconds per processor second.\n",
      gameSeconds, data.wallSeconds, parallel, gameSeconds / wall,
      gameSeconds / wall / double(std::min<size_t>(size_t(parallel), jobs.size())), cpuSeconds,
      gameSeconds / std::max(cpuSeconds, 1e-6));
  if (!WriteSimulationFiles(data, o.out)) {
    std::fprintf(stderr, "brawl: --out: the report could not be written into %s\n", o.out.c_str());
    return kExitStartFailed;
  }
  std::printf("Report: %s/report.html (rows: %s/rounds.csv, per level: %s/levels.csv, per run: %s/runs.csv)\n",
              o.out.c_str(), o.out.c_str(), o.out.c_str(), o.out.c_str());
  // One failed run is enough for a failing exit code, although the report has been written;
  // stopped runs do not change the code.
  return failed ? kExitStartFailed : kExitOk;
}

}  // namespace app
