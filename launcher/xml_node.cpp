/*
 * Looks up and frees the element tree that `XMLParser` builds. `GetObject` follows a path and ends
 * with either a node or an entry, never both, and `GetNodeList`, `GetNode` and `GetValue` keep
 * that result only if it is of their kind. `Children` rests on `GetNodeList`, while `Attribute`
 * uses no path and reads `entries` itself.
 */
#include "launcher/xml_node.h"

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/text/number_text.h"
#include "platform/text/string_tools.h"

namespace quar {

int XMLNodeList::Push(std::shared_ptr<XMLNode> node) {
  push_back(std::move(node));
  return static_cast<int>(size());
}

std::shared_ptr<XMLNode> XMLNodeList::Pop() {
  if (empty()) return nullptr;
  std::shared_ptr<XMLNode> last = back();
  erase(std::ranges::find(*this, last));
  return last;
}

// Without recursion, since a document may nest deeper than the stack is.
XMLNode::~XMLNode() {
  XMLNodeList orphans;
  const auto adoptChildren = [&](XMLNode& node) {
    for (auto& [key, entry] : node.entries) {
      if (auto* const list = std::get_if<XMLNodeList>(&entry)) std::ranges::move(*list, std::back_inserter(orphans));
    }
  };
  for (adoptChildren(*this); !orphans.empty();) {
    const std::shared_ptr<XMLNode> node = std::move(orphans.back());
    orphans.pop_back();
    // With a count of 1 only this loop holds the node, so its children are moved out before it
    // dies; a node shared elsewhere keeps them. The null pointers that moving leaves in a list
    // count 0 and are skipped.
    if (node.use_count() == 1) adoptChildren(*node);
  }
}

XMLNode::Found XMLNode::GetObject(std::string_view path) const {
  static const Entry kMissing = std::string();
  Found found = {.node = this};
  for (const std::string_view part : SplitAt(path, ">")) {
    if (const auto* const list = std::get_if<XMLNodeList>(found.entry)) {
      found = {.node = Slice(*list, Parse<int>(part), 1).front().get()};
    } else if (found.node != nullptr) {
      // Once a text is reached, the remaining parts are ignored: without an "A", the path
      // "A>0>@ID" stays at `kMissing`, so `GetValue` gives an empty text and not `nullopt`.
      const auto entry = found.node->entries.find(part);
      found = {.entry = entry == found.node->entries.end() ? &kMissing : &entry->second};
    }
  }
  return found;
}

const XMLNodeList* XMLNode::GetNodeList(std::string_view path) const {
  return std::get_if<XMLNodeList>(GetObject(path).entry);
}

const XMLNode* XMLNode::GetNode(std::string_view path) const { return GetObject(path).node; }

std::optional<std::string> XMLNode::GetValue(std::string_view path) const {
  const auto* const text = std::get_if<std::string>(GetObject(path).entry);
  return text ? std::optional(*text) : std::nullopt;
}

const XMLNodeList& XMLNode::Children(std::string_view name) const {
  static const XMLNodeList kNone;
  const XMLNodeList* const list = GetNodeList(name);
  return list ? *list : kNone;
}

std::string XMLNode::Attribute(const std::string& name) const {
  const auto entry = entries.find("@" + name);
  if (entry == entries.end()) return "";
  // A valueless attribute is held as `true` and so throws, while an empty text is returned just as
  // for an absent one.
  if (const auto* const text = std::get_if<std::string>(&entry->second)) return *text;
  throw InvalidCastError("the attribute " + name + " has no value");
}

}  // namespace quar
