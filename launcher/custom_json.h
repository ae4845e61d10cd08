#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quar {

struct NoticeInfo {
  std::string title;
  std::string context;
};

/// A server of the review build.
struct CopyRightServerInfo {
  std::string server_id;
  std::string serverName;
  std::string host;
  std::string port;
  int state = 0;
  int flag = 0;
  std::string channel;
};

/// The custom-information document, and the notice document, which has the same shape. The fields are its keys.
struct CustomJson {
  /// None for the document `null`. Unknown keys are ignored; anything that is not JSON, or a value of the wrong type,
  /// is a `FormatError`.
  static std::optional<CustomJson> Parse(std::string_view text);

  std::optional<std::vector<NoticeInfo>> notices;
  int privacy = 0;
  int approve = 0;  ///< Above 0, the build named by `sysType` and `buildId` is under review.
  std::optional<std::vector<CopyRightServerInfo>> approveInfo;
  std::string versionNow;     ///< The official resource version, unless `pram1` has one for the server type.
  std::string versionReview;  ///< The same for the review build.
  int sysType = 0;            ///< An `OsType`.
  std::optional<std::string> buildId;
  std::optional<std::string> cloud;
  std::optional<std::string> cloud_icon;
  std::optional<std::string> cloud_note;
  std::optional<std::string> cloud_link;
  std::optional<std::string> ruanzhu = "";
  /// "default server type;review versions;official versions". The versions are listed by server type with commas,
  /// "0" or "000" standing for none.
  std::optional<std::string> pram1 = "";
  std::optional<std::string> pram2 = "";
};

}  // namespace quar
