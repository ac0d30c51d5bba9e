// The store's contract, the same for the in-memory and the SQLite store, and what the SQLite file
// keeps across a reopen.
#include "engine/store/store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "support/alloc_counter.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

using testsupport::TempDir;

// Declared without a body, so a store kind that has no specialization below fails to compile.
template <class S>
struct Made;
template <>
struct Made<MemoryStore> {
  std::unique_ptr<Store> Open() { return std::make_unique<MemoryStore>(); }
};
// The folder lives here, in the fixture, because the store is a local of the test body: the store
// closes its file before TempDir goes away.
template <>
struct Made<SqliteStore> {
  TempDir dir;
  std::unique_ptr<Store> Open() { return std::make_unique<SqliteStore>(dir / kStoreFileName); }
};

template <class S>
class StoreContract : public testing::Test {
 protected:
  Made<S> made;
};

using StoreKinds = testing::Types<MemoryStore, SqliteStore>;
TYPED_TEST_SUITE(StoreContract, StoreKinds);

TYPED_TEST(StoreContract, AbsentKeysAndOtherKindsReadAsTheDefault) {
  auto store = this->made.Open();
  EXPECT_EQ(store->GetInt("ProgressLevel", 1), 1);
  EXPECT_EQ(store->GetString("ShopCharacterData", "none"), "none");
  EXPECT_FALSE(store->HasKey("ProgressLevel"));

  EXPECT_TRUE(store->SetInt("CoinAmount", 250));
  EXPECT_TRUE(store->SetString("ShopCharacterData", "0|3|"));
  EXPECT_EQ(store->GetInt("CoinAmount", 0), 250);
  EXPECT_EQ(store->GetString("ShopCharacterData"), "0|3|");
  // Read as the other kind, a value is not there.
  EXPECT_EQ(store->GetString("CoinAmount", "x"), "x");
  // Here the stored string is asked for as a number, and the caller's default of -1 comes back
  // rather than a number parsed from "0|3|".
  EXPECT_EQ(store->GetInt("ShopCharacterData", -1), -1);

  // Setting the other kind replaces the value; deleting removes it.
  EXPECT_TRUE(store->SetString("CoinAmount", "lots"));
  EXPECT_EQ(store->GetInt("CoinAmount", 7), 7);
  EXPECT_TRUE(store->DeleteKey("CoinAmount"));
  EXPECT_FALSE(store->HasKey("CoinAmount"));
  // Deleting an absent key still returns true: the result tells whether the store is in the wanted
  // state, not whether something was removed.
  EXPECT_TRUE(store->DeleteKey("never there"));
  // CoinAmount is gone, and neither the reads with defaults nor the delete of an unknown key has
  // left an entry behind.
  ASSERT_EQ(store->All().size(), 1u);
  EXPECT_EQ(store->All().begin()->first, "ShopCharacterData");
}

TYPED_TEST(StoreContract, ListenersHearEveryWriteInOrder) {
  auto store = this->made.Open();
  std::vector<std::string> heard;
  // The listener fills `heard`, a local captured by reference, so the id is needed to detach it
  // while that vector is still alive.
  const int id = store->AddWriteListener([&](std::string_view key, const StoreValue& v) {
    switch (v.type) {
      case StoreValue::Type::Int:
        heard.push_back(std::string(key) + "=" + std::to_string(v.intValue));
        break;
      case StoreValue::Type::String:
        heard.push_back(std::string(key) + "='" + v.stringValue + "'");
        break;
      case StoreValue::Type::None:
        heard.push_back(std::string(key) + " deleted");
        break;
    }
  });
  store->SetInt("HealthLevel", 2);
  store->SetInt("HealthLevel", 2);  // the same value again is still a write
  store->SetString("ShopCharacterData", "0|");
  store->DeleteKey("HealthLevel");
  store->DeleteKey("HealthLevel");  // absent: nothing written, nothing heard
  store->RemoveWriteListener(id);
  store->SetInt("PowerLevel", 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"HealthLevel=2", "HealthLevel=2", "ShopCharacterData='0|'",
                                             "HealthLevel deleted"}));
}

TYPED_TEST(StoreContract, ReadsDoNotAllocate) {
  auto store = this->made.Open();
  store->SetInt("CoinAmount", 5);
  store->SetString("ShopCharacterData", std::string(200, '7'));  // longer than any small-string buffer
  // The absent key is long for a similar reason: a lookup that built a std::string from the
  // string_view would have to allocate for it.
  const std::string_view keys[] = {"CoinAmount", "ShopCharacterData", "a key that is not there at all, long"};
  long sum = 0;
  // Taken after the writes and the key array are done, so the difference covers nothing but the
  // reads in the loop.
  const std::size_t before = testsupport::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    for (std::string_view k : keys) {
      sum += store->GetInt(k, 1) + long(store->GetString(k, "d").size()) + store->HasKey(k);
    }
  }
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  // The sum proves the reads returned real values. Per pass the number key gives 5, the
  // one-character default "d" and 1 for HasKey; the string key gives 1 + 200 + 1; the absent key 1
  // + 1 + 0. That is 211, or 21100 over 100 passes.
  EXPECT_EQ(sum, 100 * ((5 + 1 + 1) + (1 + 200 + 1) + (1 + 1 + 0)));
}

// Keys come from outside; whatever they hold is a key, never SQL.
const std::vector<std::string>& AwkwardKeys() {
  // The last key is given its length, 6, because a std::string made from the bare literal would
  // end at the NUL.
  static const std::vector<std::string> keys = {
      "plain", "it's", "say \"hi\"", "a;b", "x'); DROP TABLE prefs; --", "%_*?", "", "名前", std::string("nul\0in", 6),
  };
  return keys;
}

TEST(SqliteStore, ValuesAndAwkwardKeysSurviveAReopen) {
  TempDir dir;
  const std::string path = dir / kStoreFileName;
  Store::Entries written;
  {
    SqliteStore store(path);
    ASSERT_EQ(store.Health(), StoreHealth::Ok);
    int n = 0;
    for (const std::string& key : AwkwardKeys()) {
      // Keys alternate between the two kinds: even positions hold numbers, starting at -2 so that
      // a negative one is included, and odd positions hold strings with a quote, a comment marker
      // and a NUL inside.
      if (n % 2 == 0) {
        EXPECT_TRUE(store.SetInt(key, n * 1000 - 2));
      } else {
        EXPECT_TRUE(store.SetString(key, key + "'; --" + std::string(1, '\0') + "tail"));
      }
      ++n;
    }
    EXPECT_TRUE(store.SetInt("min", INT32_MIN));
    EXPECT_TRUE(store.SetInt("max", INT32_MAX));
    EXPECT_TRUE(store.SetString("empty", ""));
    EXPECT_TRUE(store.SetInt("deleted", 1));
    EXPECT_TRUE(store.DeleteKey("deleted"));
    // Taken while the store is open, after the delete, as the reference for the reopened one. The
    // block then closes the store, so what is compared below has to come from the file.
    written = store.All();
  }
  SqliteStore reopened(path);
  EXPECT_EQ(reopened.Health(), StoreHealth::Ok);
  EXPECT_TRUE(reopened.CheckIntegrity());
  EXPECT_EQ(reopened.All(), written);
  // The three extra entries are "min", "max" and "empty"; "deleted" must not count.
  EXPECT_EQ(reopened.All().size(), AwkwardKeys().size() + 3);
  EXPECT_EQ(reopened.GetInt("min"), INT32_MIN);
  // "a;b" is at position 3, an odd one, so it holds a string. The length 13 is 3 for the key, 5
  // for the quote, semicolon, space and dashes, 1 for the NUL and 4 for "tail".
  EXPECT_EQ(reopened.GetString("a;b"), std::string("a;b'; --\0tail", 13));
  EXPECT_FALSE(reopened.HasKey("deleted"));
}

TEST(SqliteStore, ASetIsCommittedBeforeItReturnsWhetherOrNotItWaitsForTheDisk) {
  for (const StoreSync sync : {StoreSync::Durable, StoreSync::None}) {
    SCOPED_TRACE(sync == StoreSync::Durable ? "durable" : "throwaway");
    TempDir dir;
    const std::string path = dir / kStoreFileName;
    {
      SqliteStore writer(path, sync);
      ASSERT_EQ(writer.Health(), StoreHealth::Ok);
      EXPECT_TRUE(writer.SetInt("CoinAmount", 40));
      EXPECT_TRUE(writer.SetString("Name", "it's"));
      // A second connection sees only what was committed.
      SqliteStore reader(path);
      EXPECT_EQ(reader.GetInt("CoinAmount"), 40);
      EXPECT_EQ(reader.GetString("Name"), "it's");
    }
    SqliteStore reopened(path);
    EXPECT_TRUE(reopened.CheckIntegrity());
    EXPECT_EQ(reopened.GetInt("CoinAmount"), 40);
  }
}

}  // namespace
}  // namespace engine
