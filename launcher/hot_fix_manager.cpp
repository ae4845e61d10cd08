#include "launcher/hot_fix_manager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/game_log.h"
#include "platform/text/string_tools.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

using nlohmann::json;

constexpr std::int64_t kHighestScriptIndex = 0xFFFFFF;

std::vector<bool> sCustomedLuaFuncs;
HotFixManager::InvokeInjectHotFix sInvokeInjectHotFix;
HotFixManager::CallHotFixFunc sCallHotFixFunc;

std::vector<bool>::reference FlagAt(std::vector<bool>& flags, std::int64_t index) {
  CheckRange(index, 1, flags.size());
  return flags[static_cast<std::size_t>(index)];
}

bool IsOn(std::vector<bool>& flags, std::int64_t index) {
  return index >= 1 && index < std::ssize(flags) && FlagAt(flags, index);
}

/// A copy, so that a runner may install another.
template <class Runner>
Runner Installed(const Runner& runner) {
  if (!runner) throw InvalidOperationError("no hot-fix runner is installed");
  return runner;
}

std::int64_t ScriptIndex(std::string_view key, std::string_view subKey) {
  try {
    const std::int64_t index = std::int64_t{Parse<int>(key)} + Parse<int>(subKey);
    if (index <= kHighestScriptIndex) return index;
  } catch (const OverflowError&) {  // NOLINT(bugprone-empty-catch): the same as any other index that is too high.
  }
  throw OutOfRangeError("the hot-fix index " + std::string(key) + " + " + std::string(subKey) + " is out of range");
}

/// Collected while parsing, because the finished tree no longer has the document's order.
std::vector<std::int64_t> ScriptIndices(std::string_view document) {
  using Event = json::parse_event_t;
  std::vector<std::int64_t> indices;
  std::string key;
  const auto collect = [&](int depth, Event event, const json& parsed) {
    if (depth <= 1 && (event == Event::value || event == Event::array_start)) {
      throw FormatError("the hot-fix table is not an object of objects");
    }
    if (event == Event::key && depth == 1) key = parsed;
    if (event == Event::key && depth == 2) indices.push_back(ScriptIndex(key, parsed.get<std::string>()));
    return true;
  };
  try {
    std::ignore = json::parse(WellFormedUtf8(document), collect);
  } catch (const json::exception& error) {
    throw FormatError(error.what());
  }
  return indices;
}

}  // namespace

std::shared_ptr<HotFixResult> HotFixResult::getSharedResult() {
  static const auto sResult = std::make_shared<HotFixResult>();
  *sResult = {};
  return sResult;
}

bool HotFixManager::IsPlaying = false;
std::vector<bool> HotFixManager::sInjectHotFixFuncs(sMaxNum);

void HotFixManager::SetCallHotFixFunc(CallHotFixFunc func) { sCallHotFixFunc = std::move(func); }
void HotFixManager::SetInvokeInjectHotFix(InvokeInjectHotFix func) { sInvokeInjectHotFix = std::move(func); }

void HotFixManager::InitHotFixFuncNames(std::string_view tableStr) {
  const std::vector<std::int64_t> indices = ScriptIndices(tableStr);
  std::int64_t highest = 0;
  for (const std::int64_t index : indices) highest = std::max(highest, index);
  sCustomedLuaFuncs = std::vector<bool>(static_cast<std::size_t>(highest) + 1);
  for (const std::int64_t index : indices) FlagAt(sCustomedLuaFuncs, index) = true;
}

bool HotFixManager::IsHotFix(int mIdx, int subIdx) const {
  return IsOn(sCustomedLuaFuncs, std::int64_t{mIdx} + subIdx);
}

void HotFixManager::ProcessHotFixFunc(int mIdx, int subIdx, const Args& args) const {
  if (IsHotFix(mIdx, subIdx)) Installed(sCallHotFixFunc)(mIdx, subIdx, args);
}

void HotFixManager::InitInjectHotFixFuncNames(std::string_view tableStr) {
  sInjectHotFixFuncs.assign(sMaxNum, false);
  for (const std::string_view piece : SplitAt(tableStr, ",")) {
    if (piece.empty()) continue;
    if (const int key = Parse<int>(piece); key < sMaxNum) {
      FlagAt(sInjectHotFixFuncs, key) = true;
    } else {
      GameLog::LogError(NumberText(key) + "injectHotFixFuncs 索引过大,超出了1024*1024");
    }
  }
}

bool HotFixManager::HasHotFix(int hotfixKey) { return IsPlaying && IsOn(sInjectHotFixFuncs, hotfixKey); }

std::shared_ptr<HotFixResult> HotFixManager::InvokeHotFix(int hotfixKey, const Args& args) {
  if (FlagAt(sInjectHotFixFuncs, hotfixKey) && !IsPlaying) return nullptr;
  return Installed(sInvokeInjectHotFix)(hotfixKey, args);
}

}  // namespace quar
