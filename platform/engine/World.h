// The world: owner of every GameObject, keeper of the behaviour lists, and the one place where the
// lifecycle rules (wake-up, enable/disable, Start, destruction) are applied. GameObject, Behaviour,
// SceneManager and Engine call into it; game and kit code use those classes instead. Main thread only
// (MainThread.h); debug builds assert it where objects are made, copied and destroyed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameDue.h"
#include "platform/engine/ObjectId.h"

namespace sixths {

class Behaviour;
class GameObject;
class Object;
class Transform;

class World {
 public:
  // Every object, scene and template, in creation order. Entries of destroyed objects are null (they
  // are dropped now and then between frames); skip them.
  [[nodiscard]] static const std::vector<std::unique_ptr<GameObject>>& Objects();
  // Number of live objects (scene and templates).
  [[nodiscard]] static std::size_t ObjectCount();

  // --- used by GameObject and Behaviour
  // componentCapacity: room for that many components (the Transform included) from the start.
  static GameObject* NewObject(std::string name, bool isTemplate, std::size_t componentCapacity = 1);
  static Component* Attach(GameObject& object, std::unique_ptr<Component> component, Component::Cloner cloner,
                           ObjectId reserved = {});
  // A Transform subtype (RectTransform) takes the place of the object's plain Transform, keeping its
  // id, placement, parent and children. Refused when the object's Transform is already a subtype.
  static bool ReplaceTransform(GameObject& object, std::unique_ptr<Transform> replacement,
                               Component::Cloner cloner);
  static void ReportAddToDestroyed(const GameObject& object);
  // Recomputes activeInHierarchy below `object` and runs wake-up or OnDisable where it changed.
  static void RefreshActive(GameObject& object);
  static void OnEnabledChanged(Behaviour& behaviour);

  // --- destruction and copies (Object's static functions)
  static void QueueDestroy(Object* object, float delay);
  static void DestroyNow(Object* object);
  static void MarkDontDestroyOnLoad(Object* object);
  static GameObject* Instantiate(const GameObject& original, Transform* parent);

  // --- frame phases, called by Engine::Step in its order
  static void RunStarts();
  static void RunUpdates();
  static void RunLateUpdates();
  static void PromoteDueDestroys();
  static void FlushDestroyQueue();
  // Between frames: when the world next needs a frame (Starts still to run, the destroy queue, the
  // frame-phase behaviours' UpdateDue), merged into `due`; and the delayed destroys' times.
  static void MergeNextDue(FrameDue& due);
  static void MergeDelayedDestroys(FrameDue& due);
  // Drops the null entries left by destruction once they are a fair share of the lists (before
  // that they are skipped like any other); only between phases.
  static void Compact();

  // Calls fn on every behaviour that has woken and whose object is active, in creation order.
  static void ForEachAwakeBehaviour(const std::function<void(Behaviour&)>& fn);

  // --- scenes
  // Objects made between Begin and End wake together at End, in creation order, so that each Awake
  // sees the whole assembled scene.
  static void BeginAssembly();
  static void EndAssembly();
  // Destroys at once every scene object not kept by DontDestroyOnLoad (templates stay).
  static void DestroySceneObjects();
  // Destroys everything, templates included, and clears the queues (for Engine::Reset).
  static void Clear();

  // True while a behaviour callback runs (scene loads wait for the end of the frame then).
  [[nodiscard]] static bool InCallback();

  // Tells objects, transforms and behaviours apart by the tag each carries (World.cpp only).
  struct Kinds;

 private:
  friend class Behaviour;
  friend class Transform;
  // Counts changes to child lists (parenting, sibling order, removal), so that a destruction can
  // tell whether its callbacks changed the dying tree.
  static void NoteTreeEdit();
  struct Lifecycle;
  struct Destroyer;
  static std::vector<Behaviour*>& Behaviours();
  static void CompactObjects();
  static void CompactBehaviours();
  // Update (0) or LateUpdate (1) of every listed behaviour that has started and is enabled.
  static void RunFramePhase(int phase);
  static void CompactFramePhase(int phase);
  static void UnlistFramePhases(Behaviour& behaviour);
};

}  // namespace sixths

