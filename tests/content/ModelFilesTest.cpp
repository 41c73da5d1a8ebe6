// The game's generated models, as committed in content/models/: each file is a glTF 2.0
// binary whose chunks hold together, with the skeleton bones, clips, moving furniture
// nodes, embedded PNG textures and size the game and docs/models.md promise. These
// checks read the files themselves, so they run without Blender.
#include "support/ContentRoots.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace hw::test {
namespace {

// The trailing slash lets a file name be appended directly.
const std::string kModels = (hw::test::SourceContent().folder() / "models/").string();

// The two chunks of one file: the parsed scene description and the raw bytes its buffer views
// point into. After a failed parse the contents may be stale or half filled, so they count only
// when the returned error is empty.
struct Glb {
  nlohmann::json json;
  std::string bin;
};

// Copies the bytes because the offset need not be aligned for a uint32_t. Nothing is checked here:
// the caller must know that at + 4 lies within the data.
uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);  // glTF binaries are little-endian, as is every target
  return v;
}

// Reads a glTF binary; returns "" or what is wrong with it, naming the file.
std::string ParseGlb(const std::string& name, const std::string& bytes, Glb& out) {
  // The 12-byte file header and the 8-byte header of the first chunk make 20 bytes, so the fixed
  // reads below stay in range once this has passed.
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return name + ": not a glTF binary";
  if (U32(bytes, 4) != 2) return name + ": glTF binary version " + std::to_string(U32(bytes, 4)) + ", not 2";
  if (U32(bytes, 8) != bytes.size()) return name + ": header length differs from the file's";
  const uint32_t jsonLength = U32(bytes, 12);
  // The ull suffix makes the sum 64-bit, so a huge length in the file cannot wrap round and look
  // small.
  if (U32(bytes, 16) != 0x4E4F534Au || 20ull + jsonLength > bytes.size()) return name + ": no JSON chunk";
  // The last argument turns exceptions off: text that does not parse gives a discarded value,
  // which becomes an error message like the others.
  out.json = nlohmann::json::parse(bytes.substr(20, jsonLength), nullptr, false);
  if (out.json.is_discarded()) return name + ": JSON chunk does not parse";
  const size_t binAt = 20ull + jsonLength;
  // The second chunk follows the first directly. With 1000 bytes of JSON its length is at 1020,
  // its type at 1024 and its data from 1028. The size test comes first so that the type is not
  // read past the end.
  if (binAt + 8 > bytes.size() || U32(bytes, binAt + 4) != 0x004E4942u) return name + ": no BIN chunk";
  const uint32_t binLength = U32(bytes, binAt);
  if (binAt + 8 + binLength > bytes.size()) return name + ": BIN chunk runs past the end";
  out.bin = bytes.substr(binAt + 8, binLength);
  return "";
}

std::string ReadGlb(const std::string& name, Glb& out) {
  std::ifstream in(kModels + name, std::ios::binary);
  if (!in) return name + ": missing";
  // The extra parentheses round the first iterator keep this from being read as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseGlb(name, bytes, out);
}

// Items without a name all go in as one empty string and repeated names collapse, which is enough
// for asking whether a name is present.
std::set<std::string> Names(const nlohmann::json& array) {
  std::set<std::string> names;
  for (const auto& item : array) names.insert(item.value("name", ""));
  return names;
}

// Skins list their joints as indexes into the node array, so the names come from the nodes. The
// joints of all skins are merged, and a file without skins gives an empty set.
std::set<std::string> JointNames(const nlohmann::json& gltf) {
  std::set<std::string> names;
  for (const auto& skin : gltf.value("skins", nlohmann::json::array()))
    for (int joint : skin["joints"]) names.insert(gltf["nodes"][joint].value("name", ""));
  return names;
}

// Mode 4 is a plain triangle list and also what glTF assumes when no mode is given; other modes
// add nothing. Three indices make a triangle, so an accessor count of 900 adds 300. A mesh counts
// once, however many nodes show it.
size_t Triangles(const nlohmann::json& gltf) {
  size_t count = 0;
  for (const auto& mesh : gltf["meshes"])
    for (const auto& prim : mesh["primitives"])
      if (prim.value("mode", 4) == 4) count += gltf["accessors"][prim["indices"].get<int>()]["count"].get<size_t>() / 3;
  return count;
}

// Shared by the zombies, the child and the soldier: each of those files must have all 17 as skin
// joints.
const std::vector<std::string> kBones = {
    "hips", "spine", "chest", "neck", "head",
    "upperarm_L", "lowerarm_L", "hand_L", "upperarm_R", "lowerarm_R", "hand_R",
    "upperleg_L", "lowerleg_L", "foot_L", "upperleg_R", "lowerleg_R", "foot_R"};
const std::vector<std::string> kZombieClips = {"idle", "walk", "run", "shoot", "gshot", "die",
                                               "standup", "crawling", "crawlingattack", "crawlingdead"};
// Every first-person weapon must have all eight, the knife and the shield included.
const std::vector<std::string> kWeaponClips = {"Fire", "Reload", "Ready", "Neutral",
                                               "Pull", "Melee", "MeleeSwingLeft", "MeleeSwingRight"};

// One row of the table. The name lists are minimums, so a file may hold more than they ask for,
// and both triangle limits are inclusive.
struct Expected {
  std::string file;
  std::vector<std::string> clips;
  std::vector<std::string> joints;  // skin joints the file must have (none: not skinned)
  std::vector<std::string> nodes;   // other nodes looked up by name
  size_t minTriangles, maxTriangles;
};

// The first list is taken by value, so the caller's stays as it was: {"pump"} with gun gives pump,
// muzzle, ejector, sight.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The one list of models: the per-file tests and the completeness check both draw on it, so a new
// model needs its row here.
std::vector<Expected> Table() {
  const std::vector<std::string> hands = {"root", "weapon", "lowerarm_L", "hand_L", "lowerarm_R", "hand_R"};
  std::vector<Expected> t;
  for (const char* z : {"zombie_shambler", "zombie_limper", "zombie_brute", "zombie_lurcher", "zombie_twitcher"})
    t.push_back({std::string(z) + ".glb", kZombieClips, kBones, {}, 300, 3000});
  t.push_back({"child.glb", {"idle", "walk", "run", "die"}, kBones, {}, 300, 3000});
  t.push_back({"soldier.glb", {"idle", "walk", "run", "shoot", "die"}, kBones, {}, 300, 3000});
  // A gun's muzzle, ejection port and sight line, where the rig hangs its flash, throws
  // its shells from and aims.
  const std::vector<std::string> gun = {"muzzle", "ejector", "sight"};
  const std::vector<std::pair<std::string, std::vector<std::string>>> weapons = {
      {"knife", {}}, {"pistol", With({"slide", "magazine"}, gun)}, {"shotgun", With({"pump"}, gun)},
      {"mp5", With({"bolt", "magazine"}, gun)}, {"ak47", With({"bolt", "magazine"}, gun)},
      {"m4", With({"bolt", "magazine"}, gun)}, {"sniper", With({"bolt", "magazine"}, gun)},
      {"bow", {"string", "arrow"}}, {"katana", {}}, {"grenade", {"pin", "grenade"}}, {"shield", {}}};
  // The parts join the hand bones as skin joints, not as plain nodes, so a muzzle that is not a
  // joint fails. The pistol becomes fp_pistol.glb with eleven required joints.
  for (const auto& [name, parts] : weapons)
    t.push_back({"fp_" + name + ".glb", kWeaponClips, With(hands, parts), {}, 150, 3000});
  // Nothing is looked up by name in these, which leaves the size limits and the checks made on
  // every file.
  for (const char* p : {"barrel", "barrel_explosive", "crate_wood", "crate_military", "car_sedan", "car_taxi",
                        "car_wreck", "table", "chair"})
    t.push_back({std::string(p) + ".glb", {}, {}, {}, 40, 3000});
  t.push_back({"commode.glb",
               {"FPH_Commode_Open01", "FPH_Commode_Close01", "FPH_Commode_Open02", "FPH_Commode_Close02",
                "FPH_Commode_Open03", "FPH_Commode_Close03"},
               {}, {"FPH_Commode_001", "FPH_Commode_002", "FPH_Commode_003"}, 40, 3000});
  t.push_back({"bedside_table.glb", {"FPH_BedsideTable_Open", "FPH_BedsideTable_Close"}, {},
               {"FPH_BedSideTable_001"}, 40, 3000});
  t.push_back({"bedside_table_two.glb",
               {"FPH_BedsideTable2up_Open", "FPH_BedsideTable2up_Close", "FPH_BedsideTable2down_Open",
                "FPH_BedsideTable2down_Close"},
               {}, {"FPH_BedSideTableTwo_001", "FPH_BedSideTableTwo_002"}, 40, 3000});
  t.push_back({"cabinet.glb", {"Cabinetrightopen", "Cabinetrightclose", "Cabinetleftopen", "Cabinetleftclose"}, {},
               {"DoorCabinet01", "DoorCabinet02"}, 40, 3000});
  t.push_back({"closet.glb", {"closet", "closet2open", "closet2close"}, {}, {"FPH_Closet_001", "FPH_Closet_002"},
               40, 3000});
  t.push_back({"door.glb", {"FPH_Door_Open", "FPH_Door_Close"}, {}, {"FPH_Door"}, 40, 3000});
  // Unlike door.glb this one has no required clips, just the node.
  t.push_back({"door_sliding.glb", {}, {}, {"Door"}, 40, 3000});
  return t;
}

class ModelFile : public ::testing::TestWithParam<Expected> {};

TEST_P(ModelFile, HoldsWhatTheGameLooksUp) {
  const Expected& e = GetParam();
  Glb glb;
  const std::string error = ReadGlb(e.file, glb);
  // Stops here on an error, because the checks below index into JSON that would not be there.
  ASSERT_EQ(error, "");
  const auto& g = glb.json;
  EXPECT_EQ(g["asset"]["version"], "2.0");

  // Every buffer view lies inside the BIN chunk, so a loader reads no byte past it.
  for (const auto& view : g["bufferViews"])
    EXPECT_LE(view.value("byteOffset", size_t{0}) + view["byteLength"].get<size_t>(), glb.bin.size()) << e.file;

  const size_t triangles = Triangles(g);
  EXPECT_GE(triangles, e.minTriangles) << e.file;
  EXPECT_LE(triangles, e.maxTriangles) << e.file;

  const auto clips = Names(g.value("animations", nlohmann::json::array()));
  for (const auto& clip : e.clips) EXPECT_TRUE(clips.count(clip)) << e.file << " lacks the clip \"" << clip << "\"";
  // Goes through all clips in the file, not just the required ones.
  for (const auto& anim : g.value("animations", nlohmann::json::array())) {
    ASSERT_FALSE(anim["channels"].empty()) << e.file << " clip " << anim["name"];
    for (const auto& sampler : anim["samplers"]) {
      const auto& input = g["accessors"][sampler["input"].get<int>()];
      // The largest key time is where the sampler ends, so one whose sole key is at 0 fails.
      EXPECT_GT(input["max"][0].get<double>(), 0.0) << e.file << " clip " << anim["name"] << " has no length";
    }
  }

  const auto joints = JointNames(g);
  for (const auto& bone : e.joints) EXPECT_TRUE(joints.count(bone)) << e.file << " lacks the bone \"" << bone << "\"";
  // Having the joints does not prove that they move anything: some node must carry both a mesh and
  // a skin.
  if (!e.joints.empty()) {
    bool skinnedMesh = false;
    for (const auto& node : g["nodes"]) skinnedMesh |= node.contains("mesh") && node.contains("skin");
    EXPECT_TRUE(skinnedMesh) << e.file;
  }
  const auto nodes = Names(g["nodes"]);
  for (const auto& node : e.nodes) EXPECT_TRUE(nodes.count(node)) << e.file << " lacks the node \"" << node << "\"";
}

TEST_P(ModelFile, TexturesAreEmbeddedSmallPngsUnderPbrMaterials) {
  const Expected& e = GetParam();
  Glb glb;
  ASSERT_EQ(ReadGlb(e.file, glb), "");
  const auto& g = glb.json;
  // Without this a file with no materials would pass, as the loop below would have nothing to
  // check.
  ASSERT_FALSE(g.value("materials", nlohmann::json::array()).empty()) << e.file;
  for (const auto& mat : g["materials"]) {
    ASSERT_TRUE(mat.contains("pbrMetallicRoughness")) << e.file << " material " << mat["name"];
    const auto& pbr = mat["pbrMetallicRoughness"];
    ASSERT_TRUE(pbr.contains("baseColorTexture")) << e.file << " material " << mat["name"] << " has no texture";
    // From here the indexes are followed from material to texture, image and buffer view, and from
    // there to the PNG's bytes in the BIN chunk.
    const int texture = pbr["baseColorTexture"]["index"];
    const auto& image = g["images"][g["textures"][texture]["source"].get<int>()];
    EXPECT_EQ(image.value("mimeType", ""), "image/png") << e.file;
    const auto& view = g["bufferViews"][image["bufferView"].get<int>()];
    const std::string png = glb.bin.substr(view.value("byteOffset", size_t{0}), view["byteLength"].get<size_t>());
    // The PNG signature takes 8 bytes, the first chunk's length and type 8 more, then width and
    // height 4 each, so 24 bytes cover the reads at 16 and 20.
    ASSERT_GE(png.size(), 24u);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << e.file << " image " << image["name"];
    // PNG numbers are big-endian, so U32 does not fit here. The uint8_t casts stop bytes of 0x80
    // and above from being sign-extended; bytes 0, 0, 1, 0 give 256, the largest size allowed.
    const auto be32 = [&](size_t at) {
      return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
             uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_LE(be32(16), 256u) << e.file << " image " << image["name"];
    EXPECT_LE(be32(20), 256u) << e.file << " image " << image["name"];
  }
}

INSTANTIATE_TEST_SUITE_P(Content, ModelFile, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<Expected>& param) {
                           // Test names may not contain a dot, so the four characters of the
                           // extension are cut off: door.glb runs as door.
                           return param.param.file.substr(0, param.param.file.size() - 4);
                         });

TEST(ModelFiles, EveryModelIsCheckedAndDocumented) {
  // A model added without its line above would go unchecked, one left out of the
  // docs would be unknown to scene authors.
  std::set<std::string> listed, present;
  for (const auto& e : Table()) listed.insert(e.file);
  for (const auto& entry : std::filesystem::directory_iterator(kModels))
    if (entry.path().extension() == ".glb") present.insert(entry.path().filename().string());
  // Comparing whole sets catches both directions: a file without a row and a row without a file.
  EXPECT_EQ(present, listed);
  std::ifstream index(kModels + "../../docs/models.md");
  ASSERT_TRUE(index) << "docs/models.md missing";
  std::string line;
  std::set<std::string> documented;
  // A model is documented by a table row that starts with its file name: | `NAME.glb` |
  while (std::getline(index, line)) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    if (line.rfind("| `", 0) != 0) continue;
    const size_t end = line.find('`', 3);
    // The name starts at index 3. For "| `door.glb` |" the closing backtick is at 11, giving 8
    // characters; with no closing backtick the cell is empty and is passed over below.
    const std::string cell = line.substr(3, end == std::string::npos ? 0 : end - 3);
    // Rows about other things are skipped. The length test also keeps size() - 4 from wrapping
    // below zero.
    if (cell.size() > 4 && cell.compare(cell.size() - 4, 4, ".glb") == 0) documented.insert(cell);
  }
  for (const auto& file : listed) EXPECT_TRUE(documented.count(file)) << file << " is not in docs/models.md";
  for (const auto& file : documented) EXPECT_TRUE(listed.count(file)) << file << " is documented but not checked";
}

// Each altered copy differs from a good file in one place, so it gets through the earlier checks
// and fails at the one it is meant for.
TEST(ModelFiles, ReaderNamesTheFileAndTheFault) {
  Glb glb;
  std::ifstream in(kModels + "barrel.glb", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The unaltered file must parse first, or the errors below would prove nothing.
  ASSERT_EQ(ParseGlb("barrel.glb", good, glb), "");

  std::string wrongVersion = good;
  // The version's lowest byte comes first, so changing this one byte turns 2 into 1.
  wrongVersion[4] = 1;
  std::string badJson = good;
  // Byte 20 is the first of the JSON text. Overwriting it keeps all lengths the same, so the
  // header checks still pass.
  badJson[20] = '!';
  const struct {
    std::string bytes, error;
  } cases[] = {
      {"", "x.glb: not a glTF binary"},
      {"{\"asset\":{}}", "x.glb: not a glTF binary"},
      {wrongVersion, "x.glb: glTF binary version 1, not 2"},
      {good.substr(0, good.size() - 1), "x.glb: header length differs from the file's"},
      {badJson, "x.glb: JSON chunk does not parse"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseGlb("x.glb", c.bytes, glb), c.error);
  // A file that cannot be opened is reported by ReadGlb itself, before any parsing.
  EXPECT_EQ(ReadGlb("no_such_model.glb", glb), "no_such_model.glb: missing");
}

}  // namespace
}  // namespace hw::test
