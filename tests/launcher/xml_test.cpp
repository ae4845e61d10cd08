#include <random>

#include "launcher/version_list.h"
#include "launcher/xml_parser.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(Xml, FollowsItsOwnRules) {
  const std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> cases = {
      {R"(<a><b x="1"/>text<b x='中&amp;</>' /></a>)", "a>0>b>1>@x", "中&amp;</>"},
      {"<a/><b/>", "b>0>_name", "b"},
      {R"(<a x="1' y="2" x="3">)", "a>0>@x>ignored", "3"},
      {"<a x>", "a>0>@x", ""},
      {"<a x/>", "a>0>@x", std::nullopt},
      {R"(<a x y="1">)", "a>0>@x", "1"},
      {R"(<a x= "1">)", "a>0>@x", ""},
      {"<a x=1 y='2'>", "a>0>@y", "2"},
      {"<a\nx='1' \ny='2'>", "a\nx='1'>0>@\ny", "2"},
      {"<a></wrong><b>", "b>0>_name", "b"},
      {"<?xml <a>?><!-- <a> --><![CDATA[<a>]]><b>", "a", ""},
      {"<!DOCTYPE x><a>--><b>", "b>0>_name", "b"},
      {"<!-- <? --> ?><a>--><b>", "a", ""},
      {"<a x='<!--'><b>", "a>0>b>0>_name", "b"},
      {"< ><a>", " a>0>_name", " a"},
      {"<a>text</a></a></a>more", "a>0>_text", std::nullopt},
      {"", "_name", ""}};
  for (const auto& [document, path, value] : cases) {
    EXPECT_EQ(XMLParser().Parse(document)->GetValue(path), value) << document;
  }
}

TEST(Xml, RefusesWhatItCannotStoreOrFind) {
  for (const char* document : {"<_text>", "<a><_name>", "<a x='1'><@x>", "</a><b>", "</a x='1'>"}) {
    EXPECT_THROW(XMLParser().Parse(document), FormatError) << document;
  }
  const auto root = XMLParser().Parse("<x/><x/>");
  EXPECT_THAT(*root->GetNodeList("x"), SizeIs(2));
  EXPECT_TRUE(root->GetNode("x>1") && !root->GetNode("x") && !root->GetNode("y>0") && !root->GetNodeList("y"));
  EXPECT_THROW(root->GetValue("x>2"), OutOfRangeError);
  EXPECT_THROW(root->GetValue("x>first"), FormatError);
}

TEST(Xml, NoDepthOverflowsTheStack) {
  std::string document;
  for (int depth = 0; depth < 200000; ++depth) document += "<a>";
  auto root = XMLParser().Parse(document);
  const auto kept = root->Children("a").at(0);
  root.reset();
  EXPECT_TRUE(kept->GetNode("a>0>a>0"));
  EXPECT_THROW(XMLParser().Parse(document + "<_text>"), FormatError);
}

/// The tree as text, attributes and children in key order.
std::string Dump(const XMLNode& node) {
  std::string out = "{";
  for (const auto& [key, entry] : node.entries) {
    out += key + ":";
    if (const auto* const text = std::get_if<std::string>(&entry)) out += "'" + *text + "'";
    if (std::holds_alternative<bool>(entry)) out += "true";
    if (const auto* const list = std::get_if<XMLNodeList>(&entry)) {
      for (const auto& child : *list) out += Dump(*child);
    }
    out += ",";
  }
  return out + "}";
}

TEST(Xml, EveryTagStartsAfresh) {
  // The unquoted 1 leaves x unfinished when its tag ends; y must still be read as y.
  EXPECT_EQ(Dump(*XMLParser().Parse(R"(<a x=1><b y="2"/></a>)")),
            "{_text:,a:{@x:'',_name:'a',_text:,b:{@y:'2',_name:'b',_text:,},},}");
}

/// The reader's rules once more, as plainly as they can be put: one flag for each state, the rules tried in their order
/// of precedence. Every tag starts afresh, whatever attribute the one before it left unfinished.
class ModelReader {
 public:
  /// The tree as `Dump` gives it, or "error".
  static std::string Read(const std::string& text) {
    try {
      ModelReader model(text);
      model.Run();
      return Dump(*model.m_root);
    } catch (const FormatError&) {
      return "error";
    }
  }

 private:
  explicit ModelReader(const std::string& text) : m_text(text) { m_root->entries["_text"] = XMLNode::TextBuffer(); }

  int At(std::size_t at) const { return at < m_text.size() ? m_text[at] : -1; }

  void Run() {
    for (m_at = 0; m_at < m_text.size(); ++m_at) {
      const int c = At(m_at), next = At(m_at + 1), previous = m_at > 0 ? At(m_at - 1) : -1;
      if (inDeclaration) {
        if (c == '?' && next == '>') inDeclaration = false, ++m_at;
      } else if (!quoted && c == '<' && next == '?') {
        inDeclaration = true;
      } else if (inComment) {
        if (previous == '-' && c == '-' && next == '>') inComment = false, ++m_at;
      } else if (!quoted && c == '<' && next == '!') {
        const bool cdata = m_text.size() - m_at >= 10 && m_text.compare(m_at, 9, "<![CDATA[") == 0;
        (cdata ? inCdata : inComment) = true;
        if (cdata) m_at += 8;
      } else if (inCdata) {
        if (c == ']' && next == ']' && At(m_at + 2) == '>') inCdata = false, m_at += 2;
      } else if (inTag) {
        InTag(static_cast<char>(c), next);
      } else if (c == '<') {
        inTag = readingName = true;
      }
    }
  }

  void InTag(char c, int next) {
    const bool quote = c == '"' || c == '\'';
    if (readingName) {
      if (c == ' ' || c == '>') {
        readingName = false;
        inTag = c == ' ';
        if (name.empty()) {
          name += c;
        } else if (name[0] == '/') {
          current = Pop();
          name.clear();
        } else {
          Open();
        }
      } else if (c == '/' && next == '>' && !name.empty() && name[0] != '/') {
        Open();
        current = Pop();
        EndTag();
        ++m_at;
      } else {
        name += c;
      }
    } else if (!quoted && c == '/' && next == '>') {
      if (!attributeName.empty()) Store(value.empty() ? XMLNode::Entry(true) : value);
      current = Pop();
      EndTag();
      ++m_at;
    } else if (!quoted && c == '>') {
      if (!attributeName.empty()) Store(value);
      EndTag();
    } else if (readingAttributeName) {
      if (c == ' ' || c == '=') {
        readingAttributeName = false;
        readingAttributeValue = true;
      } else {
        attributeName += c;
      }
    } else if (readingAttributeValue) {
      if (quote && quoted) {
        Store(value);
        readingAttributeValue = quoted = false;
      } else if (quote) {
        quoted = true;
      } else if (quoted) {
        value += c;
      } else if (c == ' ') {
        Store(value);
        readingAttributeValue = false;
      }
    } else if (c != ' ') {
      readingAttributeName = true;
      attributeName = c;
      value.clear();
      quoted = false;
    }
  }

  void Open() {
    if (current == nullptr) throw FormatError("no current node");
    auto node = std::make_shared<XMLNode>();
    node->entries = {{"_text", XMLNode::TextBuffer()}, {"_name", name}};
    auto* const list = std::get_if<XMLNodeList>(&current->entries.try_emplace(name, XMLNodeList()).first->second);
    if (list == nullptr) throw FormatError("the name is taken");
    list->push_back(node);
    ancestors.push_back(current);
    current = node.get();
    name.clear();
  }
  XMLNode* Pop() {
    if (ancestors.empty()) return nullptr;
    XMLNode* const last = ancestors.back();
    ancestors.pop_back();
    return last;
  }
  /// An attribute that is stored is no longer pending.
  void Store(XMLNode::Entry entry) {
    if (current == nullptr) throw FormatError("no current node");
    current->entries["@" + attributeName] = std::move(entry);
    attributeName.clear();
    value.clear();
  }
  void EndTag() {
    inTag = readingName = readingAttributeName = readingAttributeValue = false;
    attributeName.clear();
    value.clear();
  }

  const std::string& m_text;
  std::size_t m_at = 0;
  bool inDeclaration = false, inComment = false, inCdata = false, inTag = false, readingName = false,
       readingAttributeName = false, readingAttributeValue = false, quoted = false;
  std::string name, attributeName, value;
  std::shared_ptr<XMLNode> m_root = std::make_shared<XMLNode>();
  XMLNode* current = m_root.get();
  std::vector<XMLNode*> ancestors;
};

using VersionLists = EngineTest;

TEST_F(VersionLists, AreReadFromTheFirstMarkupOnOrNotAtAll) {
  const auto list = ParserResVersionList(
      "junk <VersionAssets><VersionAsset ID='b' Md5='2' Path='p' Size='9'/><Other ID='z'/></VersionAssets>"
      "<Elsewhere><VersionAssets><VersionAsset ID='y'/></VersionAssets></Elsewhere>"
      "<VersionAssets><VersionAsset ID='a'/></VersionAssets>");
  ASSERT_TRUE(list);
  EXPECT_THAT(list->Keys(), ElementsAre("b", "a"));
  EXPECT_EQ((*list)["b"].md5Field + (*list)["b"].pathField + (*list)["a"].md5Field + (*list)["a"].pathField, "2p");
  EXPECT_EQ(ParserResVersionList("<VersionAssets/>")->Count(), 0);

  for (const auto& [text, warning] : std::vector<std::pair<const char*, const char*>>{
           {"", "W ParserResVersionList error---->"},
           {"no markup", "W ParserResVersionList Content error---->"},
           {"<html><VersionAssets/></html>", "W ParserResVersionList Parser no node error---->"}}) {
    EXPECT_FALSE(ParserResVersionList(text)) << text;
    EXPECT_EQ(CountLogged(warning), 1) << text;
  }
  for (const char* text : {"<VersionAssets><VersionAsset ID='a'/></VersionAssets><VersionAssets><VersionAsset ID='a'/>",
                           "<VersionAssets><VersionAsset ID='a' Md5/>", "<VersionAssets><VersionAsset ID/>"}) {
    EXPECT_THROW(ParserResVersionList(text), Error) << text;
  }
}

TEST_F(VersionLists, AreWrittenSoThatTheyReadBackAsTheyWere) {
  const std::vector<LibVersionData> files = {
      {"ui/中 文.bin", "", "A1"}, {"x<?y <!-- z/>&amp;.bin", "p>q", "FF"}, {"e", "", ""}};
  const auto list = ParserResVersionList(VersionListText(files));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 3);
  for (const LibVersionData& file : files) {
    const LibVersionData& read = (*list)[file.idField];
    EXPECT_EQ(read.idField + "|" + read.pathField + "|" + read.md5Field,
              file.idField + "|" + file.pathField + "|" + file.md5Field);
  }
  for (const LibVersionData& quoted : {LibVersionData{"it's", "", ""}, LibVersionData{"a", "\"b\"", ""}}) {
    EXPECT_THROW(VersionListText({&quoted, 1}), ArgumentError) << quoted.idField;
  }
}

TEST(Xml, AgreesWithAPlainModelOnRandomDocuments) {
  const std::vector<std::string> pieces = {"<",  ">",  "/",  "?",  "!",    "-",     "]",         "\"",
                                           "'",  "=",  " ",  "a",  "b",    "_name", "_text",     "@a",
                                           "<a", "</", "/>", "?>", "<!--", "-->",   "<![CDATA[", "]]>"};
  std::mt19937 random(7);
  for (int round = 0; round < 100000; ++round) {
    std::string document;
    for (std::size_t count = random() % 14; count > 0; --count) document += pieces[random() % pieces.size()];
    std::string read;
    try {
      read = Dump(*XMLParser().Parse(document));
    } catch (const FormatError&) {
      read = "error";
    }
    ASSERT_EQ(read, ModelReader::Read(document)) << document;
  }
}

}  // namespace
}  // namespace quar::test
