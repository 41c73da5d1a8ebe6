/*
 * Exercises the automation script language, from splitting a line into words up to running whole
 * scripts against a small game held in memory. ScriptFixture loads a scene called Menu and gives a
 * ScriptHost the world, input, prefs, two text streams and a callback that runs one frame. Run
 * sends script text through that host, and the tests judge the exit code, the streams, the frame
 * count and the state left behind. Exit code 0 means passed, 1 a failed expectation or action, 2 a
 * script that is malformed or names something absent. ScriptProbe records the input of each
 * Update, so timing can be checked frame by frame.
 */
#include "engine/automation/Script.h"

#include "engine/input/InputState.h"
#include "engine/ui/SceneSwitch.h"
#include "engine/ui/UILayout.h"
#include "platform/PrefStore.h"
#include "platform/Screen.h"
#include "platform/System.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "tests/engine/world/WorldFixture.h"

#include <gmock/gmock.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using script::Word;

/// A component whose fields cover every kind the script reads and writes, and that
/// writes down what it sees of the input each frame.
class ScriptProbe : public Component {
 public:
  // The starting values of speed, count, label and offset are quoted in many expected messages,
  // such as "got 1.5" and "got 1,2,3", so changing one here breaks those tests.
  float speed = 1.5f;
  int count = 3;
  std::string label = "idle";
  Vec3 offset{1, 2, 3};
  // Both references start out null, which scripts read and print as none.
  GameObject* target = nullptr;
  ScriptProbe* peer = nullptr;
  std::vector<int> steps;
  std::vector<Vec2> points;
  std::vector<std::string> names;
  AssetRef sound;
  /// Asks for `loadScene` in the Update that counts `loadAfter` down to 0.
  int loadAfter = 0;
  // Has no effect while loadAfter is 0, because Update then never asks for a scene.
  std::string loadScene;

  std::vector<std::string> seen;  // per Update: "held,down,up" of Jump, and the Joystick Move X axis
  // Lets a test tell a probe that was only built from one that has already run a frame.
  int updates = 0;

  // Adds one entry to seen per call, so the length of seen is also the number of frames this probe
  // has lived through. The countdown checks loadAfter > 0 first, so 0 means no request. With
  // loadAfter = 5 the fifth call brings it to 0 and asks for the scene, and later calls leave it
  // alone.
  void Update() override {
    ++updates;
    const Input& in = input();
    // Packs the three button states into fixed places: "HD- 0.5" is held, pressed this frame, not
    // released, axis at 0.5. "--U 0" is the frame of the release.
    seen.push_back(fmt::format("{}{}{} {}", in.GetButton("Jump") ? "H" : "-", in.GetButtonDown("Jump") ? "D" : "-",
                               in.GetButtonUp("Jump") ? "U" : "-", in.GetAxis("Joystick Move X")));
    if (loadAfter > 0 && --loadAfter == 0) Scenes().LoadScene(loadScene);
  }
  void Add(int n) { count += n; }
  // Takes an object and a number, so one call can test the conversion of two argument types and
  // the numbering of arguments in error messages.
  void Aim(GameObject* t, float s) {
    target = t;
    speed = s;
  }
  void Rename(std::string s) { label = std::move(s); }

  // These strings, not the C++ names, are what a script writes after "Probe:ScriptProbe.". The
  // order matters too: the errors for an unknown field or operation list the names in it, and the
  // tests expect "fields: speed, count, label," and "operations: Add,".
  static void Describe(ComponentType<ScriptProbe>& type) {
    type.Field("speed", &ScriptProbe::speed)
        .Field("count", &ScriptProbe::count)
        .Field("label", &ScriptProbe::label)
        .Field("offset", &ScriptProbe::offset)
        .Field("target", &ScriptProbe::target)
        .Field("peer", &ScriptProbe::peer)
        .Field("steps", &ScriptProbe::steps)
        .Field("points", &ScriptProbe::points)
        .Field("names", &ScriptProbe::names)
        .Field("sound", &ScriptProbe::sound)
        .Field("loadAfter", &ScriptProbe::loadAfter)
        .Field("loadScene", &ScriptProbe::loadScene)
        .Op("Add", &ScriptProbe::Add)
        .Op("Aim", &ScriptProbe::Aim)
        .Op("Rename", &ScriptProbe::Rename);
  }
};
// Makes the type known to the registry under its name. TypeOf and the scripts'
// OBJECT:Component.field words both look it up there.
HW_REGISTER_COMPONENT(ScriptProbe);

// Keeps prefs in a map, so a test can preset nothing, read back what a script stored and see
// whether a key was written at all. A missing key reads as 0, the same as a stored 0, so GetInt
// alone cannot tell the two apart.
class MemoryPrefs final : public PrefStore {
 public:
  int GetInt(std::string_view key) const override {
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
  }
  void SetInt(std::string_view key, int value) override { values[std::string(key)] = value; }
  // The transparent comparator std::less<> lets GetInt search with a string_view without building
  // a string. SetInt still has to build one, since operator[] takes the key type.
  std::map<std::string, int, std::less<>> values;
};

// "Menu":  Canvas/Panel/Start  (Button -> SceneSwitch Started=1 -> Game; Text "Start game")
//          Canvas/Panel/Locked (Button, not interactable)
//          Canvas/Hidden       (inactive, Button)
//          Probe (ScriptProbe)/Eye
//          Holder/Dup, Dup     (the same name twice, the root second)
// "Game":  Player (ScriptProbe)
struct ScriptFixture {
  // The scenes, prefs and input come before the world because the world is given pointers to them.
  // Members are built in this order and destroyed in reverse, so the three outlive the world that
  // uses them.
  FunctionScenes scenes;
  MemoryPrefs prefs;
  InputState input;
  World world{World::Services{&prefs, &scenes, &input, {}}};
  std::ostringstream out, err;
  // Counts the frames run through RunFrame, which is how the tests learn which commands advance
  // the game and by how much.
  int framesRun = 0;
  // The 60 is the frame rate by which the host turns seconds into frames. The callback captures
  // this fixture, so frames a script asks for are counted in framesRun. Neither a screenshot
  // function nor devices are set here, which makes the host headless until a test assigns them.
  ScriptHost host{world, input, prefs, [this] { RunFrame(); }, 60, {}, out, err};

  ScriptFixture() {
    // The same InputState is both a service of the world and one of its systems, and the host
    // writes to it as well. What a script presses is therefore what the probe reads in Update.
    world.AddSystem(input);
    world.time.fixedDeltaTime = 1.0f;  // no physics steps needed here
    // Scenes are functions that fill a world, so each load builds its objects afresh. The order of
    // creation is relied on: searches take the first match and the tree command prints siblings in
    // this order.
    scenes.scenes["Menu"] = [](World& w) {
      GameObject& canvas = w.CreateObject("Canvas");
      GameObject& panel = w.CreateObject("Panel", &canvas);
      GameObject& start = w.CreateObject("Start", &panel);
      auto& sw = start.AddComponent<SceneSwitch>();
      sw.key = "Started";
      sw.value = 1;
      sw.scene = "Game";
      // The handler names its component and operation as text and passes no arguments. In script
      // form it is Canvas/Panel/Start:SceneSwitch.Go, which the value tests read and print.
      start.AddComponent<Button>().onClick = Handler{&start, "SceneSwitch", "Go", {}};
      start.AddComponent<Text>().text = "Start game";
      GameObject& locked = w.CreateObject("Locked", &panel);
      // Active but not pressable, so a click has to fail for a different reason than it does on
      // Hidden.
      locked.AddComponent<Button>().interactable = false;
      GameObject& hidden = w.CreateObject("Hidden", &canvas);
      hidden.AddComponent<Button>();
      hidden.SetActive(false);
      GameObject& probe = w.CreateObject("Probe");
      // Together with Eye's local 0,1,0 this gives Eye a world position of 10,1,0, so a test can
      // tell position from localPosition.
      probe.transform.SetLocalPosition({10, 0, 0});
      probe.AddComponent<ScriptProbe>();
      w.CreateObject("Eye", &probe).transform.SetLocalPosition({0, 1, 0});
      GameObject& holder = w.CreateObject("Holder");
      // A search by the bare name Dup meets this child first, because Holder precedes the root
      // Dup. The root one can be reached only as /Dup.
      w.CreateObject("Dup", &holder);
      w.CreateObject("Dup");
    };
    scenes.scenes["Game"] = [](World& w) { w.CreateObject("Player").AddComponent<ScriptProbe>(); };
    // Loads at once instead of at the end of a frame, so a test can use Probe() and the Menu
    // objects right after construction, with framesRun still 0.
    world.LoadSceneNow("Menu");
  }
  // Steps a fixed 1/60 s whatever host.fps says. Changing fps in a test alters how many frames a
  // wait takes, not how long each one is.
  void RunFrame() {
    ++framesRun;
    world.Frame(1.0 / 60.0);
  }
  // The name test.hws is only a label for messages, which is why expected errors start with
  // "test.hws:" and a line number. No file is opened.
  int Run(std::string_view text) { return RunScriptText(text, "test.hws", host); }
  // Dereferences the search result unchecked, so it may be called only while Menu is loaded. Game
  // has a Player but no Probe.
  ScriptProbe& Probe() { return *world.Find("Probe", true)->GetComponent<ScriptProbe>(); }
};

// ---- words ----------------------------------------------------------------------------

struct SplitCase {
  std::string_view line;
  // The flag in each Word says whether any part of it was quoted. Value parsing needs it to keep a
  // quoted "5" as text.
  std::vector<Word> words;
  std::string_view error;  // non-empty: the split must fail with this in the message
};

// The table pins the finer rules. Quotes may open inside a word, so a"b c"d is the single word ab
// cd, marked as quoted. A # starts a comment outside quotes, even directly after a closing quote,
// but is plain text inside them. Escapes count only inside quotes. Columns in errors start at 1:
// in click "Go the quote is the seventh character.
TEST(ScriptSplitLine, SplitsQuotesEscapesAndComments) {
  const SplitCase cases[] = {
      {"click Go", {{"click", false}, {"Go", false}}, ""},
      {"  tap \t \"Fire Mode\"  ", {{"tap", false}, {"Fire Mode", true}}, ""},
      {R"(expect-text A "two\nlines")", {{"expect-text", false}, {"A", false}, {"two\nlines", true}}, ""},
      {R"(x "say \"hi\" \\ \t.")", {{"x", false}, {"say \"hi\" \\ \t.", true}}, ""},
      {"get A:B.c # a comment", {{"get", false}, {"A:B.c", false}}, ""},
      {"# only a comment", {}, ""},
      {"", {}, ""},
      {"set X \"# kept\"#gone", {{"set", false}, {"X", false}, {"# kept", true}}, ""},
      {"a\"b c\"d e", {{"ab cd", true}, {"e", false}}, ""},
      {"x \"\"", {{"x", false}, {"", true}}, ""},
      {"path\\to\\file", {{"path\\to\\file", false}}, ""},  // backslashes are plain outside quotes
      {"click \"Go", {}, "unterminated quote (opened at column 7)"},
      {"click \"Go\\\"", {}, "unterminated quote"},
      {R"(x "\q")", {}, "unknown escape \\q"},
  };
  for (const SplitCase& c : cases) {
    // Adds the line under test to failure messages, since every case fails at the same source
    // line.
    SCOPED_TRACE(c.line);
    std::vector<Word> words;
    std::string error;
    bool ok = script::SplitLine(c.line, words, error);
    if (c.error.empty()) {
      // The ASSERT leaves the whole test at the first line that wrongly fails to split. Comparing
      // words after a failed split would only add noise.
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(words, c.words);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_THAT(error, HasSubstr(std::string(c.error)));
    }
  }
}

// Printing must never produce a word that reads back differently. "#hash" is in the list because
// it would vanish as a comment if left bare, and the empty text because it would be no word at
// all.
TEST(ScriptSplitLine, AQuotedWordReadsBackAsTheSameText) {
  for (std::string_view text : {"plain", "Go on", "", "a\"b", "back\\slash", "two\nlines\ttab", "#hash", "~tilde"}) {
    // The leading x stands for a command, so a correct split gives exactly two words. An unquoted
    // "Go on" would give three.
    std::string line = "x " + script::QuoteWord(text);
    std::vector<Word> words;
    std::string error;
    ASSERT_TRUE(script::SplitLine(line, words, error)) << line;
    ASSERT_EQ(words.size(), 2u) << line;
    // Compares the text only, because whether the word was quoted depends on its content.
    EXPECT_EQ(words[1].text, text) << line;
  }
  // Quotes are added only where they are needed, which keeps printed values readable.
  EXPECT_EQ(script::QuoteWord("plain"), "plain");
  EXPECT_EQ(script::QuoteWord("Go on"), "\"Go on\"");
  EXPECT_EQ(script::QuoteWord(""), "\"\"");
}

// ---- values ---------------------------------------------------------------------------

FieldType TypeOf(std::string_view field) {
  // A ValueKind alone is not enough for lists and component references, which also need an element
  // or component type, so the full type is taken from the registered field. Both lookups are
  // dereferenced unchecked, so the name must be one that Describe registers.
  return registry::Find("ScriptProbe")->FindField(field)->type;
}

// Each text goes through ParseValue and must come out of FormatValue letter for letter, so a case
// has to be written in the form the printer chooses. In [a,"b c","",x.y], for example, only the
// items that need quotes have them. The ints include 2147483647, the largest that fits, and the
// refusal test below takes the next one.
TEST(ScriptValues, TextFormsReadBackToTheSameValueAndPrintTheSame) {
  // Object, component and handler texts are resolved against a live scene, so the table needs the
  // Menu objects to exist.
  ScriptFixture f;
  struct Case {
    FieldType type;
    std::string_view text;
  };
  const Case cases[] = {
      {{ValueKind::Bool}, "true"},
      {{ValueKind::Bool}, "false"},
      {{ValueKind::Int}, "-42"},
      {{ValueKind::Int}, "2147483647"},
      {{ValueKind::Float}, "0.1"},
      {{ValueKind::Float}, "-2.5"},
      {{ValueKind::Float}, "0.3333333333333333"},  // a double that is no float keeps its digits
      {{ValueKind::Float}, "1e+30"},
      {{ValueKind::String}, "Go on"},
      {{ValueKind::String}, "none"},  // a text field reads "none" as text
      {{ValueKind::Vec2}, "1,-2"},
      {{ValueKind::Vec3}, "0.5,1,2"},
      {{ValueKind::Vec4}, "1,0,0,0.25"},
      {{ValueKind::Object}, "Canvas/Panel/Start"},
      {{ValueKind::Object}, "Probe"},
      {{ValueKind::Object}, "none"},
      {{ValueKind::Object}, "Holder/Dup"},
      {{ValueKind::Object}, "/Dup"},  // the root Dup, which the bare name would not reach
      {{ValueKind::Asset}, "audio/shot.wav"},
      {{ValueKind::Asset}, "none"},
      {TypeOf("peer"), "Probe"},
      {TypeOf("peer"), "none"},
      {TypeOf("steps"), "[1,2,-3]"},
      {TypeOf("steps"), "[]"},
      {TypeOf("points"), "[(1,2),(3,4.5)]"},
      {TypeOf("names"), R"([a,"b c","",x.y])"},
      {registry::Find("Button")->FindField("onClick")->type, "Probe:ScriptProbe.Add(3)"},
      {registry::Find("Button")->FindField("onClick")->type, "Canvas/Panel/Start:SceneSwitch.Go"},
      {registry::Find("Button")->FindField("onClick")->type, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Value value;
    std::string error;
    ASSERT_TRUE(script::ParseValue(c.text, c.type, &f.world, value, error)) << error;
    EXPECT_EQ(script::FormatValue(value), c.text);
  }
}

// Refusal must come with a reason a script writer can act on. The limits are chosen just past what
// fits: 2147483648 is one more than the largest 32-bit int, and 1e39 lies above the largest float,
// about 3.4e38. A list is refused for its brackets, its quotes or a single bad element, and a
// handler for an unknown operation or a wrong number of arguments.
TEST(ScriptValues, TextsThatDoNotFitTheTypeAreRefusedWithAReason) {
  ScriptFixture f;
  struct Case {
    FieldType type;
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {{ValueKind::Bool}, "yes", "expected true or false"},
      {{ValueKind::Int}, "1.5", "expected an integer"},
      {{ValueKind::Int}, "2147483648", "out of range"},
      {{ValueKind::Int}, "", "expected an integer"},
      {{ValueKind::Float}, "fast", "expected a number"},
      {{ValueKind::Float}, "1e39", "out of range"},  // beyond a float: never narrowed
      {{ValueKind::Vec3}, "1,2", "expected a 3-vector x,y,z"},
      {{ValueKind::Vec2}, "1,b", "expected a 2-vector"},
      {{ValueKind::Object}, "Nobody", "no object Nobody in scene Menu"},
      {TypeOf("peer"), "Canvas", "has no component"},
      {TypeOf("steps"), "[1,2", "expected a list"},
      {TypeOf("steps"), "[1,x]", "expected an integer"},
      {TypeOf("names"), "[\"a]", "unbalanced"},
      {registry::Find("Button")->FindField("onClick")->type, "Probe:ScriptProbe.Nope", "no operation"},
      {registry::Find("Button")->FindField("onClick")->type, "Probe:ScriptProbe.Add", "takes 1 argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Value value;
    std::string error;
    EXPECT_FALSE(script::ParseValue(c.text, c.type, &f.world, value, error));
    // Only a part of the message is compared, since it may name the offending text or the known
    // choices around it.
    EXPECT_THAT(error, HasSubstr(std::string(c.error)));
  }
}

// 0.1f widened to a double is about 0.10000000149, but it has to print as 0.1 to match what a
// script writer types. A double that is not exactly a float, such as 1.0 / 3.0, keeps the digits
// it needs.
TEST(ScriptValues, FloatFieldsPrintAsTheirShortestFloat) {
  EXPECT_EQ(script::FormatValue(Value(0.1f)), "0.1");
  EXPECT_EQ(script::FormatValue(Value(Vec3{0.1f, -0.5f, 100.0f})), "0.1,-0.5,100");
  EXPECT_EQ(script::FormatValue(Value(1.0 / 3.0)), "0.3333333333333333");
  EXPECT_EQ(script::FormatValue(Value(1e300)), "1e+300");
}

// Covers words with no declared type to guide them. The shape decides: digits give an integer, a
// decimal point a float, three numbers joined by commas a vector, and a slash, a leading @ or the
// word none an object. Quoting switches the guessing off.
TEST(ScriptValues, UntypedArgumentsAreGuessedAndQuotedWordsStayText) {
  ScriptFixture f;
  auto kindOf = [&](Word w) {
    Value v;
    std::string error;
    // Uses EXPECT because gtest's ASSERT macros return without a value, which does not compile in
    // a lambda that returns one.
    EXPECT_TRUE(script::ParseUntypedValue(w, &f.world, v, error)) << error;
    return v.kind();
  };
  EXPECT_EQ(kindOf({"5", false}), ValueKind::Int);
  EXPECT_EQ(kindOf({"5", true}), ValueKind::String);
  EXPECT_EQ(kindOf({"-0.5", false}), ValueKind::Float);
  EXPECT_EQ(kindOf({"true", false}), ValueKind::Bool);
  EXPECT_EQ(kindOf({"1,2,3", false}), ValueKind::Vec3);
  EXPECT_EQ(kindOf({"none", false}), ValueKind::Object);
  EXPECT_EQ(kindOf({"Canvas/Panel", false}), ValueKind::Object);
  EXPECT_EQ(kindOf({"@ScriptProbe", false}), ValueKind::Object);
  EXPECT_EQ(kindOf({"Probe", false}), ValueKind::String);  // bare names are text; /Probe is the object
  Value v;
  std::string error;
  // A word shaped like a path that leads nowhere is an error and does not fall back to text, so a
  // mistyped path is noticed.
  EXPECT_FALSE(script::ParseUntypedValue({"/Nobody", false}, &f.world, v, error));
}

// An empty second entry means that nothing may be found. A name without a slash is searched for at
// any depth, while one containing a slash is a path from the root, so Start is found but
// Panel/Start is not.
TEST(ScriptFindObject, PathsNamesAndComponentsFindTheFirstMatchInactiveIncluded) {
  ScriptFixture f;
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Canvas/Panel/Start", "Canvas/Panel/Start"},
      {"/Canvas/Panel/Start", "Canvas/Panel/Start"},
      {"Start", "Canvas/Panel/Start"},
      {"Hidden", "Canvas/Hidden"},  // inactive
      {"@SceneSwitch", "Canvas/Panel/Start"},
      {"@ScriptProbe", "Probe"},
      {"Dup", "Holder/Dup"},
      {"/Dup", "Dup"},
      {"Panel/Start", ""},  // a path starts at the root
      {"Canvas//Start", ""},
      {"Nobody", ""},
      {"@Text2", ""},
  };
  for (auto [objectName, path] : cases) {
    GameObject* found = script::FindObject(f.world, objectName);
    // Compares paths instead of names so that the two Dup objects can be told apart.
    EXPECT_EQ(found ? found->Path() : "", path) << objectName;
  }
}

// ---- whole scripts: exit codes --------------------------------------------------------

TEST(ScriptRun, APassingScriptExitsZeroAndPrintsWhatItWasAsked) {
  // Covers the commands that print. Values come out in the form a script can read back, so label
  // prints as idle at first and as "very busy", with quotes, after the set.
  ScriptFixture f;
  int code = f.Run(
      "# a comment line\n"
      "get Probe:ScriptProbe.label\n"
      "set Probe:ScriptProbe.label \"very busy\"\n"
      "get Probe:ScriptProbe.label\n"
      "set-pref Gold 250\n"
      "print-pref Gold\n"
      "expect-pref Gold 250\n"
      "get Eye:Transform.position\n"
      "get Probe:ScriptProbe.target\n"
      "print-prefs\n"
      "expect-pref Unset 0\n");
  EXPECT_EQ(code, 0) << f.err.str();
  EXPECT_EQ(f.err.str(), "");
  // The last two lines come from print-prefs. It lists Unset with 0 although nothing stored it and
  // the script names it only on a later line, while Started, which the script never mentions, is
  // left out.
  EXPECT_EQ(f.out.str(),
            "Probe:ScriptProbe.label = idle\n"
            "Probe:ScriptProbe.label = \"very busy\"\n"
            "Gold = 250\n"
            "Eye:Transform.position = 10,1,0\n"
            "Probe:ScriptProbe.target = none\n"
            "Gold = 250\n"
            "Unset = 0\n");
  EXPECT_EQ(f.framesRun, 0);  // none of these commands runs a frame
}

// The first line passes without a word, the second fails and the third must not run. After
// therefore still reads 0, which is what a missing pref gives.
TEST(ScriptRun, AFailedExpectationExitsOneNamingTheLineAndStopsTheScript) {
  ScriptFixture f;
  int code = f.Run(
      "expect Probe:ScriptProbe.count 3\n"
      "expect Probe:ScriptProbe.speed 1.6\n"
      "set-pref After 1\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(f.err.str(), "test.hws:2: expected Probe:ScriptProbe.speed = 1.6, got 1.5\n");
  EXPECT_EQ(f.prefs.GetInt("After"), 0);
}

// These are failures of the game to be as expected, hence exit code 1. A reference that is none
// fails expect-active instead of counting as a script error, and texts must match exactly, so two
// spaces in "Start  game" differ from one. A click on a button that exists but cannot be pressed
// belongs here too, while a click on an object with no Button exits 2.
TEST(ScriptRun, EachKindOfExpectationReportsWhatDiffered) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"expect-scene Game", "test.hws:1: expected scene Game, got Menu"},
      {"expect-pref Gold 5", "test.hws:1: expected pref Gold = 5, got 0"},
      {"expect-active Hidden true", "test.hws:1: expected Hidden active, got inactive"},
      {"expect-active Start false", "test.hws:1: expected Start inactive, got active"},
      {"expect-active Probe:ScriptProbe.target true", "test.hws:1: Probe:ScriptProbe.target references no object"},
      {"expect-text Start \"Start  game\"",
       "test.hws:1: expected Canvas/Panel/Start:Text.text = \"Start  game\", got \"Start game\""},
      {"expect Probe:ScriptProbe.offset 1,2,4", "test.hws:1: expected Probe:ScriptProbe.offset = 1,2,4, got 1,2,3"},
      {"expect Probe:ScriptProbe.peer Probe", "test.hws:1: expected Probe:ScriptProbe.peer = Probe, got none"},
      {"expect Probe:GameObject.active false", "test.hws:1: expected Probe:GameObject.active = false, got true"},
      {"wait-scene Game 0.05", "test.hws:1: expected scene Game within 0.05 s, got Menu"},
      {"click Locked", "test.hws:1: button Locked cannot be pressed: it is not interactable"},
      {"click Hidden", "test.hws:1: button Hidden cannot be pressed: it is inactive"},
  };
  for (auto [script, message] : cases) {
    // A new fixture per case keeps prefs, scene and error text from leaking into the next one.
    ScriptFixture f;
    EXPECT_EQ(f.Run(script), 1) << script;
    EXPECT_EQ(f.err.str(), std::string(message) + "\n") << script;
  }
}

// Without a tolerance, floats and vectors may differ by 1e-4: 1.50009 is 0.00009 from 1.5 and
// passes, 1.5002 is 0.0002 away and fails. Integers must match exactly unless a tolerance is
// given, and its bound is inclusive: 4 ~1 accepts 3.
TEST(ScriptRun, FloatsCompareWithinATolerance) {
  const std::pair<std::string_view, int> cases[] = {
      {"expect Probe:ScriptProbe.speed 1.5", 0},
      {"expect Probe:ScriptProbe.speed 1.50009", 0},  // default tolerance 1e-4
      {"expect Probe:ScriptProbe.speed 1.5002", 1},
      {"expect Probe:ScriptProbe.speed 1.6 ~0.2", 0},
      {"expect Probe:ScriptProbe.speed 1.6 ~0.05", 1},
      {"expect Probe:ScriptProbe.offset 1,2,3.00005", 0},
      {"expect Probe:ScriptProbe.offset 1,2,3.001", 1},
      {"expect Probe:ScriptProbe.offset 1,2,3.001 ~0.01", 0},
      {"expect Probe:ScriptProbe.count 3", 0},
      {"expect Probe:ScriptProbe.count 4", 1},
      {"expect Probe:ScriptProbe.count 4 ~1", 0},
      {"expect Eye:Transform.position 10,1,0", 0},
      {"expect Eye:Transform.localPosition 0,1,0", 0},
  };
  for (auto [script, code] : cases) {
    ScriptFixture f;
    EXPECT_EQ(f.Run(script), code) << script << "\n" << f.err.str();
  }
}

struct BadCase {
  std::string_view script;
  // Tests that compare with StartsWith give only the beginning of the line, and the table of
  // usages leaves out the "test.hws:1: " in front.
  std::string_view message;  // the whole error line
};

// The whole script is checked before its first line runs. Every case opens with a valid set-pref
// Ran 1, so finding Ran still at 0 shows that not even the good lines ahead of the bad one took
// effect. Blank lines count in the numbering. The check also follows the state the script would
// create: after gamepad-connect and gamepad-disconnect, a gamepad-button is refused at its line,
// and so is touch-up for a finger already lifted.
TEST(ScriptRun, AMalformedLineAnywhereExitsTwoBeforeAnythingRuns) {
  const BadCase cases[] = {
      {"set-pref Ran 1\nframes 2\nclik Start", "test.hws:3: unknown command clik"},
      {"set-pref Ran 1\n\nclick", "test.hws:3: usage: click NAME"},
      {"set-pref Ran 1\nexpect-text Start \"Go", "test.hws:2: unterminated quote (opened at column 19)"},
      {"set-pref Ran 1\ntap Jumpp", "test.hws:2: unknown input Jumpp (known: Fire, Zoom"},
      {"set-pref Ran 1\naxis \"Joystick Move X\" fast",
       "test.hws:2: expected an axis value (a finite number), got fast"},
      {"set-pref Ran 1\naxis Jump 1", "test.hws:2: unknown axis Jump"},
      {"set-pref Ran 1\nwait -1", "test.hws:2: expected seconds (a number >= 0), got -1"},
      {"set-pref Ran 1\nwait 1e12", "test.hws:2: 1e12 s is too long"},
      {"set-pref Ran 1\nframes 1.5", "test.hws:2: expected a frame count (an integer >= 0), got 1.5"},
      {"set-pref Ran 1\nwait-scene Nowhere", "test.hws:2: unknown scene Nowhere"},
      {"set-pref Ran 1\nexpect-scene ../Menu", "test.hws:2: unknown scene ../Menu"},
      {"set-pref Ran 1\nset-pref Gold lots", "test.hws:2: expected an integer, got lots"},
      {"set-pref Ran 1\nget Probe.label", "test.hws:2: expected OBJECT:Component.field, got Probe.label"},
      {"set-pref Ran 1\nget Probe:Probe.label", "test.hws:2: unknown component Probe"},
      {"set-pref Ran 1\nget Probe:ScriptProbe.lable",
       "test.hws:2: ScriptProbe has no field lable (fields: speed, count, label,"},
      {"set-pref Ran 1\nget Probe:Transform.rotation",
       "test.hws:2: Transform has no field rotation (fields: position,"},
      {"set-pref Ran 1\nget @Nope:Text.text", "test.hws:2: unknown component Nope in @Nope"},
      {"set-pref Ran 1\nset Probe:ScriptProbe.count many",
       "test.hws:2: Probe:ScriptProbe.count: expected an integer, got many"},
      {"set-pref Ran 1\nset Probe:GameObject.name Other", "test.hws:2: GameObject.name is read-only"},
      {"set-pref Ran 1\nexpect Probe:ScriptProbe.label idle ~1",
       "test.hws:2: a tolerance applies only to numbers and vectors, not to text"},
      {"set-pref Ran 1\nexpect Probe:ScriptProbe.speed 1 0.1",
       "test.hws:2: expected a tolerance ~NUMBER (>= 0), got 0.1"},
      {"set-pref Ran 1\nexpect-active Probe yes", "test.hws:2: expected true or false, got yes"},
      {"set-pref Ran 1\nexpect-active Probe:ScriptProbe.count true",
       "test.hws:2: Probe:ScriptProbe.count is not an object reference (integer)"},
      {"set-pref Ran 1\ncall Probe:ScriptProbe.Jump",
       "test.hws:2: ScriptProbe has no operation Jump (operations: Add,"},
      {"set-pref Ran 1\ncall Probe:ScriptProbe.Add",
       "test.hws:2: ScriptProbe.Add takes 1 argument(s) (integer), got 0"},
      {"set-pref Ran 1\ncall Probe:ScriptProbe.Aim none fast",
       "test.hws:2: argument 2 of ScriptProbe.Aim: expected a number, got fast"},
      {"set-pref Ran 1\nscreenshot /tmp/shot.png", "test.hws:2: screenshot file /tmp/shot.png must be a relative path"},
      {"set-pref Ran 1\nscreenshot ../shot.png", "test.hws:2: screenshot file ../shot.png must be a relative path"},
      // Gamepad and touch: names, ranges, and a pad or finger that is not there at that line.
      {"set-pref Ran 1\ngamepad-axis leftx 1", "test.hws:2: no gamepad is connected (gamepad-connect first)"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-connect", "test.hws:3: the script's gamepad is connected already"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-disconnect\ngamepad-button a up",
       "test.hws:4: no gamepad is connected (gamepad-connect first)"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-axis leftz 1",
       "test.hws:3: unknown gamepad axis leftz (known: leftx, lefty, rightx, righty, lefttrigger, righttrigger)"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-axis leftx 1.5",
       "test.hws:3: expected a value from -1 to 1 for leftx, got 1.5"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-axis righttrigger -0.5",
       "test.hws:3: expected a value from 0 to 1 for righttrigger, got -0.5"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-axis lefty nan",
       "test.hws:3: expected a value from -1 to 1 for lefty, got nan"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-button A down", "test.hws:3: unknown gamepad button A (known: a, b,"},
      {"set-pref Ran 1\ngamepad-connect\ngamepad-button a pressed", "test.hws:3: expected down or up, got pressed"},
      {"set-pref Ran 1\ngamepad-connect 2", "test.hws:2: usage: gamepad-connect"},
      {"set-pref Ran 1\ntouch-down 0 0.5 0.5", "test.hws:2: expected a finger from 1 to 10, got 0"},
      {"set-pref Ran 1\ntouch-down 11 Start", "test.hws:2: expected a finger from 1 to 10, got 11"},
      {"set-pref Ran 1\ntouch-down 1 0.5 1.5", "test.hws:2: expected Y as a fraction of the window (0 to 1), got 1.5"},
      {"set-pref Ran 1\ntouch-down 1 left 0.5",
       "test.hws:2: expected X as a fraction of the window (0 to 1), got left"},
      {"set-pref Ran 1\ntouch-down 1 Canvas//Start", "test.hws:2: malformed object path Canvas//Start"},
      {"set-pref Ran 1\ntouch-move 1 0.5 0.5", "test.hws:2: finger 1 is not down (touch-down first)"},
      {"set-pref Ran 1\ntouch-down 1 0.5 0.5\ntouch-up 1\ntouch-up 1", "test.hws:4: finger 1 is not down"},
      {"set-pref Ran 1\ntouch-down 2 0.5 0.5\ntouch-down 2 Start", "test.hws:3: finger 2 is down already"},
      {"set-pref Ran 1\ntouch-down 1 0.5 0.5\ntouch-up 1 0.5 0.5", "test.hws:3: usage: touch-up FINGER"},
      // Keyboard and mouse: key names as in the bindings file, motion in whole pixels.
      {"set-pref Ran 1\nkey Shift down", "test.hws:2: unknown key Shift (keys are named as in the bindings file"},
      {"set-pref Ran 1\nkey W pressed", "test.hws:2: expected down or up, got pressed"},
      {"set-pref Ran 1\nmouse-move 1.5 0", "test.hws:2: expected DX as whole pixels from -10000 to 10000, got 1.5"},
      {"set-pref Ran 1\nmouse-move 0 -20000", "test.hws:2: expected DY as whole pixels from -10000 to 10000, got -20000"},
      {"set-pref Ran 1\nmouse-move 0 nan", "test.hws:2: expected DY as whole pixels"},
      {"set-pref Ran 1\nmouse-button left down", "test.hws:2: unknown mouse button left (Left, Right, Middle, X1 or X2)"},
      {"set-pref Ran 1\nmouse-button Left click", "test.hws:2: expected down or up, got click"},
      {"set-pref Ran 1\nmouse-wheel 0", "test.hws:2: expected NOTCHES as a whole number from -100 to 100, not 0, got 0"},
      {"set-pref Ran 1\nmouse-wheel 0.5", "test.hws:2: expected NOTCHES as a whole number"},
  };
  for (const BadCase& c : cases) {
    ScriptFixture f;
    EXPECT_EQ(f.Run(c.script), 2) << c.script;
    // Some messages go on to list every known name, so only the start is pinned and a new input or
    // field does not break the case.
    EXPECT_THAT(f.err.str(), ::testing::StartsWith(std::string(c.message))) << c.script;
    EXPECT_EQ(f.prefs.GetInt("Ran"), 0) << c.script;
    EXPECT_EQ(f.framesRun, 0) << c.script;
  }
}

// Word counts are checked before the words themselves: axis a 1 2 reports its usage, not the
// unknown axis, and gamepad-axis leftx 1 2 does so although no pad is connected. The table is
// written by hand, so a new command needs a row added here.
TEST(ScriptRun, EveryCommandOfTheLanguageIsKnownWithItsWordCount) {
  // One word too many (too few for call, which takes any number of arguments): the
  // line names the command's usage, so every command of the language has its row.
  const BadCase cases[] = {
      {"click a b", "usage: click NAME"},
      {"click-at a b", "usage: click-at NAME"},
      {"press Jump Fire", "usage: press INPUT"},
      {"release Jump Fire", "usage: release INPUT"},
      {"tap Jump Fire", "usage: tap INPUT"},
      {"axis a 1 2", "usage: axis NAME VALUE"},
      {"wait 1 2", "usage: wait SECONDS"},
      {"frames 1 2", "usage: frames N"},
      {"wait-scene Game 1 2", "usage: wait-scene NAME [SECONDS]"},
      {"expect-scene Game x", "usage: expect-scene NAME"},
      {"set-pref K 1 2", "usage: set-pref KEY VALUE"},
      {"expect-pref K 1 2", "usage: expect-pref KEY VALUE"},
      {"print-pref K x", "usage: print-pref KEY"},
      {"print-prefs x", "usage: print-prefs"},
      {"get a b", "usage: get OBJECT:Component.field"},
      {"set a b c", "usage: set OBJECT:Component.field VALUE"},
      {"expect a b ~1 d", "usage: expect OBJECT:Component.field VALUE [~TOLERANCE]"},
      {"expect-active a true x", "usage: expect-active OBJECT true|false"},
      {"expect-text a b c", "usage: expect-text OBJECT TEXT"},
      {"call", "usage: call OBJECT:Component.Operation [ARG ...]"},
      {"send a b c d", "usage: send OBJECT MESSAGE [ARG]"},
      {"tree x", "usage: tree"},
      {"screenshot a b", "usage: screenshot FILE"},
      {"gamepad-connect x", "usage: gamepad-connect"},
      {"gamepad-disconnect x", "usage: gamepad-disconnect"},
      {"gamepad-axis leftx 1 2", "usage: gamepad-axis AXIS VALUE"},
      {"gamepad-button a down x", "usage: gamepad-button BUTTON down|up"},
      {"touch-down 1 0.5 0.5 x", "usage: touch-down FINGER X Y, or touch-down FINGER OBJECT"},
      {"touch-move 1", "usage: touch-move FINGER X Y, or touch-move FINGER OBJECT"},
      {"touch-up 1 x", "usage: touch-up FINGER"},
      {"key W down x", "usage: key KEY down|up"},
      {"mouse-move 1 2 3", "usage: mouse-move DX DY"},
      {"mouse-button Left", "usage: mouse-button BUTTON down|up"},
      {"mouse-wheel", "usage: mouse-wheel NOTCHES"},
  };
  for (const BadCase& c : cases) {
    ScriptFixture f;
    EXPECT_EQ(f.Run(c.script), 2) << c.script;
    // Requires the exact line, so any second message for the same mistake would fail the case.
    EXPECT_EQ(f.err.str(), fmt::format("test.hws:1: {}\n", c.message)) << c.script;
  }
}

// Checking carries on past a bad line, so a writer sees all the mistakes at once. The valid click
// Start in between reports nothing and is not run. This differs from a failure while running,
// which stops at the first.
TEST(ScriptRun, EveryMalformedLineIsReported) {
  ScriptFixture f;
  EXPECT_EQ(f.Run("nope\nclick Start\nframes x\n"), 2);
  EXPECT_EQ(f.err.str(),
            "test.hws:1: unknown command nope\n"
            "test.hws:3: expected a frame count (an integer >= 0), got x\n");
}

TEST(ScriptRun, UnknownObjectsAndComponentsMetWhileRunningExitTwo) {
  const BadCase cases[] = {
      {"get Nobody:ScriptProbe.count", "test.hws:1: no object Nobody in scene Menu"},
      {"get Canvas:ScriptProbe.count", "test.hws:1: object Canvas has no component ScriptProbe"},
      {"expect-text Probe idle", "test.hws:1: object Probe has no component with a text field"},
      {"click Probe", "test.hws:1: object Probe has no Button"},
      {"click Nobody", "test.hws:1: no object Nobody in scene Menu"},
      {"call Probe:ScriptProbe.Aim Nobody 1", "test.hws:1: argument 1 of ScriptProbe.Aim: no object Nobody"},
      {"set Probe:ScriptProbe.peer Canvas", "test.hws:1: Probe:ScriptProbe.peer: object Canvas has no component"},
      {"send Nobody Hello", "test.hws:1: no object Nobody in scene Menu"},
      {"frames 1\nclick Start\nget Probe:ScriptProbe.count", "test.hws:3: no object Probe in scene Game"},
  };
  for (const BadCase& c : cases) {
    ScriptFixture f;
    EXPECT_EQ(f.Run(c.script), 2) << c.script;
    EXPECT_THAT(f.err.str(), ::testing::StartsWith(std::string(c.message))) << c.script;
  }
}

// ---- whole scripts: timing ------------------------------------------------------------

TEST(ScriptRun, TapHoldsTheInputForExactlyOneFrame) {
  // The tap runs one frame itself with the button held, and the release shows in the next one.
  // Together with frames 2 that makes three entries: pressed, released, idle.
  ScriptFixture f;
  ASSERT_EQ(f.Run("tap Jump\nframes 2\n"), 0) << f.err.str();
  EXPECT_THAT(f.Probe().seen, ElementsAre("HD- 0", "--U 0", "--- 0"));
}

TEST(ScriptRun, PressAndReleaseTakeEffectAtTheNextFrame) {
  ScriptFixture f;
  // Neither press, axis nor release runs a frame, so the changes queue up until frames does. Down
  // shows only in the first frame of the hold, and the axis stays at 0.5 until something sets it
  // again.
  ASSERT_EQ(f.Run("press Jump\naxis \"Joystick Move X\" 0.5\nframes 2\nrelease Jump\nframes 1\n"), 0) << f.err.str();
  EXPECT_THAT(f.Probe().seen, ElementsAre("HD- 0.5", "H-- 0.5", "--U 0.5"));
}

// In the last case 0.25 s at 60 fps is 15 frames, frames 2 adds 2 and the tap adds 1, which makes
// 18.
TEST(ScriptRun, WaitRunsRoundedSecondsTimesFpsFrames) {
  const std::tuple<std::string_view, double, int> cases[] = {
      {"wait 0.5", 60, 30}, {"wait 1", 30, 30}, {"wait 0.01", 60, 1},  // 0.6 rounds up
      {"wait 0.008", 60, 0},                                            // 0.48 rounds down
      {"wait 0", 60, 0},    {"frames 7", 60, 7}, {"frames 0", 60, 0},
      {"wait 0.25\nframes 2\ntap Fire", 60, 18},
  };
  for (auto [script, fps, frames] : cases) {
    ScriptFixture f;
    // The host reads fps when the script runs, so setting it after construction is early enough.
    f.host.fps = fps;
    EXPECT_EQ(f.Run(script), 0) << script << f.err.str();
    EXPECT_EQ(f.framesRun, frames) << script;
  }
}

TEST(ScriptRun, WaitSceneRunsFramesUntilTheSceneIsLoaded) {
  ScriptFixture f;
  // Set directly on the component, so the game itself asks for the change in its fifth Update
  // while the script is waiting.
  f.Probe().loadAfter = 5;
  f.Probe().loadScene = "Game";
  // The first and last waits find their scene already loaded and run no frame. The middle one
  // could run up to 60 frames but stops as soon as Game is there.
  EXPECT_EQ(f.Run("wait-scene Menu\nwait-scene Game 1\nexpect-scene Game\nwait-scene Game"), 0) << f.err.str();
  EXPECT_EQ(f.framesRun, 5);  // the change happens at the end of the fifth frame; no frame after it
}

TEST(ScriptRun, QuittingTheGameEndsTheScriptAfterThatFrame) {
  ScriptFixture f;
  int quitAt = 3;
  // Wraps the fixture's frame and asks to quit in the third, the way a game would in the middle of
  // a wait.
  f.host.runFrame = [&] {
    f.RunFrame();
    if (--quitAt == 0) Quit();
  };
  // The wait would run 600 frames and the expectation would fail: neither happens.
  EXPECT_EQ(f.Run("wait 10\nexpect-pref Never 1"), 0) << f.err.str();
  // The request is not part of the fixture, so if it stayed set it could end the scripts of tests
  // that run later.
  ClearQuitRequest();
  EXPECT_EQ(f.framesRun, 3);
  // Quitting is not a failure: the code is 0 and the note goes to out, naming the line that was
  // running.
  EXPECT_NE(f.out.str().find("test.hws:1: the game quit"), std::string::npos) << f.out.str();
}

// Half a second at 60 fps is 30 frames. All of them run before the wait fails with exit code 1.
TEST(ScriptRun, WaitSceneGivesUpAfterItsLimit) {
  ScriptFixture f;
  EXPECT_EQ(f.Run("wait-scene Game 0.5"), 1);
  EXPECT_EQ(f.framesRun, 30);
}

TEST(ScriptRun, ClickRunsTheHandlerThenOneFrameSoItsSceneChangeHasHappened) {
  ScriptFixture f;
  f.Probe().seen.clear();
  // The click calls SceneSwitch.Go, which stores Started = 1 and asks for Game. The one frame that
  // follows carries out the change, so the next line can already expect the new scene without a
  // wait.
  EXPECT_EQ(f.Run("click Start\nexpect-pref Started 1\nexpect-scene Game"), 0) << f.err.str();
  EXPECT_EQ(f.framesRun, 1);
  // The press came before the frame; the new scene is built but has not run a frame yet.
  EXPECT_EQ(f.world.Find("Player")->GetComponent<ScriptProbe>()->updates, 0);
}

TEST(ScriptRun, ASceneSwitchWithoutAKeyOnlyChangesScene) {
  ScriptFixture f;
  EXPECT_EQ(f.Run("set Start:SceneSwitch.key \"\"\nclick Start\nexpect-scene Game\nexpect-pref Started 0"), 0)
      << f.err.str();
  // Looks at the map itself, because expect-pref would also pass if Started had been stored as 0.
  EXPECT_TRUE(f.prefs.values.empty());
}

// Object lookup elsewhere takes the first match, inactive or not. A click looks further, so a
// leftover inactive object of the same name does not hide the real button.
TEST(ScriptRun, ClickPrefersAPressableButtonAmongObjectsOfTheSameName) {
  ScriptFixture f;
  // An inactive "Start" first in scene order, whose handler must not run.
  GameObject& early = f.world.CreateObject("Start");
  // Moves the object ahead of Canvas, so it is the first Start a search meets. Created last, it
  // would otherwise come after the real one and prove nothing.
  early.SetSiblingIndex(0);
  early.AddComponent<Button>().onClick = Handler{&*f.world.Find("Probe"), "ScriptProbe", "Add", {Value(100)}};
  early.SetActive(false);
  // Reaching Game shows that the button under Canvas/Panel was pressed, since only its handler
  // changes the scene.
  EXPECT_EQ(f.Run("click Start\nexpect-scene Game"), 0) << f.err.str();
}

// ---- whole scripts: fields, calls, messages, tree -------------------------------------

TEST(ScriptRun, SetWritesFieldsOfEveryKindAndTheObjectsTransform) {
  ScriptFixture f;
  // The names line passes through two rounds of quoting: C++ leaves "[x,\"y z\"]", the script's
  // splitter turns that into [x,"y z"], and only then is it read as a list. Moving Probe to 1,2,3
  // carries Eye along to 1,3,3 through its local 0,1,0. expect-active and expect-text also accept
  // a field and then look at the object it refers to.
  ASSERT_EQ(f.Run("set Probe:ScriptProbe.target Canvas/Panel/Start\n"
                  "set Probe:ScriptProbe.peer @ScriptProbe\n"
                  "set Probe:ScriptProbe.steps [4,5]\n"
                  "set Probe:ScriptProbe.names \"[x,\\\"y z\\\"]\"\n"
                  "set Probe:ScriptProbe.speed 2\n"
                  "set Probe:ScriptProbe.sound audio/a.wav\n"
                  "set Probe:Transform.position 1,2,3\n"
                  "set Eye:Transform.localScale 2,2,2\n"
                  "set Eye:GameObject.active false\n"
                  "expect-active Eye false\n"
                  "expect-active Probe:ScriptProbe.target true\n"
                  "expect-text Probe:ScriptProbe.target \"Start game\"\n"
                  "expect Eye:Transform.position 1,3,3\n"
                  "expect Eye:GameObject.activeInHierarchy false\n"),
            0)
      << f.err.str();
  ScriptProbe& p = f.Probe();
  EXPECT_EQ(p.target, f.world.Find("Start"));
  // @ScriptProbe means the first object with that component, which is Probe itself.
  EXPECT_EQ(p.peer, &p);
  EXPECT_THAT(p.steps, ElementsAre(4, 5));
  EXPECT_THAT(p.names, ElementsAre("x", "y z"));
  EXPECT_FLOAT_EQ(p.speed, 2.0f);
  EXPECT_EQ(p.sound.path, "audio/a.wav");
  // Eye was made inactive by the script, so these lookups pass true to reach it all the same.
  EXPECT_EQ(f.world.Find("Eye", true)->transform.localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(f.world.Find("Eye", true)->activeSelf());
}

// A send to Eye, which has no components, is answered by ScriptProbe on its parent. A message that
// nobody handles, like NobodyListens, is no error, whereas call demands that the operation exist.
// The script can also expect target as Hidden after setting it as Canvas/Hidden, because objects
// are compared and not their spelling.
TEST(ScriptRun, CallConvertsArgumentsAndSendGoesUpToTheParents) {
  ScriptFixture f;
  ASSERT_EQ(f.Run("call Probe:ScriptProbe.Add 4\n"
                  "call Probe:ScriptProbe.Aim Canvas/Hidden 0.25\n"
                  "expect Probe:ScriptProbe.target Hidden\n"
                  "call Probe:ScriptProbe.Aim none 1\n"
                  "send Eye Add 10\n"
                  "send Eye Rename \"from Eye\"\n"
                  "send Eye NobodyListens\n"),
            0)
      << f.err.str();
  // The starting 3, then 4 from the call and 10 from the message that climbed from Eye, 17 in all.
  EXPECT_EQ(f.Probe().count, 3 + 4 + 10);
  // Null again because the second Aim passed none.
  EXPECT_EQ(f.Probe().target, nullptr);
  EXPECT_FLOAT_EQ(f.Probe().speed, 1.0f);
  EXPECT_EQ(f.Probe().label, "from Eye");
}

TEST(ScriptRun, TreePrintsEveryObjectWithItsFlagAndComponents) {
  ScriptFixture f;
  // Gives the listing one disabled component on an active object, so the two kinds of mark can be
  // told apart.
  f.world.Find("Start")->GetComponent<Text>()->SetEnabled(false);
  ASSERT_EQ(f.Run("tree"), 0) << f.err.str();
  // Children follow their parent two spaces deeper, siblings in creation order and components in
  // the order they were added.
  EXPECT_EQ(f.out.str(),
            "scene Menu\n"
            "  Canvas (active)\n"
            "    Panel (active)\n"
            "      Start (active): SceneSwitch, Button, Text (disabled)\n"
            "      Locked (active): Button\n"
            "    Hidden (inactive): Button\n"
            "  Probe (active): ScriptProbe\n"
            "    Eye (active)\n"
            "  Holder (active)\n"
            "    Dup (active)\n"
            "  Dup (active)\n");
}

// With no screenshot function the command only leaves a note and the script goes on to pass, so
// one script can serve both with and without a window. With a function, its false result fails the
// line.
TEST(ScriptRun, ScreenshotGoesToTheHostOrIsANoteHeadless) {
  {
    ScriptFixture f;
    EXPECT_EQ(f.Run("screenshot shots/menu.png"), 0);
    EXPECT_EQ(f.out.str(), "test.hws:1: screenshot shots/menu.png skipped: no renderer (headless)\n");
  }
  {
    ScriptFixture f;
    std::vector<std::string> files;
    f.host.screenshot = [&](const std::string& file) {
      files.push_back(file);
      // Stands for a write that fails, for this one name only.
      return file != "full.png";
    };
    EXPECT_EQ(f.Run("screenshot a.png\nscreenshot full.png\nscreenshot never.png"), 1);
    EXPECT_THAT(files, ElementsAre("a.png", "full.png"));
    EXPECT_EQ(f.err.str(), "test.hws:2: could not write screenshot full.png\n");
  }
}

// ---- gamepad and touch ----------------------------------------------------------------

std::string Describe(const DeviceAction& a) {
  using Kind = DeviceAction::Kind;
  // Turns an action into one line of text for comparison. The same members carry different things
  // by kind: at is a place in window fractions for touches but a motion in pixels for the mouse,
  // and value is 1 or 0 for down and up but a position or a count for axes and the wheel.
  switch (a.kind) {
    case Kind::GamepadConnect: return "connect";
    case Kind::GamepadDisconnect: return "disconnect";
    case Kind::GamepadAxis: return fmt::format("axis {} {}", a.control, a.value);
    case Kind::GamepadButton: return fmt::format("button {} {}", a.control, a.value);
    // Three decimals absorb small rounding differences between the position the host computes and
    // the one the test computes.
    case Kind::TouchDown: return fmt::format("down {} {:.3f},{:.3f}", a.finger, a.at.x, a.at.y);
    case Kind::TouchMove: return fmt::format("move {} {:.3f},{:.3f}", a.finger, a.at.x, a.at.y);
    case Kind::TouchUp: return fmt::format("up {}", a.finger);
    case Kind::Key: return fmt::format("key {} {}", a.control, a.value);
    case Kind::MouseMove: return fmt::format("mouse {},{}", a.at.x, a.at.y);
    case Kind::MouseButton: return fmt::format("mouse {} {}", a.control, a.value);
    case Kind::MouseWheel: return fmt::format("wheel {}", a.value);
  }
  // The switch has no default, so compilers that check enum switches can warn when a new kind
  // lacks a case.
  return "?";
}

// Each recorded action carries the frame count at that moment, which shows both the order and
// which commands run frames. Connecting arrives at 0 frames and everything after it at 1 or more,
// so gamepad-connect runs a frame once the device has accepted it. The frames 2 line accounts for
// the other two.
TEST(ScriptRun, GamepadAndTouchCommandsGoToTheHostsDevicesInOrderAndOnlyConnectRunsAFrame) {
  ScriptFixture f;
  std::vector<std::string> actions;
  // Returning true tells the host that the action was carried out. The error text is needed only
  // when returning false.
  f.host.devices = [&](const DeviceAction& a, std::string&) {
    actions.push_back(fmt::format("{} after {} frames", Describe(a), f.framesRun));
    return true;
  };
  // Where the button's middle is drawn, as fractions of the window from its top-left.
  const std::optional<Rect> start = ui::ScreenRectOf(*f.world.Find("Start"));
  // Guards the dereferences below: an object that has no area on the screen yields no rectangle.
  ASSERT_TRUE(start);
  // The rectangle counts y from the bottom, while touch positions count from the top, so y is
  // turned round and x is not. In a window 600 high, a middle at y = 450 gives 1 - 0.75 = 0.25.
  const std::string startAt = fmt::format("{:.3f},{:.3f}", start->center().x / static_cast<float>(Screen::width()),
                                          1 - start->center().y / static_cast<float>(Screen::height()));
  ASSERT_EQ(f.Run("gamepad-connect\n"
                  "gamepad-axis lefty -1\n"
                  "gamepad-axis righttrigger 0.25\n"
                  "gamepad-button start down\n"
                  "frames 2\n"
                  "gamepad-button start up\n"
                  "gamepad-disconnect\n"
                  "touch-down 1 0.25 0.75\n"
                  "touch-move 1 0.5 0\n"
                  "touch-down 2 Canvas/Panel/Start\n"
                  "touch-up 1\n"
                  "touch-move 2 1 1\n"
                  "touch-up 2\n"
                  "key \"Left Shift\" down\n"
                  "mouse-move -40 12\n"
                  "mouse-button Left down\n"
                  "mouse-wheel -2\n"
                  "mouse-button Left up\n"
                  "key \"Left Shift\" up\n"),
            0)
      << f.err.str();
  EXPECT_THAT(actions, ElementsAre("connect after 0 frames", "axis lefty -1 after 1 frames",
                                   "axis righttrigger 0.25 after 1 frames", "button start 1 after 1 frames",
                                   "button start 0 after 3 frames", "disconnect after 3 frames",
                                   "down 1 0.250,0.750 after 3 frames", "move 1 0.500,0.000 after 3 frames",
                                   "down 2 " + startAt + " after 3 frames", "up 1 after 3 frames",
                                   "move 2 1.000,1.000 after 3 frames", "up 2 after 3 frames",
                                   "key Left Shift 1 after 3 frames", "mouse -40,12 after 3 frames",
                                   "mouse Left 1 after 3 frames", "wheel -2 after 3 frames",
                                   "mouse Left 0 after 3 frames", "key Left Shift 0 after 3 frames"));
  // One frame from gamepad-connect and two from frames 2. No touch, key or mouse command ran one.
  EXPECT_EQ(f.framesRun, 3);
}

TEST(ScriptRun, GamepadAndTouchFailWhenTheyCannotBeDone) {
  const BadCase cases[] = {
      {"gamepad-connect", "test.hws:1: gamepad-connect needs a window: headless there is no keyboard, mouse, gamepad or touch screen"},
      {"touch-down 1 0.5 0.5", "test.hws:1: touch-down needs a window: headless there is no keyboard, mouse, gamepad or touch screen"},
  };
  for (const BadCase& c : cases) {
    // The script itself is well formed, so this is found only when the line runs and exits 1, not
    // 2.
    ScriptFixture f;  // headless: no devices
    EXPECT_EQ(f.Run(c.script), 1) << c.script;
    EXPECT_EQ(f.err.str(), std::string(c.message) + "\n");
    EXPECT_EQ(f.framesRun, 0) << c.script;
  }
  const BadCase withDevices[] = {
      {"gamepad-connect\ngamepad-axis leftx 1", "test.hws:2: gamepad-axis: the pad is gone"},
      {"touch-down 1 Canvas/Hidden", "test.hws:1: object Canvas/Hidden cannot be touched: it is not shown"},
      {"touch-down 1 Probe", "test.hws:1: object Probe has no area on the screen"},
  };
  for (const BadCase& c : withDevices) {
    ScriptFixture f;
    // Accepts the connection and refuses everything else. In the first case the text it sets must
    // appear behind the command's name. In the two touch cases the message is about the object
    // instead, so the host found the problem before it asked the devices.
    f.host.devices = [](const DeviceAction& a, std::string& error) {
      error = "the pad is gone";
      return a.kind == DeviceAction::Kind::GamepadConnect;
    };
    EXPECT_EQ(f.Run(c.script), 1) << c.script;
    EXPECT_EQ(f.err.str(), std::string(c.message) + "\n");
  }
  ScriptFixture f;
  // Devices that accept everything show that the failure comes from the missing object, which
  // exits 2 as it does for the other commands.
  f.host.devices = [](const DeviceAction&, std::string&) { return true; };
  EXPECT_EQ(f.Run("touch-down 1 Nobody"), 2);
  EXPECT_EQ(f.err.str(), "test.hws:1: no object Nobody in scene Menu\n");
}

TEST(ScriptRunFile, AMissingFileExitsTwoNamingIt) {
  ScriptFixture f;
  EXPECT_EQ(RunScriptFile("/nonexistent/dir/x.hws", f.host), 2);
  // No line number follows the path, since no line was read.
  EXPECT_EQ(f.err.str(), "/nonexistent/dir/x.hws: cannot open the script\n");
}

}  // namespace
}  // namespace hw::test
