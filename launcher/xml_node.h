#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quar {

class XMLNode;

class XMLNodeList : public std::vector<std::shared_ptr<XMLNode>> {
 public:
  /// Returns the new count.
  int Push(std::shared_ptr<XMLNode> node);
  /// Empty when the list is.
  std::shared_ptr<XMLNode> Pop();
};

/// An element as a table: its name under "_name", each attribute under "@" and its name, and its children in one list
/// per element name. "_text" is there but always empty.
///
/// A path such as "Addresses>0>Address>1>@ID" alternates names and indexes. A missing name gives an empty text; an
/// index that is not a number is a `FormatError`, and one outside its list an `OutOfRangeError`.
class XMLNode {
 public:
  struct TextBuffer {
    std::string text;
  };
  /// `true` stands for an attribute without a value right before "/>".
  using Entry = std::variant<std::string, bool, TextBuffer, XMLNodeList>;

  XMLNode() = default;
  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;
  ~XMLNode();

  // Each gives nothing unless the path ends on its kind. The pointers are valid while the tree is unchanged.
  const XMLNodeList* GetNodeList(std::string_view path) const;
  const XMLNode* GetNode(std::string_view path) const;
  std::optional<std::string> GetValue(std::string_view path) const;

  /// The children of that name; often none.
  const XMLNodeList& Children(std::string_view name) const;
  /// Empty when it is absent. One that has no text is an `InvalidCastError`.
  std::string Attribute(const std::string& name) const;

  std::map<std::string, Entry, std::less<>> entries;

 private:
  struct Found {
    const XMLNode* node = nullptr;
    const Entry* entry = nullptr;
  };
  Found GetObject(std::string_view path) const;
};

}  // namespace quar
