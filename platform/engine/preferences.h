#pragma once

#include <string>

namespace quar {

/// Numbers and texts by key that outlive the run. They are saved by `Save` and when the application quits, whole or
/// not at all. A key that is missing or holds the other kind gives the default. Main thread only.
class Preferences {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, std::string value);

  /// Throws `IoError` when the file cannot be written; the old file then stays.
  static void Save();

 private:
  friend class Engine;

  /// A damaged file reads as empty, with a warning.
  static void Load(std::string path);
};

}  // namespace quar
