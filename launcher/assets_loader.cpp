#include "launcher/assets_loader.h"

#include "assets/asset_bundle_encrypt.h"
#include "core/game_log.h"
#include "launcher/launch_info.h"
#include "launcher/utility.h"
#include "platform/system/file_system.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

template <class T>
void AddOnce(std::map<std::string, Handle<T>>& table, const std::string& name, const Handle<T>& asset) {
  if (!table.try_emplace(name, asset).second) throw ArgumentError(name + " is loaded already");
}

template <class T>
void PreloadAll(const std::string& bundleName, std::map<std::string, Handle<T>>& table) {
  const auto bundle = AssetBundle::OpenFile(LaunchInfo::GetABPath(bundleName), AssetBundleEncrypt::GetDecryptOffset());
  if (!bundle) return;
  for (const auto& asset : bundle->LoadAllAssets<T>()) AddOnce(table, asset->Name(), asset);
  AddOnce(AssetsLoader::m_preLoadBundleDic, bundleName, bundle);
}

Handle<Sprite> SpriteOf(ByteView picture) {
  const auto texture = Texture::FromPicture(picture);
  const Vector2 size(texture->Layout().width, texture->Layout().height);
  return std::make_shared<Sprite>(texture, Rect{0, 0, size.x, size.y}, Vector2(0.5F));
}

Handle<AssetBundle> MustOpen(const std::string& path, ByteView file, int offset) {
  auto bundle = AssetBundle::Open(path, file, offset);
  if (!bundle) throw IoError("cannot open the asset bundle " + path);
  return bundle;
}

Value AssetOrItsBytes(AssetBundle& bundle, std::string_view name) {
  const Value asset = bundle.LoadAsset(name);
  const auto text = asset.AsObject<TextAsset>();
  return text ? Value(text->Data()) : asset;
}

void LoadAtOnce(const std::string& path, const PreResourceDelegate::LoadedDone& callBack, BootAssetType assetType,
                const Args& args) {
  Bytes file = ReadFile(path);
  if (!callBack && assetType != BootAssetType::Text) throw MissingArgumentError("callBack");
  switch (assetType) {
    case BootAssetType::Text: return;
    case BootAssetType::Image: return callBack(SpriteOf(file), {});
    case BootAssetType::Bytes: return callBack(std::move(file), {});
    case BootAssetType::GameScene:
      return callBack(AssetBundle::Open(path, file, AssetBundleEncrypt::GetDecryptOffset()), {});
    case BootAssetType::AssetBundle: {
      const std::string name = ToUtf8(Slice(args, 0, 1).front().ToString());
      const auto bundle = MustOpen(path, file, AssetBundleEncrypt::GetDecryptOffset());
      const Value asset = AssetOrItsBytes(*bundle, name);
      bundle->Destroy();  // Nobody else could close it, and while it is open no second asset can be loaded from it.
      return callBack(asset, args);
    }
  }
}

Value ResultOf(WebRequest& request, const std::string& resName, BootAssetType assetType, int offset) {
  if (assetType == BootAssetType::Image) return SpriteOf(request.Body());
  if (assetType != BootAssetType::GameScene) return Utility::RemoveUTF8BOM(request.TakeBody());
  return AssetOrItsBytes(*MustOpen(request.Url(), request.Body(), offset), SplitAt(resName, "/").back());
}

}  // namespace

std::map<std::string, Handle<Font>> AssetsLoader::m_dicFont;
std::map<std::string, Handle<Shader>> AssetsLoader::m_dicShaders;
std::map<std::string, Handle<AssetBundle>> AssetsLoader::m_preLoadBundleDic;

void AssetsLoader::LoadNecessaryAssets() {
  m_dicFont.clear();
  m_dicShaders.clear();
  PreloadAll("shader.pack3d", m_dicShaders);
  PreloadAll("font.pack3d", m_dicFont);
}

void AssetsLoader::LoadNecessaryResource() {
  LoadNecessaryAssets();
  for (const std::string& name : NecessaryName) {
    AddOnce(m_preLoadBundleDic, name,
            AssetBundle::OpenFile(LaunchInfo::GetABPath(name), AssetBundleEncrypt::GetDecryptOffset()));
  }
}

void AssetsLoader::Load(const std::string& assetPath, const PreResourceDelegate::LoadedDone& callBack,
                        LoadModeType modeType, BootAssetType assetType, const Args& args) {
  const std::string name = LowerCase(assetPath);
  std::string directory = LaunchInfo::OutsideABPath() + "/";
  if (!FileExists(directory + name)) directory = LaunchInfo::InsideABPath() + "/";

  if (modeType == LoadModeType::Sync) return LoadAtOnce(directory + name, callBack, assetType, args);
  if (!FileExists(directory + name)) return;
  StartRoutine(LoadWithWWW((Utility::IsMobileAndroid() ? "file://" : "") + directory, name, {callBack, {}}, assetType,
                           AssetBundleEncrypt::GetDecryptOffset()));
}

Routine AssetsLoader::LoadWithWWW(std::string path, std::string resName, AsyncLoadData done, BootAssetType assetType,
                                  int offset) {
  WebRequest request(ReplaceAll(path + resName, "\\", "/"));
  co_await request.Send();

  Value result;
  try {
    if (!request.ErrorText().empty()) throw IoError(request.ErrorText());
    if (assetType == BootAssetType::Text) co_return;
    result = ResultOf(request, resName, assetType, offset);
  } catch (const Error& error) {
    GameLog::LogError("文件" + path + "/" + resName + "加载错误" + error.what());
  }
  done.doCallBack(result);
}

}  // namespace quar
