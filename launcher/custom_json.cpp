#include "launcher/custom_json.h"

#include <nlohmann/json.hpp>

#include "platform/base/errors.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

using nlohmann::json;

void Require(bool condition, const char* kind) {
  if (!condition) throw FormatError(std::string("a JSON value is not ") + kind);
}

void Read(const json& from, NoticeInfo& to);
void Read(const json& from, CopyRightServerInfo& to);
void Read(const json& from, CustomJson& to);

void Read(const json& from, int& to) {
  Require(from.is_number_integer() && from.get<double>() == from.get<int>(), "a 32-bit integer");
  to = from.get<int>();
}

void Read(const json& from, std::string& to) {
  if (!from.is_null()) from.get_to(to);
}

template <class T>
void Read(const json& from, std::vector<T>& to) {
  Require(from.is_array(), "an array");
  for (const json& item : from) Read(item, to.emplace_back());
}

template <class T>
void Read(const json& from, std::optional<T>& to) {
  from.is_null() ? to.reset() : Read(from, to.emplace());
}

/// `Members(object)("key", field)(...)` reads each key that the object has. `null` has none.
class Members {
 public:
  explicit Members(const json& object) : m_object(object) {
    Require(object.is_object() || object.is_null(), "an object");
  }

  const Members& operator()(const char* key, auto& field) const {
    if (const auto member = m_object.find(key); member != m_object.end()) Read(*member, field);
    return *this;
  }

 private:
  const json& m_object;
};

// clang-format off
void Read(const json& from, NoticeInfo& to) {
  Members{from}("title", to.title)("context", to.context);
}

void Read(const json& from, CopyRightServerInfo& to) {
  Members{from}("server_id", to.server_id)("serverName", to.serverName)("host", to.host)("port", to.port)
               ("state", to.state)("flag", to.flag)("channel", to.channel);
}

void Read(const json& from, CustomJson& to) {
  Members{from}("notices", to.notices)("privacy", to.privacy)("approve", to.approve)("approveInfo", to.approveInfo)
               ("versionNow", to.versionNow)("versionReview", to.versionReview)("sysType", to.sysType)
               ("buildId", to.buildId)("cloud", to.cloud)("cloud_icon", to.cloud_icon)("cloud_note", to.cloud_note)
               ("cloud_link", to.cloud_link)("ruanzhu", to.ruanzhu)("pram1", to.pram1)("pram2", to.pram2);
}
// clang-format on

}  // namespace

std::optional<CustomJson> CustomJson::Parse(std::string_view text) {
  try {
    std::optional<CustomJson> document;
    Read(json::parse(WellFormedUtf8(text)), document);
    return document;
  } catch (const json::exception& error) {
    throw FormatError(error.what());
  }
}

}  // namespace quar
