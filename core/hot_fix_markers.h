#pragma once

// Marks for the tools that assign hot-fix keys; nothing reads them at run time. Code carries one as a constant beside
// what it marks: `static constexpr HotFixClsAttribute kHotFix{426};`.
namespace quar {

/// Marks a function.
struct HotFixAttribute {
  int keyIdx;
};

/// Marks a class.
struct HotFixClsAttribute {
  int keyIdx;
};

/// Excludes a member of a marked class.
struct HotFixIgnoreAttribute {};

}  // namespace quar
