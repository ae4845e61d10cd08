#include "launcher/xml_parser.h"

#include <utility>

#include "platform/base/errors.h"

namespace quar {
namespace {

std::shared_ptr<XMLNode> NewNode() {
  auto node = std::make_shared<XMLNode>();
  node->entries["_text"] = XMLNode::TextBuffer();
  return node;
}

/// What an attribute written without a value right before "/>" holds, in place of a text.
constexpr bool kValueless = true;

bool IsQuote(char c) { return c == '"' || c == '\''; }

/// One pass over one document. Every character that matters is ASCII, so it walks the UTF-8 byte by byte.
class Reader {
 public:
  explicit Reader(std::string_view content) : m_content(content) {}

  std::shared_ptr<XMLNode> Read() {
    for (; m_at < m_content.size(); ++m_at) {
      if (!SkipsMarkup()) ReadTags(m_content[m_at]);
    }
    return m_root;
  }

 private:
  /// Where the reader is as far as tags go.
  enum class Place {
    Outside,            ///< Between tags, in character data, which is dropped.
    Name,               ///< In the element name, or the "/" and name of a close tag.
    BetweenAttributes,  ///< After the name or after an attribute.
    AttributeName,
    BeforeValue,  ///< After an attribute name's " " or "=", up to a quote. An unquoted value is dropped here.
    QuotedValue,
  };

  bool Sees(std::string_view text) const { return m_content.substr(m_at).starts_with(text); }

  /// Moves to the last character of `text` if that stands here.
  bool Takes(std::string_view text) {
    const bool seen = Sees(text);
    if (seen) m_at += text.size() - 1;
    return seen;
  }

  /// Declarations, comments and CDATA sections, whose characters are all skipped. The rules are tried in this order,
  /// so "<?" opens a declaration also inside a comment or a CDATA section, and "<!" a comment inside a CDATA section;
  /// only a quoted attribute value keeps them as characters.
  bool SkipsMarkup() {
    const bool quoted = m_place == Place::QuotedValue;
    if (m_inDeclaration) {
      if (Takes("?>")) m_inDeclaration = false;
    } else if (!quoted && Sees("<?")) {
      m_inDeclaration = true;
    } else if (m_inComment) {
      if (TakesCommentEnd()) m_inComment = false;
    } else if (!quoted && Sees("<!")) {
      OpenCommentOrCdata();
    } else if (m_inCdata) {
      if (Takes("]]>")) m_inCdata = false;
    } else {
      return false;
    }
    return true;
  }

  /// "-->", whose first "-" may be the last one of "<!--". The comment opened on an earlier character, so `m_at - 1`
  /// lies in the text.
  bool TakesCommentEnd() { return m_content[m_at - 1] == '-' && Takes("->"); }

  /// "<![CDATA[" opens a CDATA section, and every other "<!" a comment: "<!DOCTYPE" too, which then ends only at "-->".
  void OpenCommentOrCdata() {
    if (Takes("<![CDATA[")) {
      m_inCdata = true;
    } else {
      m_inComment = true;
    }
  }

  /// Each place has its rules; a character that none of them takes is dropped.
  void ReadTags(char c) {
    switch (m_place) {
      case Place::Outside:
        if (c == '<') m_place = Place::Name;
        return;
      case Place::Name: return ReadName(c);
      case Place::BetweenAttributes:
        if (!TakesTagEnd(c) && c != ' ') StartAttribute(c);
        return;
      case Place::AttributeName:
        if (!TakesTagEnd(c)) ReadAttributeName(c);
        return;
      case Place::BeforeValue:
        if (!TakesTagEnd(c)) ReadBeforeValue(c);
        return;
      case Place::QuotedValue: return ReadQuotedValue(c);
    }
  }

  /// The name runs up to a " " or ">". A name that is still empty there takes that character as its first, and ends
  /// all the same. A start tag whose name meets "/>" is an empty element.
  void ReadName(char c) {
    const bool startTag = !m_name.empty() && !m_name.starts_with('/');
    if (startTag && Takes("/>")) {
      OpenElement();
      CloseElement();
      m_place = Place::Outside;
      return;
    }
    if (c != ' ' && c != '>') {
      m_name += c;
      return;
    }
    m_place = c == '>' ? Place::Outside : Place::BetweenAttributes;
    if (m_name.empty()) {
      m_name += c;
    } else if (startTag) {
      OpenElement();
    } else {
      // A close tag closes the current element, whatever name it gives.
      m_name.clear();
      CloseElement();
    }
  }

  /// Outside a quoted value "/>" ends the tag and its element, and ">" the tag alone. Either stores the attribute
  /// that is pending, as valueless before "/>" and as an empty text before ">".
  bool TakesTagEnd(char c) {
    if (Takes("/>")) {
      EndTag(kValueless);
      CloseElement();
      return true;
    }
    if (c == '>') {
      EndTag(std::string());
      return true;
    }
    return false;
  }

  /// Only a space separates: a tab or a line break starts a name.
  void StartAttribute(char c) {
    m_attribute = c;
    m_place = Place::AttributeName;
  }

  void ReadAttributeName(char c) {
    if (c == ' ' || c == '=') {
      m_place = Place::BeforeValue;
    } else {
      m_attribute += c;
    }
  }

  /// A quote opens the value. An unquoted value is dropped, and a space after it stores the attribute as an empty
  /// text.
  void ReadBeforeValue(char c) {
    if (IsQuote(c)) {
      m_place = Place::QuotedValue;
    } else if (c == ' ') {
      StoreAttribute(std::string());
    }
  }

  /// Either quote closes the value, whichever opened it. Nothing in between is decoded.
  void ReadQuotedValue(char c) {
    if (IsQuote(c)) {
      StoreAttribute(std::exchange(m_value, {}));
    } else {
      m_value += c;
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
