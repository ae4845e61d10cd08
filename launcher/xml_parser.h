#pragma once

#include "launcher/xml_node.h"

namespace quar {

/// A small, forgiving reader for the launcher's documents. It keeps elements and attributes and drops character data.
/// It is not a conforming XML parser, and published documents rely on its ways: it decodes no entities, takes either
/// quote to close a value, does not compare the names of close tags, and inside a tag separates only at spaces.
///
/// Each tag starts afresh: the end of a tag also ends an attribute that it left unfinished, such as one with an
/// unquoted value. A reader that carried the unfinished state over would take `<a x=1><b y="2"/></a>` to give `b` an
/// attribute named "@" in place of "@y", which is plainly wrong, so this one does not.
class XMLParser {
 public:
  /// The root stands for the document and holds its top-level elements. An element or attribute after a surplus close
  /// tag, or an element named like one of its parent's other entries, is a `FormatError`.
  std::shared_ptr<XMLNode> Parse(std::string_view content) const;
};

}  // namespace quar
