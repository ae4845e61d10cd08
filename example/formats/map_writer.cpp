#include "example/formats/map_writer.h"

#include "map/game_map_info.h"
#include "map/map_store.h"

namespace quar::example {

Bytes WriteMap(const std::vector<std::string>& rows) {
  Bytes flags;
  for (const std::string& row : rows) {
    for (const char cell : row) flags.push_back(cell == '#' ? UnReach : Nav);
  }

  MapStore stream;
  const std::size_t columns = rows.at(0).size();
  for (const std::size_t size : {columns, rows.size(), columns, rows.size()})
    stream.WriteFloat(static_cast<float>(size));
  stream.WriteUserData(flags);
  return ToBytes(Slice(*stream.GetData(), 0, stream.GetLength()));
}

}  // namespace quar::example
