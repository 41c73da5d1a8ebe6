/*
 * Builds the options screen in code and keeps its texts in step with the settings and the key
 * bindings. Build makes the object tree once and stores pointers to the texts that change; its
 * buttons carry an operation name and an argument, which lead back to the handlers registered in
 * Describe. A handler changes the settings or the binding editor, then calls Refresh, which
 * rewrites the texts from those two sources. Update repeats Refresh while the panel is open, so
 * changes made elsewhere show too. Handlers that take an index check or clamp it before use.
 */
#include "menus/OptionsMenu.h"

#include "menus/OptionRows.h"
#include "platform/Settings.h"
#include "platform/UI.h"
#include "platform/UIElements.h"
#include "platform/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace hw {

namespace {

// Layout, in UI units of a 1280 x 720 canvas (centre at 0, 0).
constexpr int kBindingRows = 7;
// y grows upwards from the centre, so rows descend from 150; a step of 60 with a height of 52
// leaves 8 units between rows.
constexpr float kRowTop = 150, kRowStep = 60, kRowHeight = 52;
// A button 52 high centred here reaches down to -338, which is 22 units above the canvas edge at
// -360.
constexpr float kBottomBar = -312;
constexpr Color kAccent{0.85f, 0.12f, 0.06f, 1};
constexpr Color kButtonFace{0.24f, 0.23f, 0.27f, 0.95f};
constexpr Color kConflict{1.0f, 0.45f, 0.3f, 1};
constexpr Color kTabShown{0.55f, 0.1f, 0.07f, 1};
constexpr Color kNote{1.0f, 0.8f, 0.32f, 1};
constexpr std::array<const char*, kOptionPages> kPageNames{"Look", "Sound", "Display", "Controls", "Touch"};

GameObject& Place(World& world, GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
  GameObject& o = world.CreateObject(name, &parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchoredPosition = at;
  rt.sizeDelta = size;
  return o;
}

// Returns the text component, so that Build can keep a pointer to those Refresh rewrites.
Text& Label(World& world, GameObject& parent, const std::string& name, const std::string& text, Vec2 at, Vec2 size,
            int fontSize, Color colour = Color(0.9f, 0.9f, 0.9f, 1)) {
  Text& t = Place(world, parent, name, at, size).AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = colour;
  return t;
}

// A button that calls `op` of the options menu on `target` with `args`; its text is returned.
Text& MakeButton(World& world, GameObject& parent, const std::string& name, const std::string& text, Vec2 at,
                 Vec2 size, GameObject& target, const char* op, std::vector<Value> args = {}) {
  GameObject& o = Place(world, parent, name, at, size);
  o.AddComponent<Image>().color = kButtonFace;
  // The operation is found by name, so `op` must match a name registered in Describe, and `args`
  // the parameters of that method.
  o.AddComponent<Button>().onClick = Handler{&target, "OptionsMenu", op, std::move(args)};
  Text& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = 24;
  return t;
}

// Anchors on opposite corners with no extra size make the rectangle follow its parent's size.
GameObject& Stretched(World& world, GameObject& parent, const std::string& name) {
  GameObject& o = world.CreateObject(name, &parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  return o;
}

// Puts the separator before each name but the first: "W" and "Up" give "W, Up". An empty list
// gives `none`.
std::string Joined(const std::vector<std::string>& names, const char* none) {
  if (names.empty()) return none;
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

// The order matters: `touchControl` is an index into this list (2 is "Jump"), and the names are
// the keys of the settings' touch layout.
const std::vector<std::string>& TouchControlNames() {
  static const std::vector<std::string> names{"Move Stick", "Fire", "Jump", "Crouch", "Sprint",
                                              "Use", "Zoom", "Reload", "Bullet Time", "Pause"};
  return names;
}

void OptionsMenu::Start() { Build(); }

// Called from both Start and Open, so the screen can be opened before its own Start has run; the
// test on panel_ makes later calls do nothing.
void OptionsMenu::Build() {
  if (panel_) return;
  World& w = world();
  GameObject& self = gameObject();
  panel_ = &w.CreateObject("Panel", &self);
  Canvas& canvas = panel_->AddComponent<Canvas>();
  canvas.sortingOrder = 50;  // over the scene's menus and the pause panel
  canvas.overScreenTexts = true;
  panel_->AddComponent<RectTransform>();
  // Covers whatever is under it, so neither clicks nor the focus reach it.
  GameObject& dim = Stretched(w, *panel_, "Dim");
  dim.AddComponent<Image>().color = Color(0.04f, 0.04f, 0.06f, 1);

  Label(w, *panel_, "Title", "OPTIONS", {0, 300}, {800, 70}, 52, kAccent);
  // Tabs are centred at -440, -220, 0, 220 and 440, with 20 units between them. Tabs and pages are
  // added in the order of OptionPage, so its values index both lists.
  for (int p = 0; p < kOptionPages; ++p) {
    Text& tab = MakeButton(w, *panel_, std::string(kPageNames[static_cast<size_t>(p)]) + "Tab",
                           kPageNames[static_cast<size_t>(p)], {-440.0f + 220.0f * static_cast<float>(p), 230},
                           {200, 56}, self, "ShowPage", {p});
    // The face image sits on the same object as the button's text, which is how ShowPage gets to
    // recolour it.
    tabs_.push_back(tab.gameObject().GetComponent<Image>());
    pages_.push_back(&Stretched(w, *panel_, std::string(kPageNames[static_cast<size_t>(p)]) + "Page"));
  }

  // The setting rows, each on its page, top down.
  std::array<int, kOptionPages> used{};
  const auto& rows = OptionRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const OptionRow& r = rows[i];
    const int p = static_cast<int>(r.page);
    // `used` counts the rows already placed on each page, so pages fill independently of the
    // table's order: a page's first three rows land at 150, 90 and 30.
    const float y = kRowTop - kRowStep * static_cast<float>(used[static_cast<size_t>(p)]++);
    GameObject& row = Place(w, *pages_[static_cast<size_t>(p)], r.name, {0, y}, {1200, kRowHeight});
    Label(w, row, "Label", r.label, {-280, 0}, {520, kRowHeight}, 26);
    // The index counts through the whole table, not within the page, because Step looks the row up
    // in OptionRows().
    const int index = static_cast<int>(i);
    MakeButton(w, row, "Less", "<", {80, 0}, {64, kRowHeight}, self, "Less", {index});
    // One entry per table row, in table order; Refresh pairs rows_[i] with rows[i].
    rows_.push_back({&Label(w, row, "Value", "", {250, 0}, {260, kRowHeight}, 26, kNote)});
    MakeButton(w, row, "More", ">", {420, 0}, {64, kRowHeight}, self, "More", {index});
  }

  // The bindings, a page of actions at a time.
  GameObject& controls = *pages_[static_cast<size_t>(OptionPage::Controls)];
  Label(w, controls, "KeyboardHeading", "Keyboard and mouse", {20, kRowTop + 40}, {270, 30}, 20);
  Label(w, controls, "GamepadHeading", "Gamepad", {300, kRowTop + 40}, {270, 30}, 20);
  for (int slot = 0; slot < kBindingRows; ++slot) {
    // Binding rows are packed closer than setting rows, 55.2 units apart: the first at 144, the
    // seventh at -187.2, clear of the bottom buttons.
    const float y = kRowTop - 6 - kRowStep * static_cast<float>(slot) * 0.92f;
    GameObject& row = Place(w, controls, fmt::format("Binding{}", slot + 1), {0, y}, {1200, 50});
    BindingTexts b;
    b.row = &row;
    b.label = &Label(w, row, "Label", "", {-380, 0}, {360, 50}, 24);
    // The buttons pass their slot, not an action, so the same seven rows serve whichever part of
    // the list is showing; Bind adds firstAction.
    b.keyboard = &MakeButton(w, row, "Keyboard", "", {20, 0}, {270, 48}, self, "BindKeyboard", {slot});
    b.gamepad = &MakeButton(w, row, "Gamepad", "", {300, 0}, {270, 48}, self, "BindGamepad", {slot});
    b.conflict = &Label(w, row, "Conflict", "", {530, 0}, {180, 50}, 17, kConflict);
    bindings_.push_back(b);
  }
  MakeButton(w, controls, "PreviousActions", "Previous", {-500, kBottomBar}, {200, 52}, self, "PreviousActions");
  MakeButton(w, controls, "NextActions", "Next", {-280, kBottomBar}, {200, 52}, self, "NextActions");
  MakeButton(w, controls, "ResetBindings", "Reset to defaults", {0, kBottomBar}, {300, 52}, self, "ResetBindings");
  MakeButton(w, *pages_[static_cast<size_t>(OptionPage::Touch)], "ResetTouchControl", "Reset this control",
             {-280, kBottomBar}, {300, 52}, self, "ResetTouchControl");

  note_ = &Label(w, *panel_, "Note", "", {0, -258}, {1200, 36}, 22, kNote);
  Text& back = MakeButton(w, *panel_, "Back", "Back", {480, kBottomBar}, {220, 52}, self, "Close");
  back.gameObject().GetComponent<Button>()->cancel = true;
  panel_->SetActive(false);
  // Must come last: it refreshes the texts, which needs bindings_ and note_ filled in. It works on
  // the hidden panel too.
  ShowPage(page);
}

bool OptionsMenu::open() const { return panel_ && panel_->activeSelf(); }

// Build comes first so that panel_ is set.
void OptionsMenu::Open() {
  Build();
  panel_->SetActive(true);
  ShowPage(0);
}

void OptionsMenu::Close() {
  Bindings().StopListening();
  if (panel_) panel_->SetActive(false);
}

void OptionsMenu::ShowPage(int p) {
  // Out-of-range pages go to the nearest one: -1 shows 0 and 7 shows 4.
  page = std::clamp(p, 0, kOptionPages - 1);
  // Leaving a page while a binding awaits its key would otherwise let a later press change it
  // unseen.
  Bindings().StopListening();
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetActive(static_cast<int>(i) == page);
  // The page shown has its tab in the accent colour.
  for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->color = static_cast<int>(i) == page ? kTabShown : kButtonFace;
  Refresh();
}

void OptionsMenu::Step(int row, int direction) {
  const auto& rows = OptionRows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  // The row's step edits a copy; the change takes effect only when ApplySettings is given the
  // whole set.
  GameSettings s = Settings();
  rows[static_cast<size_t>(row)].step(*this, s, direction);
  ApplySettings(s);
  Refresh();
}

void OptionsMenu::Less(int row) { Step(row, -1); }
void OptionsMenu::More(int row) { Step(row, 1); }

// The slot is turned into an index in the full action list: with firstAction 7, slot 2 is action
// 9. Slots outside the rows, or past the end of the list, are ignored.
void OptionsMenu::Bind(int slot, int device) {
  const std::vector<std::string> actions = Bindings().Actions();
  const int index = firstAction + slot;
  if (slot < 0 || slot >= kBindingRows || index >= static_cast<int>(actions.size())) return;
  Bindings().Listen(actions[static_cast<size_t>(index)], static_cast<InputDevice>(device));
  Refresh();
}

void OptionsMenu::BindKeyboard(int slot) { Bind(slot, static_cast<int>(InputDevice::Keyboard)); }
void OptionsMenu::BindGamepad(int slot) { Bind(slot, static_cast<int>(InputDevice::Gamepad)); }

void OptionsMenu::NextActions() {
  const int count = static_cast<int>(Bindings().Actions().size());
  // Moves on only if the next page has an action: with 16 actions the pages start at 0, 7 and 14,
  // and 14 stays put since 21 is past the end.
  if (firstAction + kBindingRows < count) firstAction += kBindingRows;
  Bindings().StopListening();
  Refresh();
}

void OptionsMenu::PreviousActions() {
  firstAction = std::max(0, firstAction - kBindingRows);
  Bindings().StopListening();
  Refresh();
}

void OptionsMenu::ResetBindings() {
  Bindings().ResetToDefaults();
  Refresh();
}

void OptionsMenu::ResetTouchControl() {
  GameSettings s = Settings();
  // Removes the control's entry instead of writing default numbers. The clamp keeps the name
  // lookup in range: 12 would mean the last control, 9.
  s.touchLayout.erase(TouchControlNames()[static_cast<size_t>(
      std::clamp(touchControl, 0, static_cast<int>(TouchControlNames().size()) - 1))]);
  ApplySettings(s);
  Refresh();
}

void OptionsMenu::Update() {
  if (open()) Refresh();
}

void OptionsMenu::Refresh() {
  if (!panel_) return;
  const GameSettings& s = Settings();
  const auto& rows = OptionRows();
  for (size_t i = 0; i < rows.size() && i < rows_.size(); ++i) rows_[i].value->text = rows[i].show(*this, s);

  BindingEditor& editor = Bindings();
  const std::vector<std::string> actions = editor.Actions();
  // The list is read anew each time, so the position is pulled back if it lies past the end. The
  // inner max keeps the upper bound at 0 for an empty list.
  firstAction = std::clamp(firstAction, 0, std::max(0, static_cast<int>(actions.size()) - 1));
  for (int slot = 0; slot < kBindingRows; ++slot) {
    const BindingTexts& b = bindings_[static_cast<size_t>(slot)];
    const int index = firstAction + slot;
    const bool used = index < static_cast<int>(actions.size());
    // Rows beyond the last action are hidden and their old texts left alone; they are rewritten
    // before being shown again.
    b.row->SetActive(used);
    if (!used) continue;
    const std::string& action = actions[static_cast<size_t>(index)];
    const bool listening = editor.listening() == action;
    b.label->text = action;
    b.keyboard->text = Joined(editor.ControlsOf(action, InputDevice::Keyboard), "none");
    b.gamepad->text = Joined(editor.ControlsOf(action, InputDevice::Gamepad), "none");
    // Both columns show the dots, whichever device is being listened for.
    if (listening) b.keyboard->text = b.gamepad->text = "...";
    std::vector<std::string> conflicts = editor.ConflictsOf(action, InputDevice::Keyboard);
    for (const std::string& c : editor.ConflictsOf(action, InputDevice::Gamepad)) {
      // An action that clashes on both keyboard and gamepad is named once.
      if (std::find(conflicts.begin(), conflicts.end(), c) == conflicts.end()) conflicts.push_back(c);
    }
    b.conflict->text = conflicts.empty() ? "" : "also " + Joined(conflicts, "");
  }

  // The prompt for a pending binding takes precedence over the page's own note.
  if (!editor.listening().empty()) {
    note_->text = fmt::format("Press a key, mouse button or gamepad button for \"{}\" (Escape or Start gives up)",
                              editor.listening());
  } else if (page == static_cast<int>(OptionPage::Controls)) {
    // Counts from 1 for the reader: with 16 actions and firstAction 14 it reads "Actions 15 to 16
    // of 16".
    note_->text = fmt::format("Actions {} to {} of {}: press a binding to change it", firstAction + 1,
                              std::min(firstAction + kBindingRows, static_cast<int>(actions.size())), actions.size());
  } else {
    note_->text = "Changes apply at once and are kept";
  }
}

// The names given to Op are the ones MakeButton's handlers use, so renaming one means changing
// both places.
void OptionsMenu::Describe(ComponentType<OptionsMenu>& type) {
  type.Field("page", &OptionsMenu::page)
      .Field("firstAction", &OptionsMenu::firstAction)
      .Field("touchControl", &OptionsMenu::touchControl);
  type.Op("Open", &OptionsMenu::Open)
      .Op("Close", &OptionsMenu::Close)
      .Op("ShowPage", &OptionsMenu::ShowPage)
      .Op("Less", &OptionsMenu::Less)
      .Op("More", &OptionsMenu::More)
      .Op("BindKeyboard", &OptionsMenu::BindKeyboard)
      .Op("BindGamepad", &OptionsMenu::BindGamepad)
      .Op("NextActions", &OptionsMenu::NextActions)
      .Op("PreviousActions", &OptionsMenu::PreviousActions)
      .Op("ResetBindings", &OptionsMenu::ResetBindings)
      .Op("ResetTouchControl", &OptionsMenu::ResetTouchControl);
}

HW_REGISTER_COMPONENT(OptionsMenu);

}  // namespace hw
