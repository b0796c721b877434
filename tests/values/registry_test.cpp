// The process registry of value types: ids, double registration, creation.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "value_test_util.h"
#include "values/vartype.h"
#include "values/vt_vector.h"

namespace {

using Registry = CClassRegistry<CVartypeIntf>;

// Run as its own process by ctest: nothing has registered explicitly yet.
TEST(ClassRegistry, IdsAreValidBeforeAnyExplicitRegistration) {
  // The ids must already hold during static start-up, so this test proves something only in a
  // process where no earlier test called RegisterValueTypes.
  EXPECT_EQ(typeIdVector, 3);
  std::unique_ptr<CVartypeIntf> value(Registry::Instance().Create(typeIdUndef, 0));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(TextOf(*value), "undef");
}

TEST(ClassRegistry, StartUpRegistrationGivesIdsInOrder) {
  RegisterValueTypes();
  EXPECT_EQ(typeIdFloat, 0);
  EXPECT_EQ(typeIdString, 1);
  EXPECT_EQ(typeIdIdentifier, 2);
  EXPECT_EQ(typeIdVector, 3);
  EXPECT_EQ(typeIdBool, 4);
  EXPECT_EQ(typeIdUndef, 5);
}

TEST(ClassRegistry, RepeatedStartUpRegistrationDoesNothing) {
  RegisterValueTypes();
  // Capture starts after the first call, so only what the second call prints is checked.
  testing::internal::CaptureStderr();
  RegisterValueTypes();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(typeIdVector, 3);
  EXPECT_EQ(typeIdUndef, 5);
}

TEST(ClassRegistry, InstanceIsOnePerProcess) {
  EXPECT_EQ(&Registry::Instance(), &Registry::Instance());
}

TEST(ClassRegistry, CreateMakesDefaultValueOfEachType) {
  RegisterValueTypes();
  struct Case {
    int id;
    const char* text;
  };
  const Case cases[] = {
      {typeIdFloat, "0"},      {typeIdString, "''"}, {typeIdIdentifier, ""},
      {typeIdVector, "{  }"}, {typeIdBool, "false"}, {typeIdUndef, "undef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<CVartypeIntf> value(Registry::Instance().Create(c.id, 0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->TypeId(), c.id);
    EXPECT_EQ(TextOf(*value), c.text);
  }
}

TEST(ClassRegistry, CreateWithUnknownIdGivesNone) {
  RegisterValueTypes();
  // The six types take ids 0 to 5, which makes 6 the first id past the end; the negative ids check
  // the lower bound.
  for (const int id : {6, -1, 1000, -1000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Registry::Instance().Create(id, 0), nullptr);
  }
}

// Re-registering "vector" replaces its factory for the whole process; this puts
// a plain vector factory back whatever the test does.
class VectorFactoryRestorer {
public:
  // Registering "vector" again prints the duplicate warning, so stderr is captured and the text
  // dropped. GoogleTest allows one stderr capture at a time, so a test using this guard must have
  // ended its own capture before the guard is destroyed.
  ~VectorFactoryRestorer() {
    testing::internal::CaptureStderr();
    Registry::Instance().Register("vector", [](int) -> CVartypeIntf* { return new CVTVector; });
    testing::internal::GetCapturedStderr();
  }
};

// The recognisable content "marked" shows which factory made a value, since the type id is the
// same for both.
CVartypeIntf* MarkedVector(int) {
  auto* v = new CVTVector;
  v->FromText("{'marked'}");
  return v;
}

TEST(ClassRegistry, RegisteringANameTwiceWarnsAndReplacesTheFactory) {
  RegisterValueTypes();
  // Declared before the factory is replaced, so its destructor runs even when a failed ASSERT
  // returns early; without it later tests would create marked vectors.
  VectorFactoryRestorer restore;
  testing::internal::CaptureStderr();
  const int id = Registry::Instance().Register("vector", &MarkedVector);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Type 'vector' already registered");
  // The name keeps its old id 3 instead of getting a new one, so ids already held elsewhere stay
  // valid.
  EXPECT_EQ(id, 3);
  std::unique_ptr<CVartypeIntf> value(Registry::Instance().Create(3, 0));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(RawBytes(*value), "marked");
}

}  // namespace
