/*
 * Runs the benchmarks named on the command line, or all of them, each in a forked child with its
 * own directory below the scratch one. The child prints the ratio and leaves through its exit
 * status, which the parent turns into an exception, so the first failure ends the whole run.
 * `Ratio` and `Require` are the timing and checking that the benchmarks share.
 */
#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/core.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/benchmarks.h"
#include "platform/base/errors.h"
#include "platform/system/clock.h"

namespace quar::bench {

// The sides alternate within each round, so a slow drift in the machine's speed falls on both.
// `rounds` must be at least 1, or there is no time to take a median of.
double Ratio(int rounds, const std::function<void()>& ours, const std::function<void()>& peer,
             const std::function<void()>& prepare) {
  std::array<std::vector<double>, 2> times;
  // Round 0 is the warm-up, so `rounds` = 5 makes six passes and keeps five times for each side.
  for (int round = 0; round <= rounds; ++round) {
    for (std::size_t side = 0; side < 2; ++side) {
      prepare();
      const double start = Clock::RealTime();
      (side == 0 ? ours : peer)();
      if (round > 0) times[side].push_back(Clock::RealTime() - start);
    }
  }
  const auto median = [](std::vector<double>& values) {
    std::ranges::sort(values);
    // For an even number of values this is the upper of the middle two: with 4 values, the third
    // smallest.
    return values[values.size() / 2];
  };
  fmt::print(stderr, "  {:.1f} ms against {:.1f} ms\n", median(times[0]) * 1000, median(times[1]) * 1000);
  return median(times[0]) / median(times[1]);
}

void Require(bool done, const char* what) {
  if (!done) throw Error(std::string("the benchmark went wrong: ") + what);
}

namespace {

/// Runs one benchmark in a process of its own and prints its line. The allocator adapts its thresholds to the buffers
/// that a benchmark frees, and that alone moved the large frame's ratio from 2 to 9 when it followed the others.
void RunAlone(const std::string& name, double (*measure)(const std::string&), const std::filesystem::path& scratch) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) throw IoError("cannot start a process for " + name);
  if (child == 0) {
    try {
      // Clears what an earlier run left behind if it failed before its own cleanup.
      std::filesystem::remove_all(scratch);
      std::filesystem::create_directories(scratch);
      fmt::print("ratio {} {:.2f}\n", name, measure(scratch));
      std::fflush(stdout);
      std::filesystem::remove_all(scratch);
      // The child must end here; returning would let it carry on with the parent's loop over the
      // benchmarks.
      std::exit(0);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "quar-bench: %s: %s\n", name.c_str(), error.what());
      std::exit(1);
    }
  }
  int status = 0;
  // A child killed by a signal has no exit status, so a crash counts as a failure too.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw Error(name + " did not finish");
  }
}

}  // namespace

}  // namespace quar::bench

int main(int argc, char** argv) {
  using namespace quar::bench;
  try {
    if (argc < 2) throw quar::ArgumentError("usage: quar-bench SCRATCH_DIRECTORY [name...]");
    // With only the directory given, the range is empty, which selects every benchmark.
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    for (const auto& [name, measure] : {std::pair("path_search", &PathSearchRatio),
                                        {"record_codec", &RecordCodecRatio},
                                        {"gb2312_decode", &Gb2312DecodeRatio},
                                        {"update", &UpdateRatio},
                                        {"update_uncapped", &UpdateUncappedRatio},
                                        {"download_at_30fps", &DownloadAt30FpsRatio},
                                        {"large_frame", &LargeFrameRatio},
                                        {"send_path", &SendPathRatio},
                                        {"receive_path", &ReceivePathRatio},
                                        {"big_file_frame", &BigFileFrameRatio},
                                        {"big_file_memory", &BigFileMemoryRatio}}) {
      // The table sets the order of the runs, not the command line, and a name given twice runs
      // once.
      if (wanted.empty() || std::ranges::count(wanted, name) > 0)
        RunAlone(name, measure, std::filesystem::path(argv[1]) / name);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quar-bench: %s\n", error.what());
    return 1;
  }
}
