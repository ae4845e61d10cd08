/*
 * Pairs each reader of outside bytes with seeds, many of them made by the example's own writers,
 * and returns the pairs as one table. A reader takes raw input, hands it to the code under test
 * and lets an Error escape, since refusing is a valid outcome. Readers for stateful streams let
 * the input choose the next call, within a fixed number of steps. Some readers keep static objects
 * or use class-wide streams, so a run can start from what an earlier one left.
 */
#include "tests/fuzz/fuzz_targets.h"

#include <filesystem>

#include <sys/mman.h>
#include <unistd.h>

#include "assets/asset_pack.h"
#include "assets/game_config_data.h"
#include "assets/pvr.h"
#include "assets/zip_pack.h"
#include "core/csv_stream.h"
#include "core/quar_crypt_utils.h"
#include "core/quar_utility.h"
#include "example/formats/atlas_writer.h"
#include "example/formats/bundle_writer.h"
#include "example/formats/map_writer.h"
#include "example/formats/pack_writers.h"
#include "example/formats/release_writer.h"
#include "example/formats/table_writer.h"
#include "launcher/custom_info_config.h"
#include "launcher/hot_fix_manager.h"
#include "launcher/new_core_loader.h"
#include "launcher/remote_config.h"
#include "launcher/version_list.h"
#include "launcher/xml_parser.h"
#include "map/map_load.h"
#include "net/command_records.h"
#include "net/loop_buff.h"
#include "net/lua_msg_pack.h"
#include "net/lua_net_struct_base.h"
#include "platform/base/byte_reader.h"

namespace quar::test {
namespace {

using namespace example;

Bytes BytesOf(std::string_view text) { return ToBytes(AsBytes(text)); }

struct Loot : Record<Loot> {
  std::u16string name;
  ZeroArrayStruct_ByteCount<std::uint16_t> rolls;
  static constexpr std::tuple kFields{CppStructString{&Loot::name, 6}, &Loot::rolls};
};

struct Chest : Message<Chest> {
  static constexpr std::uint16_t __value = 1;
  stVector3 place;
  ZeroArrayStruct<Loot> loot;
  ZeroArrayStruct<std::uint8_t> blob;
  ZeroArrayStruct<double> unsent;
  static constexpr std::tuple kFields{&Chest::place, &Chest::loot, &Chest::blob, &Chest::unsent};
};

// Makes a frame with one element in each list except `unsent`, which stays empty. ToBytes gives
// the result storage of its own, so it outlives the local chest.
Bytes ChestFrame(bool compress) {
  Chest chest;
  chest.loot.pushback(Loot());
  // The element exists only after the pushback above.
  chest.loot.items[0]->rolls.pushback(6);
  chest.blob.pushback(1);
  return ToBytes(chest.GetSendData(compress));
}

void ReadRecord(ByteView body) {
  // Kept between runs, so that each body is read over the values of the one before. Writing the
  // record back then walks the fields just read.
  static Chest reused;
  reused.SetData(body);
  reused.GetSendData(false);
}

void ReadFrames(ByteView input) {
  LoopBuff buffer(8);
  std::deque<Bytes> bodies;
  // The input arrives in two parts, so a frame may be cut anywhere: 10 bytes come as 3 and then 7.
  // Packets are collected after each part, which tests resuming a half-received frame.
  for (const ByteView piece : {input.first(input.size() / 3), input.subspan(input.size() / 3)}) {
    buffer.Put(piece);
    buffer.GetProcPacket(bodies);
  }
  for (const Bytes& body : bodies) {
    // The first byte is compared with the low byte of the script message's command and picks the
    // decoder. The emptiness test must come first, because an empty body has no such byte.
    if (!body.empty() && body[0] == (stLuaMsgPack::__value & 0xFF)) {
      stLuaMsgPack{body}.GetSendData(false);
    } else {
      std::ignore = stCheckSignalCmd(body);
    }
  }
}

/// A script reads a received body field by field, with the counts that it has just read; the body's bytes choose.
/// A count beyond the data pads with up to 20 MiB of zeros, which is sound but slow, so the counts that it picks
/// itself are 16-bit.
void ReadAsScript(ByteView input) {
  using Script = LuaNetStructBase;
  Script::LoadBytes(ToBytes(input), 0);
  for (int step = 0; step < 8; ++step) {
    // The remainder picks the read, so a byte of 7 gives 2 and reads integers, with a count taken
    // from the data that follows.
    switch (Script::ReadByte() % 5) {
      case 0: Script::ReadStringEx(); break;
      case 1: Script::ReadString(Script::ReadUShort()); break;
      case 2: Script::ReadInts(Script::ReadInt()); break;
      case 3: Script::ReadBytes(Script::ReadShort()); break;
      default: Script::ReadDouble();
    }
  }
}

// Mirrors ReadAsScript: each WriteByte is the choice that the reader takes next, and a count is
// written before the data it measures. The choices 0 to 4 reach each of the five cases once, using
// five of the eight steps.
Bytes ScriptBody() {
  using Script = LuaNetStructBase;
  // The write stream belongs to the class, so leftovers of earlier writes would otherwise come
  // before this body.
  Script::ResetStream();
  Script::WriteByte(0);
  Script::WriteStringEx(u"名字");
  Script::WriteByte(1);
  Script::WriteUShort(8);
  // The size must equal the 8 written just before, which the reader passes to ReadString.
  Script::WriteString(u"ab", 8);
  Script::WriteByte(2);
  Script::WriteInt(2);
  Script::WriteInts({1, 2});
  Script::WriteByte(3);
  Script::WriteShort(3);
  Script::WriteBytes({1, 2, 3});
  Script::WriteByte(4);
  Script::WriteDouble(0.5);
  return Script::writeStream.GetAllBytes();
}

void ReadXml(ByteView input) {
  // An Error here ends the run, so the second reader sees only what this one accepts.
  XMLParser().Parse(AsText(input));
  RemoteConfig::SetUpdateGuideInfo(AsText(input));
}

void ReadZipPack(ByteView input) {
  ZipPack pack(ToBytes(input));
  while (const auto entry = pack.Archive().NextFile()) pack.Archive().Read(*entry);
}

/// Only the table is read: extracting would copy checked sizes, and spend the time on the disk.
void ReadAssetPack(ByteView input) {
  // One anonymous in-memory file serves all runs. AssetPack opens its input by path, which the
  // /proc entry provides without touching the disk.
  static const int descriptor = memfd_create("pack", 0);
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  // Without emptying the file first, appending would put the new input behind the previous one.
  std::ignore = ftruncate(descriptor, 0);
  // The File is a temporary, so it is gone before the pack opens the same path.
  File(path, File::Mode::Append).Write(input);

  AssetPack pack(path);
  pack.ReadMarker();
  for (const AssetPack::Entry& entry : pack.ReadTable("root")) {
    // After normalising, an entry must still lie under the root: "root/../x" becomes "x" and
    // aborts. Aborting, unlike throwing an Error, is not taken for a refusal.
    if (!std::filesystem::path(entry.path).lexically_normal().string().starts_with("root/")) std::abort();
  }
}

/// Mutations would never get past the checksum, so it is made to fit.
void ReadBundle(ByteView input) {
  // A copy, because the checksum is overwritten in place.
  Bytes file = ToBytes(input);
  ByteReader reader(file, 11);
  // A 32-bit length stands at offset 11, followed by that many bytes, which the checksum covers.
  // The checksum itself fills offsets 7 to 10, just before the length.
  const std::uint32_t checksum = Crc32(reader.Take(reader.Read<std::uint32_t>()));
  StoreLittle(&file[7], checksum);
  if (const auto bundle = AssetBundle::Open("fuzzed", file, 0)) {
    bundle->LoadAllAssets<EngineObject>();
    bundle->Destroy();
  }
}

void ReadAtlas(ByteView input) {
  PVR atlas(input, static_cast<int>(input.size()));
  // Looks up each listed sprite, so that bad rectangles are met as well as bad lists.
  for (const auto& [name, info] : atlas.spriteInfos) atlas.GetSprite(name);
}

// A row with one column of each of five types, keyed by its id. The seed's second row gives only
// the id, so rows shorter than the property list are tried too.
struct Row : ConfigBaseData {
  std::uint32_t id = 0;
  std::u16string name;
  float weight = 0;
  std::int8_t small = 0;
  double unreadable = 0;
  static constexpr std::tuple kProperties{&Row::id, &Row::name, &Row::weight, &Row::small, &Row::unreadable};
  std::uint32_t dataKey() const override { return id; }
};

void ReadTable(ByteView input) {
  GameConfigData<Row> table;
  // The parity of the input's length sets the flag, so mutations reach both of its values.
  table.SetRawData(Share(ToBytes(input)), input.size() % 2 == 0, "fuzzed");
  table.GetAllData(false);
}

Bytes Container() {
  Bytes code = BytesOf("code");
  Bytes container;
  NewCoreLoader::EncodeDllFile(code, container);
  return container;
}

/// The stream's own bytes say what to read next.
void ReadMapStream(ByteView input) {
  MapLoad stream(input, 0, static_cast<int>(input.size()));
  std::u16string text;
  Bytes bytes;
  std::vector<double> numbers;
  MapLoad::TextList texts;
  for (int step = 0; step < 8; ++step) {
    // Starts at 0 for each step, which selects ReadUTF8String if the read leaves it untouched.
    std::int8_t choice = 0;
    stream.ReadInt8(choice);
    // The low three bits pick the call and the signed quotient is its argument: 25 gives case 1
    // with length 3, while -9 gives the default case and moves the position by -1. As the position
    // can go back, the fixed step count is what ends the loop.
    switch (choice & 7) {
      case 0: stream.ReadUTF8String(text); break;
      case 1: stream.ReadUTF8StringNoLen(text, choice / 8); break;
      case 2: stream.ReadWideStr(text); break;
      case 3: stream.ReadWideStrNoLen(text); break;
      case 4: stream.ReadUserData(bytes); break;
      case 5: stream.ReadFloatList(numbers); break;
      case 6: stream.ReadStringList(texts); break;
      default: stream.IncPosi(choice / 8);
    }
  }
}

void ReadMarkup(ByteView input) {
  const std::u16string text = ToUtf16(AsText(input));
  QuarUtility::FormatXMLString(text);
  QuarUtility::ParseXMLString(text);
  QuarUtility::ReplaceHtmlTags(text, false);
  CsvStream::ToArry(text);
}

}  // namespace

// Each name is what QUAR_FUZZ_TARGET is compared with. The lambdas must capture nothing, because
// `read` is a plain function pointer.
std::vector<FuzzTarget> FuzzTargets() {
  using enum AssetBundle::Kind;
  const std::vector<PackedFile> files = {{"100", Bytes(300, 'x')}, {"d/b", BytesOf("b")}};
  const std::vector<AtlasSprite> sprites = {{"a", {0, 0, 2, 2}}, {"b", {}}};
  // Serves twice: whole for "frames", and without its first 6 bytes for "records", whose reader
  // takes a body alone.
  const Bytes plainFrame = ChestFrame(false);
  const SiteSettings site{.url = "http://127.0.0.1:8000", .serverType = 1, .gameServerPort = 9000};
  return {
      {"frames", ReadFrames, {plainFrame, ChestFrame(true), ToBytes(stLuaMsgPack().GetSendData(false))}},
      {"records", ReadRecord, {Bytes(plainFrame.begin() + 6, plainFrame.end())}},
      {"script_reads", ReadAsScript, {ScriptBody()}},
      {"xml",
       ReadXml,
       {BytesOf(WriteRemoteConfig(site)),
        BytesOf(R"(<?x?><!-- c --><Resources><Resource ID="a" Value='1'/><![CDATA[ ]]><b/></Resources>)")}},
      {"version_lists",
       [](ByteView input) { ParserResVersionList(AsText(input)); },
       {BytesOf(WriteVersionList(files))}},
      {"custom_json",
       [](ByteView input) { CustomInfoConfig::LoadServerTypeVersion(CustomJson::Parse(AsText(input))); },
       {BytesOf(WriteCustomInfo(site)),
        BytesOf(
            R"({"notices": [{"title": "t"}], "approve": 1, "approveInfo": [{"state": 2}], "pram1": "1;0,a;b,c"})")}},
      {"hot_fix_json",
       [](ByteView input) { HotFixManager::Instance().InitHotFixFuncNames(AsText(input)); },
       {BytesOf(R"({"1000": {"1": 0, "7": [{}]}, "2000": {}})")}},
      {"zip_packs", ReadZipPack, {WriteZipPack(files)}},
      {"asset_packs", ReadAssetPack, {WriteAssetPack(files), WriteAssetPack(files, 0)}},
      {"bundles",
       ReadBundle,
       {WriteBundle({{Font, "f", "x"}, {Picture, "p", WritePicture("RGB")}, {Scene, "s", "a:B"}}, 0)}},
      {"atlases", ReadAtlas, {WriteAtlas(4, sprites), WriteAtlas(4, sprites, 1)}},
      {"tables", ReadTable, {WriteConfigTable({{1, {1U, u"名", 2.0F, std::int8_t{3}}}, {2, {2U}}})}},
      {"containers", [](ByteView input) { NewCoreLoader::DecodeDllFile2(input); }, {Container()}},
      {"map_streams", ReadMapStream, {WriteMap({".#", ".."})}},
      {"markup", ReadMarkup, {BytesOf(R"(<font color='#f00' size='2'>"a,b"</font><a x><u>/n</u><br>)")}},
      {"scrambled_texts",
       [](ByteView input) { QuarCryptUtils::DecodeString(ToUtf16(AsText(input))); },
       {BytesOf(ToUtf8(QuarCryptUtils::EncodeString(u"text")))}},
  };
}

}  // namespace quar::test
