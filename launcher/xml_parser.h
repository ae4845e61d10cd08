#pragma once

#include "launcher/xml_node.h"

namespace quar {

/// A small, forgiving reader for the launcher's documents. It keeps elements and attributes and drops character data.
/// It is not a conforming XML parser, and published documents rely on its ways: it decodes no entities, takes either
/// quote to close a value, does not compare the names of close tags, and inside a tag separates only at spaces.
class XMLParser {
 public:
  /// The root stands for the document and holds its top-level elements. An element or attribute after a surplus close
  /// tag, or an element named like one of its parent's other entries, is a `FormatError`.
  std::shared_ptr<XMLNode> Parse(std::string_view content) const;
};

}  // namespace quar
