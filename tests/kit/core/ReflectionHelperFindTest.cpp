/*
 * Checks finding classes by simple name, finding live components of a class, and reading or
 * writing members by name. Small component types are registered at program start; the lookups turn
 * a name into a TypeInfo or into components of live objects. Member access works on names that
 * Expose has registered and returns results that can report failure instead of a value. Objects
 * come from the engine, and StepFrames lets a pending destruction take effect.
 */
#include "kit/core/ReflectionHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/ReflectionHelperExtension.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeMembers.h"
#include "platform/engine/TypeRegistry.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

namespace first {
class ReflTwin : public Behaviour {};
}  // namespace first
namespace second {
class ReflTwin : public Behaviour {};
}  // namespace second

class ReflProbe : public Behaviour {
 public:
  int hits = 3;
  Ref<GameObject> target;
  static int created;

  // Makes the members known by name and has to run before they are looked up. created and Created
  // differ in case alone: one is a static field, the other a property that reads it.
  static void Expose() {
    TypeMembers::Expose<ReflProbe>("ReflProbe")
        .Field("hits", &ReflProbe::hits)
        .Field("target", &ReflProbe::target)
        .StaticField("created", &created)
        .ReadOnlyStaticProperty("Created", [] { return created; });
  }
};
int ReflProbe::created = 2;

class ReflUnused : public Behaviour {};

// Constants in one source file are initialised from top to bottom, so First registers before
// Second; swapping these two lines would change which twin FindClass returns.
const TypeRegistration<first::ReflTwin> firstTwin{"ReflTwin", "First"};
const TypeRegistration<second::ReflTwin> secondTwin{"ReflTwin", "Second"};
const TypeRegistration<ReflProbe> probeRegistration{"ReflProbe"};
const TypeRegistration<ReflUnused> unusedRegistration{"ReflUnused"};

class ReflectionHelperFindTest : public testing::EngineFixture {};

TEST_F(ReflectionHelperFindTest, FindClassBySimpleNameFirstRegisteredWins) {
  struct Row {
    std::string classname;
    const TypeInfo* expected;
  };
  const std::vector<Row> rows = {
      {"ReflTwin", TypeRegistry::Of<first::ReflTwin>()},
      {"ReflProbe", TypeRegistry::Of<ReflProbe>()},
      {"refltwin", nullptr},           // case-sensitive
      {"First.ReflTwin", nullptr},     // simple names only
      {"Second.ReflTwin", nullptr},
      {"NoSuchClass", nullptr},
      {"", nullptr},
  };
  // If the type were unregistered, null would match null in the first row and prove nothing.
  ASSERT_NE(TypeRegistry::Of<first::ReflTwin>(), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.classname);
    EXPECT_EQ(ReflectionHelper::FindClass(row.classname), row.expected);
  }
}

TEST_F(ReflectionHelperFindTest, FindsOnlyLiveActiveObjects) {
  EXPECT_EQ(ReflectionHelper::FindClassObject("ReflUnused"), nullptr) << "known type, no live object";
  EXPECT_EQ(ReflectionHelper::FindClassObject("NoSuchClass"), nullptr);
  // An unknown class gives no list at all, a known class without live objects an empty one.
  ASSERT_TRUE(ReflectionHelper::FindClassObjects("ReflUnused").has_value());
  EXPECT_TRUE(ReflectionHelper::FindClassObjects("ReflUnused")->empty());
  EXPECT_FALSE(ReflectionHelper::FindClassObjects("NoSuchClass").has_value());

  // Created before the others, so getting it back would show that inactive objects aren't skipped.
  // The template is left out too, and the list of matches comes in creation order.
  GameObject* off = GameObject::Create("off");
  off->AddComponent<ReflProbe>();
  off->SetActive(false);
  auto* first = GameObject::Create("first")->AddComponent<ReflProbe>();
  auto* second = GameObject::Create("second")->AddComponent<ReflProbe>();
  GameObject::CreateTemplate("template")->AddComponent<ReflProbe>();

  EXPECT_EQ(ReflectionHelper::FindClassObject("ReflProbe"), first);
  EXPECT_EQ(ReflectionHelper::FindClassObjects("ReflProbe"), (std::vector<Component*>{first, second}));

  Object::Destroy(first->gameObject());
  StepFrames(1);
  EXPECT_EQ(ReflectionHelper::FindClassObject("ReflProbe"), second);
}

TEST_F(ReflectionHelperFindTest, MembersOfAnObjectFoundByName) {
  ReflProbe::Expose();
  GameObject* holder = GameObject::Create("holder");
  holder->AddComponent<ReflProbe>();
  GameObject* other = GameObject::Create("other");

  Component* found = ReflectionHelper::FindClassObject("ReflProbe");
  ASSERT_NE(found, nullptr);
  // The component is reached through its base type; its members are those of its run-time type.
  EXPECT_EQ(ReflectionHelperExtension::GetFieldValue<int>(*found, "hits").Value(), 3);
  EXPECT_TRUE(ReflectionHelperExtension::SetFieldValue<int>(*found, "hits", 4).Ok());
  EXPECT_EQ(holder->GetComponent<ReflProbe>()->hits, 4);

  // An empty handle reads as none; a set one as the handle, until its object is destroyed.
  EXPECT_EQ(ReflectionHelperExtension::GetFieldValue<Ref<GameObject>>(*found, "target").Value(), std::nullopt);
  ASSERT_TRUE(ReflectionHelperExtension::SetFieldValue<Ref<GameObject>>(*found, "target", Ref<GameObject>(other)).Ok());
  auto target = ReflectionHelperExtension::GetFieldValue<Ref<GameObject>>(*found, "target");
  ASSERT_TRUE(target.Ok() && target.Value().has_value());
  EXPECT_EQ(target.Value()->Get(), other);
  // The field isn't written again; destroying the object is enough to make its handle read as
  // none.
  Object::Destroy(other);
  StepFrames(1);
  EXPECT_EQ(ReflectionHelperExtension::GetFieldValue<Ref<GameObject>>(*found, "target").Value(), std::nullopt);

  const TypeInfo* type = ReflectionHelper::FindClass("ReflProbe");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(ReflectionHelper::GetStaticFieldValue<int>(*type, "created").Value(), 2);
  EXPECT_EQ(ReflectionHelper::GetStaticPropValue<int>(*type, "Created").Value(), 2);
  // An instance field is refused by the static lookup, a property isn't converted to another type,
  // and a static function that wasn't exposed is not found.
  EXPECT_FALSE(ReflectionHelper::GetStaticFieldValue<int>(*type, "hits").Ok());
  EXPECT_FALSE(ReflectionHelper::GetStaticPropValue<std::string>(*type, "Created").Ok());
  EXPECT_EQ(ReflectionHelperExtension::GetStaticMethod(*type, "Expose"), nullptr);
}

}  // namespace
}  // namespace sixths
