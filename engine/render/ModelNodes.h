#pragma once
// The marker on each object a ModelRenderer made (or took) for a node of its model: when
// the object goes, its renderer forgets it, so no renderer keeps a pointer to a removed
// object. Registered (without fields) so that template copies carry it.
#include "platform/Model.h"

namespace hw {

class ModelNode final : public Component {
 public:
  /// The renderer this object is a node of; null when none (a copy not yet taken).
  ModelRenderer* owner = nullptr;
  /// Its node in the owner's model.
  int node = -1;

  /// The node's rest pose (the model's) for the animation's unclaimed share: a clip fading
  /// out over a bone that a ragdoll moved brings it back to the model's pose, not to
  /// wherever it first was. False when the owner or its model has gone.
  bool RestValue(int property, Vec4& out) const;

  ~ModelNode() override;
  static void Describe(ComponentType<ModelNode>& type);
};

}  // namespace hw
