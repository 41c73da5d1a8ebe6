#pragma once
// The options screen: every setting of platform/Settings.h on five pages (look, sound,
// display, controls, touch), usable with the mouse, a finger, the keyboard and a gamepad
// (its buttons take the menus' focus). Reached by a button named "Options" on the title
// and in a level's pause panel, both calling Open.
//
// The component builds its screen as children of its own object when the scene starts:
//   Panel (shown while open; a canvas over everything, covering what is under it)
//     Title, LookTab, SoundTab, DisplayTab, ControlsTab, TouchTab, Note, Back
//     LookPage, SoundPage, DisplayPage, TouchPage: a row per setting, named after it
//       ("FieldOfView"), each with Label, Less, Value and More (Less and More step the
//       value, or go round the choices)
//     ControlsPage: Binding1 ... Binding7, each with Label, Keyboard and Gamepad (press to
//       bind the next key or button) and Conflict; PreviousActions, NextActions and
//       ResetBindings
// so scenes and scripts press and read them by path ("Options/Panel/LookPage/FieldOfView/More").
// Every change is applied at once and kept (ApplySettings). The component keeps no copy of
// the settings: its texts are rebuilt from them every frame while open.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string>
#include <vector>

namespace hw {

class Image;
class Text;

class OptionsMenu : public Component {
 public:
  /// The page shown: 0 look, 1 sound, 2 display, 3 controls, 4 touch.
  int page = 0;
  /// The first action the controls page lists (a multiple of its rows).
  int firstAction = 0;
  /// The on-screen touch control the layout rows move and size (index in TouchControlNames()).
  int touchControl = 0;

  void Start() override;
  void Update() override;

  bool open() const;
  /// Shows the screen at its first page.
  void Open();
  /// Hides it; a binding being listened for is given up.
  void Close();
  void ShowPage(int page);
  /// Steps the setting of row `row` (of OptionRows()) down or up.
  void Less(int row);
  void More(int row);
  /// Listens for the next key or mouse button (Keyboard) or gamepad button (Gamepad) for
  /// the action on the controls page's row `slot` (0 the top one).
  void BindKeyboard(int slot);
  void BindGamepad(int slot);
  void NextActions();
  void PreviousActions();
  void ResetBindings();
  /// The chosen touch control back where the kit puts it, at its own size.
  void ResetTouchControl();

  static void Describe(ComponentType<OptionsMenu>& type);

 private:
  struct RowTexts {
    Text* value = nullptr;
  };
  struct BindingTexts {
    GameObject* row = nullptr;
    Text* label = nullptr;
    Text* keyboard = nullptr;
    Text* gamepad = nullptr;
    Text* conflict = nullptr;
  };
  void Build();
  void Step(int row, int direction);
  void Bind(int slot, int device);
  void Refresh();

  GameObject* panel_ = nullptr;
  std::vector<GameObject*> pages_;
  std::vector<Image*> tabs_;
  std::vector<RowTexts> rows_;
  std::vector<BindingTexts> bindings_;
  Text* note_ = nullptr;
};

/// The on-screen touch controls whose place and size the options screen edits, by the
/// touch kit's object names.
const std::vector<std::string>& TouchControlNames();

}  // namespace hw
