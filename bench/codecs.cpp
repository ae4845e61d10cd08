/*
 * Times the record codec against protobuf, the GB2312 decoder against iconv, and the reassembly of
 * one large frame against that of smaller ones. Inputs are built before the clock starts, and
 * `Repeated` makes each timed run long enough to measure. The two codec comparisons check once,
 * after timing, that both sides read the same data, while the frame benchmark checks each frame as
 * it goes.
 */
#include <random>

#include <iconv.h>
#include <inventory.pb.h>

#include "bench/benchmarks.h"
#include "core/gb2312.h"
#include "net/loop_buff.h"
#include "net/zero_array_struct.h"

namespace quar::bench {
namespace {

struct Item : Record<Item> {
  std::uint32_t id = 0;
  std::uint16_t count = 0;
  std::uint8_t quality = 0;
  float durability = 0;
  static constexpr std::tuple kFields{&Item::id, &Item::count, &Item::quality, &Item::durability};
};

struct Inventory : Message<Inventory> {
  static constexpr std::uint16_t __value = 0x0301;
  std::uint64_t owner = 0;
  std::int32_t level = 0;
  float weight = 0;
  std::u16string name;
  ZeroArrayStruct<Item> items;
  static constexpr std::tuple kFields{&Inventory::owner, &Inventory::level, &Inventory::weight,
                                      CppStructString{&Inventory::name, 32}, &Inventory::items};
};

Inventory SampleInventory() {
  Inventory inventory;
  // This value needs more than 32 bits, so a codec that cut it short would fail the comparison
  // after the runs.
  inventory.owner = 0x700000123;
  inventory.level = 57;
  inventory.weight = 81.5F;
  inventory.name = u"花木兰Mulan";
  // The last item, for i = 16, has id 100592, count 208, quality 16 and durability 8.
  for (std::uint8_t i = 1; i <= 16; ++i) {
    Item item;
    item.id = 100000U + i * 37U;
    item.count = static_cast<std::uint16_t>(i * 13);
    item.quality = i;
    item.durability = 0.5F * static_cast<float>(i);
    inventory.items.pushback(item);
  }
  return inventory;
}

// Serves twice: it makes the peer's input, and after the runs it brings our decoded record into a
// form that can be compared with the peer's.
peer::Inventory ForThePeer(const Inventory& ours) {
  peer::Inventory inventory;
  inventory.set_cmd(ours.cmd);
  inventory.set_owner(ours.owner);
  inventory.set_level(ours.level);
  inventory.set_weight(ours.weight);
  inventory.set_name(ToUtf8(ours.name));
  for (const auto& source : Slice(ours.items.items, 0, ours.items.count)) {
    peer::Item& item = *inventory.add_items();
    item.set_id(source->id);
    item.set_count(source->count);
    item.set_quality(source->quality);
    item.set_durability(source->durability);
  }
  return inventory;
}

// The returned function holds its own copy of `work`, but whatever `work` captured by reference
// must outlive it.
std::function<void()> Repeated(int times, const auto& work) {
  return [=] {
    for (int i = 0; i < times; ++i) work();
  };
}

}  // namespace

double RecordCodecRatio(const std::string& /*scratch*/) {
  Inventory sent = SampleInventory();
  Inventory received;
  const auto ours = [&] {
    // The array is static and so shared by all passes; it is emptied so that each pass decodes
    // only its own message.
    CppStruct::sByteArray.SetLength(0);
    sent.GetData();
    received.SetData(CppStruct::sByteArray.Data());
  };

  const peer::Inventory peerSent = ForThePeer(sent);
  peer::Inventory peerReceived;
  std::string wire;
  const auto theirs = [&] {
    Require(peerSent.SerializeToString(&wire) && peerReceived.ParseFromString(wire), "the peer's codec");
  };

  const double ratio = Ratio(11, Repeated(100000, ours), Repeated(100000, theirs));
  // Both results go through the same protobuf serializer, so equal bytes mean equal fields.
  Require(ForThePeer(received).SerializeAsString() == peerReceived.SerializeAsString(), "the two read different data");
  return ratio;
}

double Gb2312DecodeRatio(const std::string& /*scratch*/) {
  // Runs of Chinese characters and of ASCII letters, each 1 to 12 long.
  constexpr std::size_t kSize = 64 << 10;
  std::mt19937 random(1);
  // The distribution works on int because the standard does not allow it for 8-bit types.
  const auto between = [&](int low, int high) {
    return static_cast<std::uint8_t>(std::uniform_int_distribution(low, high)(random));
  };
  Bytes bytes;
  // The size is checked only between runs, so the text may pass `kSize` by up to 23 bytes but
  // never ends inside a character.
  for (bool chinese = true; bytes.size() < kSize; chinese = !chinese) {
    for (int left = between(1, 12); left > 0; --left) {
      // Lead bytes stop at 0xD6 because row 0xD7 of GB2312 has unassigned places at its end.
      Append(bytes, chinese ? Bytes{between(0xB0, 0xD6), between(0xA1, 0xFE)} : Bytes{between('a', 'z')});
    }
  }

  const GB2312 encoding;
  std::u16string text;
  const auto ours = [&] { text = encoding.GetString(bytes); };

  const std::unique_ptr<void, decltype(&iconv_close)> converter(iconv_open("UTF-16LE", "GBK"), &iconv_close);
  // One unit for each input byte is always enough, as a letter and a two-byte character both give
  // one unit. The unused tail stays zero.
  std::u16string peerText(bytes.size(), 0);
  const auto theirs = [&] {
    // iconv moves the pointers and lowers the counts it is given, so each pass sets them anew.
    auto* in = reinterpret_cast<char*>(bytes.data());
    auto* out = reinterpret_cast<char*>(peerText.data());
    std::size_t inLeft = bytes.size();
    std::size_t outLeft = peerText.size() * 2;
    Require(iconv(converter.get(), &in, &inLeft, &out, &outLeft) == 0, "iconv");
  };

  const double ratio = Ratio(11, Repeated(300, ours), Repeated(300, theirs));
  // The peer's buffer is longer than its text, hence the comparison by prefix; an empty text would
  // be a prefix of anything and is ruled out first.
  Require(!text.empty() && peerText.starts_with(text), "the two decoded different texts");
  return ratio;
}

// One frame of 20 MiB is set against ten of 2 MiB. Cost that grows linearly with frame size gives
// a ratio near 1, quadratic cost one near 10 (20² against 10 × 2²).
double LargeFrameRatio(const std::string& /*scratch*/) {
  constexpr int kPiece = 8 << 10;
  const auto receiving = [](int size) {
    Bytes frame(static_cast<std::size_t>(size));
    StoreLittle(frame.data(), size - 6);
    return [frame = std::move(frame)] {
      LoopBuff buffer(kPiece);
      std::deque<Bytes> bodies;
      // Both sizes are whole multiples of the piece, 2560 and 256 pieces, so the last `Put` ends
      // exactly at the end of the frame.
      for (int at = 0; at < std::ssize(frame); at += kPiece) {
        buffer.Put(frame, at, kPiece);
        buffer.GetProcPacket(bodies);
      }
      Require(bodies.size() == 1, "the frame did not arrive");
    };
  };
  // The same number of bytes on both sides.
  return Ratio(11, receiving(20 << 20), Repeated(10, receiving(2 << 20)));
}

}  // namespace quar::bench
