#pragma once
// Objects and targets of the automation script: finding the object an OBJECT word
// names, reading `OBJECT:Component.member` against the registry when the script is
// read, and resolving both in the running scene, where a missing object or component
// is a malformed script (exit 2).
#include "engine/automation/ScriptCommand.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hw {
class Button;
}

namespace hw::script {

/// Every scene object depth first in scene order, inactive ones too, with its depth
/// (roots 0), until `fn` returns true.
void VisitObjects(const World& world, const std::function<bool(GameObject&, int)>& fn);

/// Whether an OBJECT word has the form of one (not empty, no empty path part, a known
/// component after `@`); `error` says what is wrong. The object itself is looked up when
/// its command runs.
bool CheckObjectName(std::string_view objectName, std::string& error);

/// A field every object answers, whatever its components (Transform.position,
/// GameObject.active, ...).
struct PseudoField;

/// OBJECT:Component.member, checked against the registry when the script is read.
struct MemberRef {
  std::string object;
  std::string component;
  std::string member;
  const FieldInfo* field = nullptr;
  const PseudoField* pseudo = nullptr;
  const OpInfo* op = nullptr;

  FieldType type() const;
  bool writable() const;
  /// The member of `object`, whose component of the type it names is `component` (null
  /// for Transform and GameObject fields).
  Value Read(GameObject& object, Component* component) const;
  /// [Limit: writable(); `value` of type()]
  void Write(GameObject& object, Component* component, const Value& value) const;
  /// The target as the script wrote it.
  std::string Label() const;
};

/// Reads `OBJECT:Component.field` (or `.Operation` when `wantOperation`) and finds the
/// member in the registry; `error` names what is unknown and lists what is known.
bool ParseMember(std::string_view text, bool wantOperation, MemberRef& ref, std::string& error);

/// The object in the running scene; Malformed, naming it and the scene, when there is none.
ScriptResult ResolveObject(RunState& run, std::string_view objectName, GameObject*& object);
/// The target's object and component (null for Transform and GameObject fields);
/// Malformed when either is missing.
ScriptResult ResolveComponent(RunState& run, const MemberRef& ref, GameObject*& object, Component*& component);
/// The target's value now.
ScriptResult ReadMember(RunState& run, const MemberRef& ref, Value& value);

/// The OBJECT of expect-active and expect-text: an OBJECT word, or a TARGET whose field
/// references an object.
struct ObjectOperand {
  std::string text;
  std::optional<MemberRef> member;  // a TARGET
};
bool ParseObjectOperand(std::string_view text, ObjectOperand& operand, std::string& error);
/// The object it stands for now; a reference that is none is a failed expectation.
ScriptResult ResolveObjectOperand(RunState& run, const ObjectOperand& operand, GameObject*& object);

/// The button NAME stands for, as click finds it: for a bare name the first object of
/// that name whose Button can be pressed now, else the first with a Button at all.
ScriptResult ResolveButton(RunState& run, std::string_view objectName, GameObject*& object, Button*& button);

/// The middle of the object's drawn rectangle in pixels from the lower-left corner; a
/// failed expectation when it is not shown or has no area. `what`, `objectName` and
/// `verb` word the message ("button", "Play", "clicked").
ScriptResult ScreenPointOf(RunState& run, const GameObject& object, std::string_view what, std::string_view objectName,
                           std::string_view verb, Vec2& at);

}  // namespace hw::script
