#include "launcher/xml_parser.h"

#include <utility>

#include "platform/errors.h"

namespace quar {
namespace {

std::shared_ptr<XMLNode> NewNode() {
  auto node = std::make_shared<XMLNode>();
  node->entries["_text"] = XMLNode::TextBuffer();
  return node;
}

/// One pass over one document. Every character that matters is ASCII, so it walks the UTF-8 byte by byte.
class Reader {
 public:
  explicit Reader(std::string_view content) : m_content(content) {}

  std::shared_ptr<XMLNode> Read() {
    for (; m_at < m_content.size(); ++m_at) {
      if (SkipsMarkup()) continue;
      if (m_place != Place::Outside) {
        ReadInTag(m_content[m_at]);
      } else if (Takes("<")) {
        m_place = Place::Name;
      }
    }
    return m_root;
  }

 private:
  enum class Place { Outside, Name, BetweenAttributes, AttributeName, BeforeValue, QuotedValue };

  bool Sees(std::string_view text) const { return m_content.substr(m_at).starts_with(text); }

  /// Moves to the last character of `text` if that stands here.
  bool Takes(std::string_view text) {
    const bool seen = Sees(text);
    if (seen) m_at += text.size() - 1;
    return seen;
  }

  /// Declarations, comments and CDATA sections. They may begin inside one another, in this order of precedence.
  bool SkipsMarkup() {
    const bool quoted = m_place == Place::QuotedValue;
    if (m_inDeclaration) {
      m_inDeclaration = !Takes("?>");
    } else if (!quoted && Sees("<?")) {
      m_inDeclaration = true;
    } else if (m_inComment) {
      m_inComment = m_content[m_at - 1] != '-' || !Takes("->");
    } else if (!quoted && Sees("<!")) {
      (Takes("<![CDATA[") ? m_inCdata : m_inComment) = true;
    } else if (m_inCdata) {
      m_inCdata = !Takes("]]>");
    } else {
      return false;
    }
    return true;
  }

  void ReadInTag(char c) {
    const bool quote = c == '"' || c == '\'';
    if (m_place == Place::Name) {
      ReadName(c);
    } else if (m_place == Place::QuotedValue) {
      quote ? StoreAttribute(std::exchange(m_value, {})) : m_value.push_back(c);
    } else if (Takes("/>")) {
      EndTag(true);
      CloseElement();
    } else if (c == '>') {
      EndTag(std::string());
    } else if (m_place == Place::AttributeName) {
      if (c == ' ' || c == '=') {
        m_place = Place::BeforeValue;
      } else {
        m_attribute += c;
      }
    } else if (m_place == Place::BeforeValue) {
      if (quote) m_place = Place::QuotedValue;
      if (c == ' ') StoreAttribute(std::string());
    } else if (c != ' ') {
      m_attribute = c;
      m_place = Place::AttributeName;
    }
  }

  void ReadName(char c) {
    const bool startTag = !m_name.empty() && !m_name.starts_with('/');
    if (startTag && Takes("/>")) {
      OpenElement();
      CloseElement();
      m_place = Place::Outside;
      return;
    }
    const bool ends = c == ' ' || c == '>';
    if (ends) m_place = c == '>' ? Place::Outside : Place::BetweenAttributes;
    if (!ends || m_name.empty()) {
      m_name += c;
    } else if (startTag) {
      OpenElement();
    } else {
      m_name.clear();
      CloseElement();
    }
  }

  XMLNode& Current() const {
    if (m_open.empty()) throw FormatError("the XML goes on after a close tag that had no open element");
    return *m_open.back();
  }

  void OpenElement() {
    auto* const siblings =
        std::get_if<XMLNodeList>(&Current().entries.try_emplace(m_name, XMLNodeList()).first->second);
    if (siblings == nullptr) throw FormatError("an XML element cannot be named " + m_name);
    siblings->push_back(m_open.emplace_back(NewNode()));
    Current().entries["_name"] = std::exchange(m_name, {});
  }

  void CloseElement() {
    if (!m_open.empty()) m_open.pop_back();
  }

  void StoreAttribute(XMLNode::Entry value) {
    Current().entries["@" + std::exchange(m_attribute, {})] = std::move(value);
    m_place = Place::BetweenAttributes;
  }

  void EndTag(XMLNode::Entry valueOfPendingAttribute) {
    if (!m_attribute.empty()) StoreAttribute(std::move(valueOfPendingAttribute));
    m_place = Place::Outside;
  }

  std::string_view m_content;
  std::size_t m_at = 0;
  Place m_place = Place::Outside;
  bool m_inDeclaration = false;
  bool m_inComment = false;
  bool m_inCdata = false;
  std::string m_name;
  std::string m_attribute;
  std::string m_value;
  std::shared_ptr<XMLNode> m_root = NewNode();
  std::vector<std::shared_ptr<XMLNode>> m_open = {m_root};  ///< The current node and its ancestors.
};

}  // namespace

std::shared_ptr<XMLNode> XMLParser::Parse(std::string_view content) const { return Reader(content).Read(); }

}  // namespace quar
