/*
 * Tests the way from an atlas file to a drawn mesh. The first half parses PVR files, written by
 * hand or by `WriteAtlas`, and checks the texture, the sprite table and the refusal of damaged
 * counts. The second half pushes the sprites of such atlases into a `QuarVertexHelper` and checks
 * the vertices, texture slots and limits that `FillMesh` produces.
 */
#include "assets/quar_vertex_helper.h"
#include "example/formats/atlas_writer.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using example::WriteAtlas;

PVR Parsed(const Bytes& file) { return {file, static_cast<int>(file.size())}; }

// Copies the file into a pool buffer, whose `maxSize()` the tests then pass as the length.
std::shared_ptr<ByteArray> Pooled(const Bytes& file) {
  auto buffer = ByteArray::GetPoolBytes(static_cast<std::uint32_t>(file.size()));
  std::ranges::copy(file, buffer->bytes()->begin());
  return buffer;
}

TEST(Atlases, ReadAFileWrittenByHand) {
  const Bytes file =
      Hex("EEEE  50565203 00000000 1800000000000000 00000000 00000000 01000000 02000000 01000000 01000000 01000000"
          "02000000 29000000  00000000 00000000 00000000 00000040 01000000"
          "01000000 69 0100 FFFF 1000 0800 0000803E 0000803F  0102030405060708 1112131415161718");
  PVR atlas;
  // Starts at offset 2, past the two EE bytes, and the size leaves them out too.
  atlas.LoadFromBytes(file, static_cast<int>(file.size()) - 2, 2);
  const Texture& texture = *atlas.pvrTexture;
  EXPECT_EQ(std::tuple(texture.Layout().width, texture.Layout().height, static_cast<int>(texture.Layout().format),
                       texture.Layout().mipChain, texture.Layout().linear),
            std::tuple(2, 1, 46, true, true));
  EXPECT_EQ(ToBytes(texture.Pixels()), Hex("0102030405060708 1112131415161718"));
  EXPECT_TRUE(texture.filter == Texture::Filter::Point && texture.wrap == Texture::Wrap::Clamp);

  const auto sprite = atlas.GetSprite("i");
  EXPECT_EQ(sprite->rect, (Rect{1, -1, 16, 8}));
  EXPECT_EQ(sprite->pivot, Vector2(4, 8));
  // A name that is already taken keeps its first sprite, even against null.
  atlas.AddSprite("i", nullptr);
  EXPECT_EQ(atlas.GetSprite("i"), sprite);
  // The only sprite of an atlas also answers to the empty name. Both names share one sprite info,
  // but `GetSprite` gives a different object for each.
  EXPECT_NE(atlas.GetSprite(""), sprite);
  EXPECT_EQ(atlas.GetSpriteInfo(""), atlas.GetSpriteInfo("i"));
  EXPECT_FALSE(atlas.GetSprite("other"));
  // The load above made the texture itself; `CreateTexture` is for loads that put it off with
  // `false`, as below.
  EXPECT_THROW(atlas.CreateTexture(), MissingArgumentError);
  atlas.Dispose();
  // After `Dispose` a lookup throws, where an unknown name only gave null.
  EXPECT_THROW(atlas.GetSprite("i"), InvalidOperationError);
}

TEST(Atlases, PixelFormatsMapToThePlatformsCodes) {
  // Nine rows expect 1, among them 8, 9 and 10, although their neighbours 7 and 11 have codes of
  // their own. The last row needs all 64 bits of the field.
  const std::vector<std::pair<std::uint64_t, int>> formats = {
      {0, 30},  {1, 31},  {2, 32},  {3, 33},  {6, 34},  {7, 10},  {11, 12}, {22, 45},
      {23, 47}, {24, 46}, {27, 48}, {31, 50}, {34, 51}, {38, 52}, {40, 53}, {4, 1},
      {5, 1},   {8, 1},   {9, 1},   {10, 1},  {25, 1},  {26, 1},  {41, 1},  {0x0808080861626772, 1}};
  for (const auto& [pixelFormat, code] : formats) {
    PVRHeader header;
    header.PixelFormat = pixelFormat;
    EXPECT_EQ(static_cast<int>(header.textureFormat()), code) << pixelFormat;
  }
}

TEST(Atlases, TableVersions) {
  const std::vector<example::AtlasSprite> sprites = {{"a", {12.9F, -3.7F, 1, 1}}, {"b", {}}};
  // Fractions are cut toward zero: -3.7 becomes -3, where rounding down would give -4.
  EXPECT_EQ(Parsed(WriteAtlas(4, sprites, 1.5F)).GetSpriteInfo("a")->Area(), (Rect{12, -3, 1, 1}));
  // A version below 1 and one that is not a number are both passed over quietly, leaving neither
  // texture nor sprites.
  for (const float version : {0.9F, NAN}) {
    const auto buffer = Pooled(WriteAtlas(4, sprites, version));
    PVR atlas;
    atlas.LoadFromBytes(buffer, buffer->maxSize(), 0, false);
    atlas.CreateTexture();
    EXPECT_FALSE(atlas.pvrTexture || atlas.GetSprite("a") || atlas.GetSpriteInfo("a"));
    // The pool hands out the same buffer again, so the atlas has given it back even though nothing
    // was loaded.
    EXPECT_EQ(ByteArray::GetPoolBytes(1), buffer);
  }

  Bytes noMetadata = WriteAtlas(4, sprites);
  StoreLittle(&noMetadata[48], 0U);
  PVR bare = Parsed(noMetadata);
  EXPECT_FALSE(bare.pvrTexture || bare.GetSprite("a") || bare.GetSpriteInfo("a"));
}

TEST(Atlases, PixelsGoStraightFromThePooledBufferToTheTexture) {
  const auto buffer = Pooled(WriteAtlas(512, {{"a", {}}}));
  PVR atlas;
  // Loading with `false` may allocate less than 1 KiB, so the pixels of the 512 by 512 atlas
  // cannot have been copied yet.
  EXPECT_LT(AllocationsOf([&] { atlas.LoadFromBytes(buffer, buffer->maxSize(), 0, false); }).bytes, 1024U);
  EXPECT_FALSE(atlas.GetSpriteInfo("a")->texture);
  // Leaves room for 262144 bytes of pixels and 1 KiB besides; a second copy of them would go over.
  EXPECT_LT(AllocationsOf([&] { atlas.CreateTexture(); }).bytes, 512U * 512 + 1024);
  const Texture& texture = *atlas.GetSpriteInfo("a")->texture;
  EXPECT_TRUE(texture.filter == Texture::Filter::Bilinear && !texture.Layout().mipChain);
}

TEST(Atlases, CheckEveryCountAgainstTheirOwnBytes) {
  const Bytes file = WriteAtlas(4, {{"a", {}}, {"b", {}}});
  // Each cut that loses more than the last 16 bytes is out of range; a cut of a single byte,
  // below, is an `ArgumentError` instead.
  for (int size = 0; size < std::ssize(file) - 16; ++size) EXPECT_THROW(PVR(file, size), OutOfRangeError) << size;
  EXPECT_THROW(PVR(file, static_cast<int>(file.size()) - 1), ArgumentError);
  for (const std::size_t field : {48U, 68U, 72U}) {
    // The largest signed 32-bit number, and one that turns into -1 when read as signed.
    for (const std::uint32_t count : {0x7FFFFFFFU, 0xFFFFFFFFU}) {
      Bytes damaged = file;
      StoreLittle(&damaged[field], count);
      EXPECT_THROW(Parsed(damaged), OutOfRangeError) << field;
    }
  }
  EXPECT_THROW(Parsed(WriteAtlas(4, {{"a", {}}, {"a", {}}})), ArgumentError);
  EXPECT_THROW(Parsed(WriteAtlas(4, {{"", {}}})), ArgumentError) << "the only sprite also takes the name \"\"";
}

// Gives each test an empty builder, mesh and material. `NewSprite` parses a new atlas on every
// call, so two calls give sprites with different textures.
struct SpriteMeshes : testing::Test {
  static auto NewSprite() { return Parsed(WriteAtlas(256, {{"s", {64, 32, 16, 8}}})).GetSpriteInfo("s"); }

  QuarVertexHelper builder;
  Handle<Mesh> mesh = std::make_shared<Mesh>();
  Material material;
};

TEST_F(SpriteMeshes, PlaceAQuadByPivotAndScale) {
  const auto sprite = NewSprite();
  // The scale stretches the quad but does not move its left edge. Pixels are divided by 100, so x
  // 100 becomes 1, and less 0.08, half the unscaled width, that is 0.92. The width of 0.16 doubles
  // to 0.32, which puts the right edge at 1.24.
  sprite->scalex = 2;
  builder.PushSpriteInfo(DrawSpriteInfo::GetDrawSpriteInfo(100, 200, sprite));
  builder.FillMesh(mesh, material);

  const float right = 0.16F * 2 + 0.92F;
  const float top = 0.08F + 1.96F;
  EXPECT_THAT(mesh->Vertices(), ElementsAre(Vector3(0.92F, 1.96F, 0), Vector3(0.92F, top, 0), Vector3(right, top, 0),
                                            Vector3(right, 1.96F, 0)));
  // Texels over the atlas size: 64 / 256 = 0.25 and (64 + 16) / 256 = 0.3125 across, 32 / 256 =
  // 0.125 and (32 + 8) / 256 = 0.15625 up.
  EXPECT_THAT(mesh->Uvs(0), ElementsAre(Vector2(0.25, 0.125), Vector2(0.25, 0.15625), Vector2(0.3125, 0.15625),
                                        Vector2(0.3125, 0.125)));
  EXPECT_THAT(mesh->Triangles(), ElementsAre(0, 1, 2, 2, 3, 0));
  EXPECT_EQ(mesh->Bounds().max, Vector3(right, top, 0));

  // Filling uses up the pushed sprites, so a second fill empties the mesh and takes the texture
  // off the material.
  builder.FillMesh(mesh, material);
  EXPECT_THAT(mesh->Vertices(), IsEmpty());
  EXPECT_FALSE(material.GetTexture("_MainTex"));
}

TEST_F(SpriteMeshes, GiveEachTextureASlotAndAChannel) {
  const auto a = NewSprite();
  const auto dead = NewSprite();
  const auto b = NewSprite();
  // The handle stays non-null; only the texture behind it is gone.
  dead->texture->Destroy();
  builder.PushSprite({a, nullptr, dead, b, a});
  builder.FillMesh(mesh, material);
  // The destroyed texture still takes the second slot, so `b` gets the third, but neither it nor
  // the null sprite is drawn. That leaves three quads, or 12 vertices: `a`, `b` and `a` again.
  EXPECT_EQ(material.GetTexture("_ThirdTex"), b->texture);
  ASSERT_THAT(mesh->Vertices(), SizeIs(12));
  // Vertex 4 is the first of `b`. Its coordinates are in channel 2, for the third slot, and
  // channel 0 holds zero there.
  EXPECT_EQ(mesh->Uvs(0)[4], Vector2(0));
  EXPECT_EQ(mesh->Uvs(2)[4], mesh->Uvs(0)[8]);
  EXPECT_THAT(mesh->Uvs(3), IsEmpty());
}

TEST_F(SpriteMeshes, HaveLimitsAndRecoverFromThem) {
  for (int i = 0; i < 8; ++i) builder.PushSprite({NewSprite()});
  builder.FillMesh(mesh, material);
  EXPECT_TRUE(material.GetTexture("_EighthTex"));

  // Nine textures are one more than the material has slots for.
  for (int i = 0; i < 9; ++i) builder.PushSprite({NewSprite()});
  EXPECT_THAT([&] { builder.FillMesh(mesh, material); }, testing::ThrowsMessage<Error>("超出图集个数上限"));
  EXPECT_EQ(std::tuple(builder.texIndex, builder.currentVertCount()), std::tuple(8, 0));
  const auto last = builder.sprites.back();
  builder.Clear(true);
  // `Clear(true)` hands the draw infos back for reuse, and the next request gets the one that was
  // last.
  EXPECT_EQ(DrawSpriteInfo::GetDrawSpriteInfo(nullptr, 0, 0), last);

  builder.PushSpriteInfo(DrawSpriteInfo::GetDrawSpriteInfo(0, 0, nullptr));
  EXPECT_THROW(builder.FillMesh(mesh, material), MissingArgumentError);
  builder.Clear(true);

  // One sprite repeated keeps to one texture, so only the vertex count matters: 16250 quads make
  // 65000 vertices and are refused, while 16249 make 64996 and pass below.
  builder.PushSprite(std::vector(16250, NewSprite()));
  EXPECT_THROW(builder.FillMesh(mesh, material), ArgumentError);
  // Drops the refused sprites; the builder can be used again afterwards.
  builder.Dispose();
  builder.PushSprite(std::vector(16249, NewSprite()));
  builder.FillMesh(mesh, material);
  EXPECT_EQ(mesh->Triangles().front(), 0);
  EXPECT_THAT(mesh->Vertices(), SizeIs(64996));
}

TEST_F(SpriteMeshes, ADerivedBuilderCanAddEngineSprites) {
  struct Derived : QuarVertexHelper {
    using QuarVertexHelper::AddMultiTexSprite;
    using QuarVertexHelper::InitializeListIfRequired;
  } derived;
  const auto sprite = std::make_shared<Sprite>(NewSprite()->texture, Rect{0, 0, 100, 200}, Vector2(0.5F));
  derived.InitializeListIfRequired();
  // `FillMesh` is not there yet to assign a slot, so the texture gets slot 0 by hand and its
  // coordinates land in channel 0.
  derived.textureMap[sprite->texture] = 0;
  derived.AddMultiTexSprite(50, 0, sprite, {Vector2(0), Vector2(1), Vector2(2), Vector2(3)});
  derived.FillMesh(mesh, material);
  // With the pivot in the middle of 100 by 200 pixels, x is 0.5 - 0.5 = 0 and y is 0 - 1 = -1.
  EXPECT_EQ(mesh->Bounds().min, Vector3(0, -1, 0));
  // The vertices run bottom left, top left, top right, bottom right, and take the given
  // coordinates 2, 0, 1, 3 in that order.
  EXPECT_THAT(mesh->Uvs(0), ElementsAre(Vector2(2), Vector2(0), Vector2(1), Vector2(3)));
}

}  // namespace
}  // namespace quar::test
