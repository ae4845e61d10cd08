#pragma once

#include <functional>
#include <string>

// Each benchmark gives a ratio, mostly our time divided by a peer's. `scratch` is an empty directory on a real disk.
namespace quar::bench {

double PathSearchRatio(const std::string& scratch);
double RecordCodecRatio(const std::string& scratch);
double Gb2312DecodeRatio(const std::string& scratch);
double UpdateRatio(const std::string& scratch);
double UpdateUncappedRatio(const std::string& scratch);
double DownloadAt30FpsRatio(const std::string& scratch);
double LargeFrameRatio(const std::string& scratch);
double SendPathRatio(const std::string& scratch);
/// Receiving 1 MiB messages, divided by a plain blocking reader of the same frames. It also prints the context switches
/// of each side per message.
double ReceivePathRatio(const std::string& scratch);
/// The longest frame of an update of one 200 MB file at 60 frames a second, divided by 1/60 s.
double BigFileFrameRatio(const std::string& scratch);
/// The player's peak memory in that update, divided by its peak in a boot with nothing to update.
double BigFileMemoryRatio(const std::string& scratch);

/// Runs the two in turn, once to warm up and then `rounds` times, and divides their median times. `prepare` runs before
/// each run and is not timed.
double Ratio(
    int rounds, const std::function<void()>& ours, const std::function<void()>& peer,
    const std::function<void()>& prepare = [] {});

/// Throws unless a side really did its work.
void Require(bool done, const char* what);

}  // namespace quar::bench
