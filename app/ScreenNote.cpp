/*
 * Keeps at most one note by finding its object by name, reusing it for new text and destroying it
 * once the deadline passes.
 */
#include "app/ScreenNote.h"

#include "platform/Screen.h"
#include "platform/UIElements.h"

namespace hw {

void ScreenNote::Show(World& world, const std::string& text, double now, double seconds) {
  GameObject* note = world.Find(kObjectName, true);
  if (!note) {
    note = &world.CreateObject(kObjectName);
    world.DontDestroyOnLoad(*note);
    note->AddComponent<ScreenText>();
  }
  ScreenText* t = note->GetComponent<ScreenText>();
  t->text = text;
  // A height of 720 gives size 24; the minimum holds below 450.
  t->fontSize = std::max(14, Screen::height() / 30);
  t->color = Color(1.0f, 0.8f, 0.32f, 1);
  t->anchor = TextAnchor::UpperCenter;
  t->alignment = TextAlignment::Center;
  t->pixelOffset = {static_cast<float>(Screen::width()) / 2, static_cast<float>(Screen::height()) - 12};
  until_ = now + seconds;
}

void ScreenNote::Update(World& world, double now) {
  // A negative deadline means no note is pending, which spares the search by name on idle frames.
  if (until_ < 0 || now < until_) return;
  until_ = -1;
  if (GameObject* note = world.Find(kObjectName, true)) world.Destroy(*note);
}

}  // namespace hw
