#include "core/csv_stream.h"

#include <algorithm>
#include <optional>

#include "core/quar_engine_log.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

std::size_t LeadingQuotes(std::u16string_view cell) { return std::min(cell.find_first_not_of(u'"'), cell.size()); }
std::size_t TrailingQuotes(std::u16string_view cell) { return cell.size() - (cell.find_last_not_of(u'"') + 1); }
bool Opens(std::u16string_view cell) { return LeadingQuotes(cell) % 2 == 1; }
bool Closes(std::u16string_view cell) { return TrailingQuotes(cell) % 2 == 1; }

bool IsWholeQuotedCell(std::u16string_view piece) {
  return Closes(piece) && piece.size() >= 3 && std::ranges::count(piece, u'"') % 2 == 0;
}

std::u16string Unquote(std::u16string_view cell) {
  const bool quoted = Opens(cell) ? Closes(cell) : LeadingQuotes(cell) > 0 && cell.size() >= 3;
  return quoted ? ReplaceAll(cell.substr(1, cell.size() - 2), u"\"\"", u"\"") : std::u16string(cell);
}

}  // namespace

std::vector<std::u16string> CsvStream::ToArry(std::u16string_view data) {
  std::vector<std::u16string> cells;
  std::optional<std::u16string> unfinished;
  for (const std::u16string_view piece : SplitAt(data, u",")) {
    if (unfinished) {
      unfinished->append(u",").append(piece);
      if (!Closes(piece)) continue;
      cells.push_back(Unquote(*unfinished));
      unfinished.reset();
    } else if (Opens(piece) && !IsWholeQuotedCell(piece)) {
      unfinished = piece;
    } else {
      cells.push_back(Unquote(piece));
    }
  }
  if (unfinished) QuarEngineLog::LogError("CSV数据格式有问题");
  return cells;
}

}  // namespace quar
