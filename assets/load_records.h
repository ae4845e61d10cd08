/*
 * Holds the types that let a resource be asked for now and delivered later. A request keeps its
 * callback, options and arguments together until the load ends, and a cached result is stored with
 * its times. Loading itself is left to implementations of an abstract interface.
 */
#pragma once

#include <exception>
#include <map>
#include <string>

#include "assets/load_options.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/texture.h"
#include "platform/engine/value.h"
#include "platform/system/delegate.h"
#include "platform/system/web_request.h"

// The vocabulary of the game's own resource loaders: their callbacks, pending loads and cached results.
namespace quar {

using SpriteMap = std::map<std::string, Handle<Sprite>>;

/// `args` are always the requester's own values, handed back.
struct ResourceDelegate {
  using LoadedDone = Delegate<void(const Value& obj, const Args& args)>;
  using PreLoadSceneDone = Action;
  using LoadedEngineObjectDone = Delegate<void(const Handle<SceneObject>& gmobj, const Args& args)>;
  using LoadedFileDone = Delegate<void(ByteView bytes, const Args& args)>;
  using LoadedAllSpriteDone = Delegate<void(const SpriteMap& dicSprites, const Args& args)>;
  using ResListLoadedDone = Delegate<void(const std::string& listName, const Args& args)>;
  using LoadingProgress = Delegate<void(const std::string& resName, float progress, const Args& args)>;
  using DownloadFinish = Delegate<void(const std::string& fileName, const std::exception_ptr& e)>;
  using DownloadProgress = Delegate<void(std::int64_t lastReceived, std::int64_t bytesReceived,
                                         std::int64_t totalBytesToReceive, int progressPercentage)>;
  using LoadingWWWProgress = Delegate<void(WebRequest& www)>;
};

// Callbacks and arguments are passed by value, so an implementation can move them into a pending
// record that outlives the call.
class ILoadResource {
 public:
  virtual ~ILoadResource() = default;
  virtual void Load(const std::string& path, const std::string& resName, ResourceDelegate::LoadedDone callBack,
                    LoadOptions options, Args args) = 0;
  virtual void LoadAllSprite(const std::string& path, const std::string& resName,
                             ResourceDelegate::LoadedAllSpriteDone callBack, LoadOptions options, Args args) = 0;
};

// Pairs a callback with the arguments it gets back. Calling it uses up neither, so the call can be
// repeated.
struct AsyncLoadData {
  ResourceDelegate::LoadedDone callback;
  Args args;

  /// A callback without a target, such as a plain function, is skipped.
  void doCallBack(const Value& o) const {
    if (callback.HasTarget()) callback(o, args);
  }
};

// Only the callback type differs between kinds of request, so the compiler keeps a sprite request
// apart from a plain one.
template <class Callback>
struct AsyncRequest {
  std::string resName;
  Callback callBack;
  LoadOptions options = LoadOptions::Default;
  Args args;
};
using AsyncLoadInfo = AsyncRequest<ResourceDelegate::LoadedDone>;
using AsyncSpritesInfo = AsyncRequest<ResourceDelegate::LoadedAllSpriteDone>;

// Nothing here reads a clock or drops the asset: both times are plain data for the cache's owner
// to set and compare.
struct CachedAssetInfo {
  std::string resName;
  Value obj;
  LoadOptions options = LoadOptions::Default;
  float cachedTime = 120;
  float lastRequestTime = 0;
};

// The base has no virtual destructor, so do not delete one of these through a raw base pointer.
// Copying it into a `CachedAssetInfo` loses the sprites.
struct CachedSpriteInfo : CachedAssetInfo {
  SpriteMap dicSprites;
};

}  // namespace quar
