/*
 * Gives each value kind the plain word used in messages, such as CallOperation's "should be a
 * number, got a text".
 */
#include "platform/Value.h"

namespace hw {

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None: return "nothing";
    case ValueKind::Bool: return "boolean";
    case ValueKind::Int: return "integer";
    case ValueKind::Float: return "number";
    case ValueKind::String: return "text";
    case ValueKind::Vec2: return "2-vector";
    case ValueKind::Vec3: return "3-vector";
    case ValueKind::Vec4: return "4-vector";
    case ValueKind::Object: return "object reference";
    case ValueKind::Component: return "component reference";
    case ValueKind::Asset: return "asset";
    case ValueKind::Handler: return "handler";
    case ValueKind::List: return "list";
  }
  // Reached only by a value that matches no case; without a default, compilers can warn when a new
  // kind is left out.
  return "?";
}

}  // namespace hw
