#pragma once

#include <string>
#include <vector>

#include "assets/load_options.h"
#include "assets/simulate_asset_bundle.h"
#include "platform/engine/asset_bundle.h"

namespace quar {

/// A cached bundle, real or simulated, that counts its users without keeping them alive. Main thread only.
class CachedAssetBundleInfo {
 public:
  struct User {
    std::weak_ptr<const void> object;
    std::weak_ptr<const EngineObject> engineObject;  ///< Set when the object is one.
  };

  /// Records a user, once. Only a real bundle that is still open counts users.
  template <class T>
  void AddRefObject(const std::shared_ptr<T>& obj) {
    if constexpr (std::is_polymorphic_v<T>) {
      AddUser({std::dynamic_pointer_cast<const void>(obj), std::dynamic_pointer_cast<const EngineObject>(obj)});
    } else {
      AddUser({obj, {}});
    }
  }

  /// Forgets the users that are freed or destroyed, and counts the others.
  int GetRefCount();

  std::string BundleName;
  std::shared_ptr<SimulateAssetBundle> simulateBundle;
  Handle<AssetBundle> Bundle;
  Hash128 HashCode{};
  std::vector<User> refList;
  LoadOptions Options = LoadOptions::Sync;

 private:
  void AddUser(User user);
};

}  // namespace quar
