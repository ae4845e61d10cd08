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

}  // namespace
}  // namespace quar::test
