/*
 * Checks that bundles, textures and meshes accept well-formed data and refuse data whose claims do
 * not fit its size. Bundles are written to bytes, opened at an offset and searched for assets and
 * scenes; a refusal there is a null result, while textures and meshes throw.
 */
#include "example/formats/bundle_writer.h"
#include "platform/engine/mesh.h"
#include "platform/engine/scenes.h"
#include "platform/engine/texture.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using enum AssetBundle::Kind;
using Bundles = EngineTest;

struct Hero : Script {};

TEST_F(Bundles, HoldNamedAssetsAndScenes) {
  // The bundle is written and opened with the same offset, 5. Each line of the scene is an object,
  // its name followed by its component types.
  WriteFile(Path("b"), example::WriteBundle({{Text, "Readme", "hello"},
                                             {Shader, "lit", "x"},
                                             {Picture, "icon", example::WritePicture("abcdef")},
                                             {Scene, "Town", "Player:Hero:Unknown\nTree"}},
                                            5));
  const auto bundle = AssetBundle::OpenFile(Path("b"), 5);
  ASSERT_TRUE(bundle);
  // Names are found whatever their case: "Readme" answers to "README".
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("README"))->Text(), "hello");
  // The picture holds two RGB pixels, and loading adds an opaque alpha byte to each.
  EXPECT_EQ(AsText(bundle->LoadAllAssets<Texture>().at(0)->Pixels()),
            "abc\xFF"
            "def\xFF");
  EXPECT_FALSE(bundle->LoadAsset("missing"));

  Scenes::RegisterComponent<Hero>();
  Scenes::SwitchTo("Town");
  Engine::RunFrame(0);
  EXPECT_EQ(Scenes::FindComponent<Hero>()->Name(), "Player");
  EXPECT_TRUE(Scenes::FindObject("Tree"));
  EXPECT_EQ(CountLogged("W no component type named Unknown"), 1);

  EXPECT_FALSE(AssetBundle::OpenFile(Path("b"), 5)) << "it is open already";
  bundle->Destroy();
  EXPECT_TRUE(AssetBundle::OpenFile(Path("b"), 5));
}

TEST_F(Bundles, DoNotOpenAtAWrongOffsetOrWhenDamaged) {
  // One foreign byte stands in front, so the bundle begins at offset 1.
  const Bytes file = Hex("EE 5155415242444C 0BE1D777 09000000 00 0100 61 01000000 62");
  for (const int offset : {-1, 0, 2, 99}) EXPECT_FALSE(AssetBundle::Open("b", file, offset));
  // Starts at 1 because byte 0 is not part of the bundle. Every other byte is damaged once, and
  // the file is also cut off before it.
  for (std::size_t at = 1; at < file.size(); ++at) {
    Bytes damaged = file;
    damaged[at] ^= 0x80;
    EXPECT_FALSE(AssetBundle::Open("b", damaged, 1)) << at;
    EXPECT_FALSE(AssetBundle::Open("b", ByteView(file).first(at), 1)) << at;
  }
  EXPECT_FALSE(AssetBundle::OpenFile(Path("missing"), 1));
  EXPECT_TRUE(AssetBundle::Open("b", file, 1));
}

TEST(Textures, CheckTheirDataAgainstFormatAndSize) {
  using enum TextureFormat;
  // Mip levels add up: 4 x 2 in Rgba32 takes 32, 8 and 4 bytes. Block formats round up, so 5 x 4
  // in Dxt1 needs two blocks of 8 bytes.
  const std::vector<std::pair<TextureLayout, std::size_t>> cases = {
      {{3, 2, Alpha8}, 6},     {{4, 2, Rgba32, true}, 32 + 8 + 4}, {{5, 4, Dxt1}, 16}, {{8, 2, Dxt5, true}, 32 + 48},
      {{4, 4, PvrtcRgb4}, 32}, {{13, 12, Astc12x12}, 32}};
  for (const auto& [layout, size] : cases) {
    // A surplus byte is dropped, but a missing one is an error.
    EXPECT_EQ(Texture(layout, Bytes(size + 1)).Pixels().size(), size);
    EXPECT_THROW(Texture(layout, Bytes(size - 1)), ArgumentError);
  }
  EXPECT_THROW(Texture({0, 1}, Bytes(4)), ArgumentError);
  EXPECT_THROW(Texture::FromPicture(AsBytes("P6 16384 16384 255 ")), FormatError);
  // A whole JPEG header that claims 16384 x 16384 grey pixels, and none of them.
  EXPECT_THROW(Texture::FromPicture(Hex("FFD8 FFC0 000B 08 4000 4000 01 011100 FFD9")), FormatError);
  // A PNG is decoded only when it holds all that its chunks claim.
  const Bytes png = BytesOf(example::WritePicture("rgb"));
  EXPECT_EQ(ToBytes(Texture::FromPicture(png)->Pixels()), BytesOf("rgb\xFF"));
  for (std::size_t size = 0; size < png.size(); ++size) {
    EXPECT_THROW(Texture::FromPicture(ByteView(png).first(size)), FormatError) << size;
  }
}

TEST(Meshes, RefuseCoordinatesAndIndicesThatDoNotFitTheirVertices) {
  Mesh mesh;
  const std::vector<Vector3> vertices = {{1, -2, 0}, {-3, 4, 1}, {0, 0, -5}};
  mesh.SetVertices(vertices);
  mesh.SetTriangles(std::vector{0, 1, 2, 2, 1, 0});
  // An incomplete triangle, an index past the last vertex, 2, and a negative index. The refused
  // calls leave the former triangles in place.
  for (const auto& indices : {std::vector{0, 1}, {0, 1, 3}, {0, -1, 2}}) {
    EXPECT_THROW(mesh.SetTriangles(indices), ArgumentError);
  }
  EXPECT_THAT(mesh.Triangles(), ElementsAre(0, 1, 2, 2, 1, 0));
  EXPECT_THROW(mesh.SetUvs(0, std::vector<Vector2>(2)), ArgumentError);
  // The sets are numbered 0 to 7, and each needs one coordinate per vertex.
  EXPECT_THROW(mesh.SetUvs(8, std::vector<Vector2>(3)), OutOfRangeError);
  mesh.SetUvs(7, std::vector<Vector2>(3, Vector2(1)));
  EXPECT_THAT(mesh.Uvs(7), SizeIs(3));

  mesh.RecalculateBounds();
  // Taken axis by axis: x runs from -3 to 1, though no single vertex is the corner.
  EXPECT_EQ(mesh.Bounds().min, Vector3(-3, -2, -5));
  EXPECT_EQ(mesh.Bounds().max, Vector3(1, 4, 1));
  mesh.Clear();
  EXPECT_THAT(mesh.Uvs(7), IsEmpty());
}

}  // namespace
}  // namespace quar::test
