#pragma once

#include <string>
#include <vector>

#include "platform/base/bytes.h"

/// What a code module may define to be called once, right after it has been loaded.
extern "C" [[gnu::visibility("default")]] void QuarModuleInit();

namespace quar {

/// A loaded code module. It stays loaded until the process ends.
class CodeModule {
 public:
  /// The address of something that the module exports; null when there is none.
  void* FindSymbol(const char* name) const;

 private:
  friend class CodeRuntime;
  explicit CodeModule(void* library) : m_library(library) {}

  void* m_library;
};

enum class MetadataMode { Consistent = 0, Superset = 1 };
enum class MetadataError { Ok = 0, BadImage = 1, UnknownMode = 2 };

std::string ToString(MetadataError error);

/// Loads the game's compiled code from memory. Main thread only.
class CodeRuntime {
 public:
  /// Loads an ELF shared object and calls its `QuarModuleInit`, whose exception reaches the caller. Bytes that are not
  /// a whole module for this processor, or that need a symbol nobody has, are a `FormatError`.
  static CodeModule LoadModule(ByteView image);

  /// Keeps a description of code that was compiled ahead of time. Native code needs none to run, so the runtime only
  /// holds it for the modules, in `Metadata`.
  static MetadataError LoadMetadata(ByteView image, MetadataMode mode);
  static const std::vector<Bytes>& Metadata();
};

}  // namespace quar
