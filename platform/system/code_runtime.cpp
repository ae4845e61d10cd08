#include "platform/system/code_runtime.h"

#include <array>

#include <dlfcn.h>
#include <elf.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/base/errors.h"
#include "platform/base/process_wide.h"
#include "platform/system/file.h"

namespace quar {
namespace {

auto& KeptMetadata() { return ProcessWide<std::vector<Bytes>, CodeRuntime>(); }

void RequireInside(ByteView image, std::uint64_t offset, std::uint64_t size) {
  if (offset > image.size() || size > image.size() - offset) throw FormatError("the code module is cut short");
}

template <class Header>
Header HeaderAt(ByteView image, std::uint64_t offset) {
  RequireInside(image, offset, sizeof(Header));
  Header header;
  std::memcpy(&header, &image[offset], sizeof header);
  return header;
}

/// The loader maps segments without looking at the size of the file, and a missing page would kill the process.
void CheckWhole(ByteView image) {
  if (!AsText(image).starts_with(ELFMAG)) throw FormatError("the bytes are not a code module");
  const auto header = HeaderAt<Elf64_Ehdr>(image, 0);
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) {
    throw FormatError("the code module is not for a 64-bit processor");
  }
  RequireInside(image, header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize);
  for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
    const auto segment = HeaderAt<Elf64_Phdr>(image, header.e_phoff + i * sizeof(Elf64_Phdr));
    RequireInside(image, segment.p_offset, segment.p_filesz);
  }
}

void* OpenLibrary(ByteView image) {
  const int descriptor = memfd_create("quar-module", MFD_CLOEXEC);
  if (descriptor < 0) throw IoError("cannot make a memory file for the code module");
  try {
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    File(path, File::Mode::Append).Write(image);
    // Global, so that a later module can call an earlier one. The descriptor stays open for good: the loader knows
    // libraries by path, and would answer a reused path with this module.
    if (void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) return library;
    throw FormatError(std::string("cannot load the code module: ") + dlerror());
  } catch (...) {
    close(descriptor);
    throw;
  }
}

}  // namespace

void* CodeModule::FindSymbol(const char* name) const { return dlsym(m_library, name); }

std::string ToString(MetadataError error) {
  return std::array{"Ok", "BadImage", "UnknownMode"}.at(static_cast<std::size_t>(error));
}

CodeModule CodeRuntime::LoadModule(ByteView image) {
  CheckWhole(image);
  const CodeModule loaded(OpenLibrary(image));
  if (void* const init = loaded.FindSymbol("QuarModuleInit")) reinterpret_cast<decltype(&QuarModuleInit)>(init)();
  return loaded;
}

MetadataError CodeRuntime::LoadMetadata(ByteView image, MetadataMode mode) {
  if (mode != MetadataMode::Consistent && mode != MetadataMode::Superset) return MetadataError::UnknownMode;
  if (image.empty()) return MetadataError::BadImage;
  KeptMetadata().push_back(ToBytes(image));
  return MetadataError::Ok;
}

const std::vector<Bytes>& CodeRuntime::Metadata() { return KeptMetadata(); }

}  // namespace quar
