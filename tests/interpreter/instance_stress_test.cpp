// Random creating, sharing, copying, nesting and clearing of record and array instances. Run under
// the sanitizers it shows that no instance is used after it was freed or freed twice; the counts of
// holders of the types show that every instance is freed in the end.

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "interpreter/script_arrays.h"
#include "interpreter/script_error.h"
#include "interpreter/script_records.h"
#include "interpreter/values.h"
#include "platform/variant/var_types.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;

TEST(InstanceStress, SharedRecordsAndArraysAreFreedOnceAndCompletely) {
  // TNode = record Value: integer; Child: TLeaf; Any; Items: array[1..3] of TLeaf; end
  auto leaf = std::make_shared<TScriptRecord>();
  leaf->Identifier = "TLeaf";
  AddRecordField(leaf.get(), "", "Value", "", 0, Variant(), MakeSimpleDataType(pv::varInteger));
  AddRecordField(leaf.get(), "", "Any", "", 0, Variant(), nullptr);
  const ScriptDataTypeRef leaf_type = std::make_shared<TScriptRecordDataType>(leaf);
  TArrayBounds low{}, high{};
  low[0] = 1;
  high[0] = 3;
  const ScriptDataTypeRef leaves_type = std::make_shared<TScriptArrayDataType>(low, high, leaf_type, 0, 1);
  auto node = std::make_shared<TScriptRecord>();
  node->Identifier = "TNode";
  AddRecordField(node.get(), "", "Value", "", 0, Variant(), MakeSimpleDataType(pv::varInteger));
  AddRecordField(node.get(), "", "Child", "", 0, Variant(), leaf_type);
  AddRecordField(node.get(), "", "Any", "", 0, Variant(), nullptr);
  const ScriptDataTypeRef node_type = std::make_shared<TScriptRecordDataType>(node);
  low[1] = 0;
  high[1] = 1;
  const ScriptDataTypeRef grid_type = std::make_shared<TScriptArrayDataType>(low, high, nullptr, 0, 2);

  const long leaf_holders = leaf.use_count();
  const long node_holders = node.use_count();

  std::mt19937 random(20240611);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::array<Variant, 24> slots;
  auto field = [](const TScriptRecHolder& h, int i) { return h.RecordType()->Fields[i]; };
  int errors = 0;

  for (int step = 0; step < 200000; ++step) {
    Variant& a = slots[pick(slots.size())];
    Variant& b = slots[pick(slots.size())];
    try {
      switch (pick(12)) {
        case 0:
          node_type->InitValue(a);
          break;
        case 1:
          leaves_type->InitValue(a);
          break;
        case 2:
          grid_type->InitValue(a);
          break;
        case 3:
          CopyValue(a, b);  // share
          break;
        case 4:
          ClearValue(a);
          break;
        case 5:
          AssignValue(a, b);  // copy fields; arrays refuse
          break;
        case 6:
          if (TScriptRecHolder* h = RecordHolderOfValue(a)) {
            const int i = pick(h->RecordType()->FieldCount);
            WriteRecordField(field(*h, i), h->Data(), b);
          }
          break;
        case 7:
          if (TScriptRecHolder* h = RecordHolderOfValue(a)) {
            Variant v;
            ReadRecordField(field(*h, pick(h->RecordType()->FieldCount)), h->Data(), v);
            b = v;
          }
          break;
        case 8:
          if (TScriptArrayRec* arr = ArrayOfValue(a)) {
            const std::int32_t index[] = {1 + pick(3), pick(2)};
            SetArrayElement(index, b, *arr);
          }
          break;
        case 9:
          if (TScriptArrayRec* arr = ArrayOfValue(a)) {
            const std::int32_t index[] = {1 + pick(3), pick(2)};
            Variant v;
            GetArrayElement(index, *arr, v);
            b = std::move(v);
          }
          break;
        case 10:
          a = Variant::FromInteger(step);
          break;
        case 11:
          // A value that refers into a record that another slot then lets go of.
          if (TScriptRecHolder* h = RecordHolderOfValue(a)) {
            Variant child;
            ReadRecordField(field(*h, 1), h->Data(), child);
            ClearValue(a);
            b = child;
          }
          break;
      }
    } catch (const EScriptError&) {
      ++errors;  // arrays refuse assignment, different layouts refuse each other
    }
  }
  EXPECT_GT(errors, 0);
  for (Variant& v : slots) ClearValue(v);
  EXPECT_EQ(leaf.use_count(), leaf_holders);
  EXPECT_EQ(node.use_count(), node_holders);
}

}  // namespace
}  // namespace interpreter
