/*
 * Tests the file-backed registry. RegistryStore parses and serializes registry export text with
 * string, dword and hex values. RegistryKey opens, creates, queries and sets keys through a store
 * file named by an environment variable. Key and value names match without regard to case, and
 * either slash works as a separator.
 */
#include "platform/os/registry.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using platform::RegistryKey;
using platform::RegistryResult;
using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryValue;
using test_support::ScopedEnv;
using test_support::TempDir;

TEST(RegistryStore, ParsesEveryValueForm) {
  const char* text =
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostravane\\VRII32]\r\n"
      "\"Directory\"=\"C:\\\\Games\\\\VR \\\"II\\\"\"\r\n"
      "@=\"default\"\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  ff\r\n"
      "\"Multi\"=hex(7):61,00,00\n";
  std::string error;
  auto store = RegistryStore::parse(text, &error);
  ASSERT_TRUE(store) << error;
  // Lookups ignore case; values are held under lower-case names, and the .second of each entry is
  // the value.
  const auto* key = store->findKey("hkey_local_machine\\software\\ostravane\\vrii32");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->values.at("directory").second, RegistryValue::string("C:\\Games\\VR \"II\""));
  EXPECT_EQ(key->values.at("").second, RegistryValue::string("default"));
  EXPECT_EQ(key->values.at("count").second, RegistryValue::dword(42));
  // A trailing backslash continues a hex list on the next line, so 01,02 and ff form a single
  // value.
  EXPECT_EQ(key->values.at("blob").second.data, (std::vector<uint8_t>{1, 2, 0xff}));
  EXPECT_EQ(key->values.at("multi").second.type, platform::kRegMultiSz);
  EXPECT_TRUE(store->keyExists("HKEY_LOCAL_MACHINE\\Software"));
  // A prefix that stops inside a component does not count as a key.
  EXPECT_FALSE(store->keyExists("HKEY_LOCAL_MACHINE\\Soft"));

  // What it writes reads back the same.
  auto again = RegistryStore::parse(store->serialize());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->serialize(), store->serialize());
}

TEST(RegistryStore, RefusesMalformedText) {
  const char* bad[] = {
      "not a registry",
      "REGEDIT4\n\"a\"=\"outside a key\"",
      "REGEDIT4\n[HKEY_NOWHERE\\x]",
      "REGEDIT4\n[HKEY_USERS\\x]\n\"a\"=dword:123456789",
      "REGEDIT4\n[HKEY_USERS\\x]\n\"a\"=hex:1",
      "REGEDIT4\n[HKEY_USERS\\x]\n\"a\"=\"unterminated",
      "REGEDIT4\n[HKEY_USERS\\x]\n\"a\"",
      "REGEDIT4\n[HKEY_USERS\\x",
  };
  // Each text breaks one rule: no header, a value before any key, an unknown root, a dword of nine
  // hex digits, an odd hex digit, an unterminated string, a name without a value, or an unclosed
  // key name.
  for (const char* text : bad) EXPECT_FALSE(RegistryStore::parse(text)) << text;
}

TEST(RegistryKey, OpenQuerySetThroughTheStoreFile) {
  TempDir dir;
  // Neither the store file nor its folder exists yet.
  ScopedEnv env("VORANTIS_REGISTRY", (dir / "sub" / "reg.reg").string());
  // A missing file is an empty registry.
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::LocalMachine, "SOFTWARE\\Ostravane\\VRII32"));

  auto created = RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\Ostravane\\VRII32");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->set("Directory", RegistryValue::string("/games/vr")), RegistryResult::Success);
  EXPECT_EQ(created->set("Flags", RegistryValue::dword(7)), RegistryResult::Success);

  // Opening succeeds with forward slashes, mixed case and a trailing separator.
  auto key = RegistryKey::open(RegistryRoot::LocalMachine, "software/OSTRAVANE/vrii32\\");
  ASSERT_TRUE(key);
  RegistryValue v;
  EXPECT_EQ(key->query("DIRECTORY", &v), RegistryResult::Success);
  EXPECT_EQ(v, RegistryValue::string("/games/vr"));
  // Ten bytes: the nine characters of /games/vr plus a terminating null, so a nine-byte limit
  // yields MoreData.
  EXPECT_EQ(key->maxValueDataSize(), 10u);
  EXPECT_EQ(key->query("Directory", &v, 9), RegistryResult::MoreData);
  EXPECT_EQ(key->query("Nothing", &v), RegistryResult::NotFound);
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::CurrentUser, "SOFTWARE\\Ostravane\\VRII32"));
}

TEST(RegistryKey, LeavesAMalformedStoreAlone) {
  TempDir dir;
  const auto file = dir.write("reg.reg", "garbage\n");
  ScopedEnv env("VORANTIS_REGISTRY", file.string());
  // A store that does not parse makes create fail, and the file is left unchanged.
  EXPECT_FALSE(RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\X"));
  EXPECT_EQ(test_support::readText(file), "garbage\n");
}

}  // namespace
