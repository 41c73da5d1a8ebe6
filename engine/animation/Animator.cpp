// The parameter-driven animator: a controller file (states that play clips, the
// transitions between them and the parameters they test) and the component that runs
// it. The Animator plays its states through an Animation component on its own object
// (added when there is none), each state's clip known there under the state's name, so
// poses, cross-fades, layers and events are the clip player's own. The file format is in
// docs/animation.md.
#include "engine/animation/AnimationClipData.h"
#include "engine/content/ContentPaths.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace hw {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Every kind is stored as one float. A bool or trigger is 0 or 1, and the kind only decides which
// setter and getter accept the parameter.
enum class ParameterKind { Float, Int, Bool, Trigger };

// The parsed controller, shared as const by every Animator that plays the same file. Nothing that
// changes during play belongs here; that lives in Animator::Runtime. Names are resolved while
// parsing, so conditions and transitions hold indices into the vectors below, and reordering those
// vectors afterwards would break them.
struct AnimatorController::Data {
  struct Parameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    float initial = 0;
  };
  struct State {
    std::string name;
    AnimationClip clip;
    float speed = 1;
  };
  // Compares one parameter, given by its index in `parameters`, with `value`. Set ignores `value`
  // and asks only for non-zero, which is how a trigger is tested.
  struct Condition {
    int parameter = 0;
    enum class Test { Equals, Greater, Less, Set } test = Test::Equals;
    float value = 0;
  };
  // The order in the file is the priority: where several transitions are possible, the first one
  // that fits is taken.
  struct Transition {
    /// -1: from any state.
    int from = -1;
    int to = 0;
    /// [Units: seconds]
    float duration = 0.25f;
    /// Waits until the state it leaves has played this share of its length; negative: no wait.
    float exitTime = -1;
    std::vector<Condition> conditions;
  };
  AssetRef asset;
  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  // Index into `states`; the first state when the file names none.
  int defaultState = 0;

  int FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }
  int FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
      if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }
};

namespace {

using Data = AnimatorController::Data;
constexpr const char* kFolder = "animators";

// Builds the whole controller or returns null with `error` set, so a half-read one never gets out.
// Parameters and states are read before transitions because transitions look both up by name,
// whatever order the keys have in the file.
std::shared_ptr<Data> Parse(const ContentRoot& root, const std::string& text, std::string& error) {
  // With exceptions turned off here, bad text gives a discarded value. The later `at`, `get` and
  // `value` calls do throw on a missing key or wrong type, and the catch below turns that into
  // `error`.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "malformed JSON (an object with parameters, states and transitions)";
    return nullptr;
  }
  auto data = std::make_shared<Data>();
  for (const auto& [key, value] : j.items()) {
    if (key != "parameters" && key != "states" && key != "transitions" && key != "defaultState") {
      error = "unknown key \"" + key + "\"";
      return nullptr;
    }
    (void)value;
  }
  try {
    for (const json& p : j.value("parameters", json::array())) {
      Data::Parameter parameter;
      parameter.name = p.at("name").get<std::string>();
      const std::string type = p.value("type", "bool");
      if (type == "float") parameter.kind = ParameterKind::Float;
      else if (type == "int") parameter.kind = ParameterKind::Int;
      else if (type == "bool") parameter.kind = ParameterKind::Bool;
      else if (type == "trigger") parameter.kind = ParameterKind::Trigger;
      else {
        error = "parameter \"" + parameter.name + "\": unknown type \"" + type + "\" (float, int, bool or trigger)";
        return nullptr;
      }
      if (p.contains("default")) {
        const json& d = p.at("default");
        // A default may be written as true or false as well as a number: true becomes 1, false 0.
        parameter.initial = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
      }
      data->parameters.push_back(std::move(parameter));
    }
    for (const json& s : j.at("states")) {
      Data::State state;
      state.name = s.at("name").get<std::string>();
      state.clip = AnimationClip::Load(root, AssetRef{s.at("clip").get<std::string>()});
      state.speed = s.value("speed", 1.0f);
      // Tested before the push, or the state would find itself. Names must be unique because the
      // clip player knows each clip by its state's name.
      if (data->FindState(state.name) >= 0) {
        error = "state \"" + state.name + "\" appears twice";
        return nullptr;
      }
      data->states.push_back(std::move(state));
    }
    if (data->states.empty()) {
      error = "no states";
      return nullptr;
    }
    if (j.contains("defaultState")) {
      data->defaultState = data->FindState(j.at("defaultState").get<std::string>());
      if (data->defaultState < 0) {
        error = "defaultState names no state";
        return nullptr;
      }
    }
    int index = 0;
    for (const json& t : j.value("transitions", json::array())) {
      Data::Transition transition;
      const std::string from = t.value("from", "*");
      const std::string to = t.at("to").get<std::string>();
      transition.from = from == "*" ? -1 : data->FindState(from);
      transition.to = data->FindState(to);
      // -1 means both "any state" and "not found", so the written text has to tell a real "*" from
      // a misspelt name.
      if ((from != "*" && transition.from < 0) || transition.to < 0) {
        error = "transitions[" + std::to_string(index) + "]: no state \"" + (transition.to < 0 ? to : from) + "\"";
        return nullptr;
      }
      transition.duration = t.value("duration", 0.25f);
      transition.exitTime = t.value("exitTime", -1.0f);
      for (const json& c : t.value("conditions", json::array())) {
        Data::Condition condition;
        const std::string name = c.at("parameter").get<std::string>();
        condition.parameter = data->FindParameter(name);
        if (condition.parameter < 0) {
          error = "transitions[" + std::to_string(index) + "]: no parameter \"" + name + "\"";
          return nullptr;
        }
        // One test per condition: with several keys present, "equals" wins over "greater", and
        // "greater" over "less". With none of them the condition is Set.
        if (c.contains("equals")) {
          const json& v = c.at("equals");
          condition.value = v.is_boolean() ? (v.get<bool>() ? 1.0f : 0.0f) : v.get<float>();
        } else if (c.contains("greater")) {
          condition.test = Data::Condition::Test::Greater;
          condition.value = c.at("greater").get<float>();
        } else if (c.contains("less")) {
          condition.test = Data::Condition::Test::Less;
          condition.value = c.at("less").get<float>();
        } else {
          condition.test = Data::Condition::Test::Set;
        }
        transition.conditions.push_back(condition);
      }
      data->transitions.push_back(std::move(transition));
      ++index;
    }
  } catch (const json::exception& e) {
    error = e.what();
    return nullptr;
  }
  return data;
}

// Keyed by resolved file, so different references to one file share one controller. Entries are
// never dropped here, which also keeps the clips held by their states in use when unused clips are
// forgotten.
std::map<std::string, std::shared_ptr<const Data>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Data>> cache;
  return cache;
}

// Returns what is wrong with the path, or an empty string. It looks at the text alone:
// "animators/hero.json" passes, while "animators/../hero.json" is refused for its ".." part
// whatever it leads to.
std::string PathProblem(const std::string& path) {
  const fs::path p(path);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return "path must stay inside the content folder";
  for (const auto& part : p) {
    if (part == "..") return "path must stay inside the content folder";
  }
  // The emptiness test must come first, since the first part of an empty path cannot be read.
  if (p.begin() == p.end() || *p.begin() != kFolder || p.extension() != ".json") {
    return "animator controllers are .json files under animators/";
  }
  return {};
}

const AssetRef kNoAsset;

}  // namespace

// An empty reference gives an empty controller without an error. A failure is logged and not
// cached, so the next Load of that file reads it again and logs again if it is still bad.
AnimatorController AnimatorController::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const ResolvedPath resolved = root.Resolve(ref.path);
  const std::string file = resolved.file.string();
  auto& cache = Cache();
  if (auto it = cache.find(file); resolved && it != cache.end()) return AnimatorController(it->second);
  std::string error = resolved ? PathProblem(ref.path) : resolved.error;
  std::shared_ptr<Data> loaded;
  if (resolved && error.empty()) {
    std::ifstream in(resolved.file);
    if (!in) {
      error = "cannot be read";
    } else {
      std::stringstream text;
      text << in.rdbuf();
      loaded = Parse(root, text.str(), error);
    }
  }
  if (!loaded) {
    log::Error("animator controller \"{}\": {}", ref.path, error);
    return {};
  }
  loaded->asset = ref;
  cache[file] = loaded;
  return AnimatorController(loaded);
}

// Returns a reference, so an empty controller needs an object that outlives the call.
const AssetRef& AnimatorController::asset() const { return data_ ? data_->asset : kNoAsset; }

// ---- the component ---------------------------------------------------------------------

struct Animator::Runtime {
  std::shared_ptr<const Data> data;
  /// Per parameter of the controller.
  std::vector<float> values;
  // Index into the controller's states, -1 until the first Play. It changes together with
  // `currentState` and `enteredAt`; code that moves one must move all three.
  int current = -1;
  /// [Units: scaled seconds] When the current state was entered.
  double enteredAt = 0;
  // Not owned: the Animation component on the same object, found or added by Awake.
  Animation* player = nullptr;
  // Names already complained about, so a wrong name used every frame is logged once. Only the name
  // counts, not which complaint it was.
  std::vector<std::string> complained;

  bool Ready() const { return data && player; }
};

namespace {

bool Holds(const Data::Condition& c, float value) {
  switch (c.test) {
    case Data::Condition::Test::Equals: return value == c.value;
    case Data::Condition::Test::Greater: return value > c.value;
    case Data::Condition::Test::Less: return value < c.value;
    case Data::Condition::Test::Set: return value != 0;
  }
  return false;
}

}  // namespace

Animator::Animator() : rt_(std::make_unique<Runtime>()) {}
// Defined here because destroying `rt_` needs the complete Runtime, which only this file has.
Animator::~Animator() = default;

// Without a controller it leaves the runtime empty, and the other methods then do nothing or
// return 0. Values and player must be in place before the closing Play, which gives up unless both
// data and player are set.
void Animator::Awake() {
  Runtime& rt = *rt_;
  rt.data = controller.data_;
  if (!rt.data) return;
  rt.values.clear();
  for (const auto& p : rt.data->parameters) rt.values.push_back(p.initial);
  rt.player = gameObject().GetComponent<Animation>();
  if (!rt.player) {
    rt.player = &gameObject().AddComponent<Animation>();
    // The default state is started below, so the added component must not start anything by
    // itself.
    rt.player->playAutomatically = false;
  }
  for (const auto& state : rt.data->states) {
    // Registered under the state's name, since all later calls to the player use that name. A
    // state without a clip is left out but can still be entered.
    if (state.clip) rt.player->AddClip(state.clip, state.name);
  }
  Play(rt.data->states[rt.data->defaultState].name, 0, 0);
}

void Animator::OnEnable() {
  // The player follows this component on and off. Before Awake has found one there is nothing to
  // switch.
  if (rt_->player) rt_->player->SetEnabled(true);
}

void Animator::OnDisable() {
  if (rt_->player) rt_->player->SetEnabled(false);
}

void Animator::Update() {
  Runtime& rt = *rt_;
  if (!rt.Ready() || rt.current < 0) return;
  // Transitions are tested when a parameter changes; those that wait for an exit time
  // can only come due as time passes.
  if (AnimationState* s = rt.player->GetState(currentState)) s->speed = rt.data->states[rt.current].speed * speed;
  for (const auto& t : rt.data->transitions) {
    // Takes only transitions with an exit time; Due takes the others, so no transition is tested
    // in both places. One leading to the current state is skipped, or an any-state transition
    // would restart its own target.
    if (t.exitTime < 0 || (t.from != -1 && t.from != rt.current) || t.to == rt.current) continue;
    const AnimationState* s = rt.player->GetState(currentState);
    const float length = s ? s->length() : 0;
    const float played = static_cast<float>(time().time - rt.enteredAt);
    // Time counts from `enteredAt`: with exitTime 0.5 and a 2 second clip, the transition waits
    // until 1 second has passed. A state without a clip has length 0 and does not wait at all.
    if (length > 0 && played < t.exitTime * length) continue;
    bool all = true;
    for (const auto& c : t.conditions) all = all && Holds(c, rt.values[c.parameter]);
    if (!all) continue;
    // NaN stands for "no start time given", which makes Play rewind the new state instead of
    // seeking in it. Returning afterwards allows one such change per frame.
    Play(rt.data->states[t.to].name, 0, std::numeric_limits<float>::quiet_NaN());
    return;
  }
}

namespace {
/// The first transition the parameters allow from `current`, or null.
const Data::Transition* Due(const Data& data, const std::vector<float>& values, int current) {
  for (const auto& t : data.transitions) {
    // Transitions with an exit time are left to Update. A transition without conditions is always
    // due from its state, but is noticed only when some parameter is set.
    if (t.exitTime >= 0 || (t.from != -1 && t.from != current) || t.to == current) continue;
    bool all = true;
    for (const auto& c : t.conditions) all = all && Holds(c, values[c.parameter]);
    if (all) return &t;
  }
  return nullptr;
}
}  // namespace

namespace {
void Complain(Animator& self, Animator::Runtime& rt, std::string_view name, const char* what) {
  if (std::find(rt.complained.begin(), rt.complained.end(), name) != rt.complained.end()) return;
  rt.complained.emplace_back(name);
  log::Error("Animator on {}: {} \"{}\"", self.gameObject().Path(), what, name);
}
}  // namespace

// The one way parameters change after Awake. Each call tests the transitions again, even when the
// value stays the same, and may change state before it returns. Before Awake there is no data and
// the value is dropped.
static void SetValue(Animator& self, Animator::Runtime& rt, std::string_view name, float value, ParameterKind kind) {
  if (!rt.data) return;
  const int i = rt.data->FindParameter(name);
  if (i < 0 || rt.data->parameters[i].kind != kind) {
    Complain(self, rt, name, i < 0 ? "no parameter" : "wrong kind of parameter");
    return;
  }
  rt.values[i] = value;
  // Parameters set in a sequence or a late call show at once, not a frame later.
  for (int hops = 0; hops < 4 && rt.Ready(); ++hops) {
    // Each hop tests from the state just entered. With Idle to Walk above 1 and Walk to Run above
    // 4, setting 5 goes to Walk, then Run, and the third pass finds nothing. The limit of four
    // ends the loop when two states' transitions both hold and lead to each other.
    const Data::Transition* t = Due(*rt.data, rt.values, rt.current);
    if (!t) break;
    // Taking a transition uses up the triggers it tests, before the next hop can see them. Other
    // triggers stay set.
    for (const auto& c : t->conditions) {
      if (rt.data->parameters[c.parameter].kind == ParameterKind::Trigger) rt.values[c.parameter] = 0;
    }
    rt.current = t->to;
    rt.enteredAt = self.world().time.time;
    self.currentState = rt.data->states[t->to].name;
    rt.player->CrossFade(self.currentState, t->duration, PlayMode::StopAll);
  }
}

static float GetValue(const Animator& self, const Animator::Runtime& rt, std::string_view name, ParameterKind kind) {
  if (!rt.data) return 0;
  const int i = rt.data->FindParameter(name);
  if (i < 0 || rt.data->parameters[i].kind != kind) {
    // The getters are const, but a complaint has to be remembered in `complained`.
    Complain(const_cast<Animator&>(self), const_cast<Animator::Runtime&>(rt), name,
             i < 0 ? "no parameter" : "wrong kind of parameter");
    return 0;
  }
  return rt.values[i];
}

void Animator::SetFloat(std::string_view name, float value) { SetValue(*this, *rt_, name, value, ParameterKind::Float); }
void Animator::SetInteger(std::string_view name, int value) {
  // Held as a float, so whole numbers are exact up to 16777216; 16777217 would read back as
  // 16777216.
  SetValue(*this, *rt_, name, static_cast<float>(value), ParameterKind::Int);
}
void Animator::SetBool(std::string_view name, bool value) { SetValue(*this, *rt_, name, value ? 1.0f : 0.0f, ParameterKind::Bool); }
// Stays at 1 until a transition that tests it is taken here or ResetTrigger clears it, so a
// trigger set early can still fire at a later parameter change.
void Animator::SetTrigger(std::string_view name) { SetValue(*this, *rt_, name, 1, ParameterKind::Trigger); }
void Animator::ResetTrigger(std::string_view name) { SetValue(*this, *rt_, name, 0, ParameterKind::Trigger); }
float Animator::GetFloat(std::string_view name) const { return GetValue(*this, *rt_, name, ParameterKind::Float); }
int Animator::GetInteger(std::string_view name) const {
  return static_cast<int>(std::lround(GetValue(*this, *rt_, name, ParameterKind::Int)));
}
bool Animator::GetBool(std::string_view name) const { return GetValue(*this, *rt_, name, ParameterKind::Bool) != 0; }

// Enters a state at once, without a fade and without testing conditions. Asking for the current
// state again keeps `enteredAt`, so exit times go on counting from the first entry.
void Animator::Play(std::string_view stateName, int /*layer*/, float normalizedTime) {
  Runtime& rt = *rt_;
  if (!rt.Ready()) return;
  const int i = rt.data->FindState(stateName);
  if (i < 0) {
    log::Error("Animator on {}: no state \"{}\"", gameObject().Path(), stateName);
    return;
  }
  const bool same = i == rt.current;
  rt.current = i;
  currentState = rt.data->states[i].name;
  if (!same) rt.enteredAt = time().time;
  // A state without a clip still becomes current, so transitions can leave it. The dereference at
  // the end relies on this test.
  if (!rt.player->GetState(currentState)) return;
  if (!same && std::isnan(normalizedTime)) rt.player->Rewind(currentState);
  rt.player->Play(currentState, PlayMode::StopAll);
  if (!std::isnan(normalizedTime)) rt.player->GetState(currentState)->SetNormalizedTime(normalizedTime);
}

// True for the target as soon as a cross-fade to it begins, not when the fade is over. The layer
// is ignored.
bool Animator::IsInState(std::string_view stateName, int /*layer*/) const { return currentState == stateName; }

// The names are plain strings, so renaming a member in C++ does not rename its entry here.
void Animator::Describe(ComponentType<Animator>& type) {
  type.Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Field("currentState", &Animator::currentState)
      .Op("SetBool", &Animator::SetBoolNamed)
      .Op("SetTrigger", &Animator::SetTriggerNamed)
      .Op("Play", &Animator::PlayNamed);
}

HW_REGISTER_COMPONENT(Animator);

}  // namespace hw
