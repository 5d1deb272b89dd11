/*
 * Checks where resource paths lead on a real disk. The device res stands over the folder device,
 * while a plain folder named res may lie beside it, so the text or the place of a file tells which
 * way was taken. Reads and writes are tried with several types, and documents are loaded through
 * the device and saved to the plain path.
 */
#include <gtest/gtest.h>

#include "hvio/opener.h"
#include "hvio2/documents.h"
#include "hvio2/file_stream.h"
#include "hvio3/file_system.h"
#include "hvio3/native_file_device.h"
#include "testkit/files.h"
#include "testkit/xml.h"

namespace halvo::hvio {
namespace {

/// Works in an empty directory, with the device "res" over its folder "device".
class Resources : public testing::Test {
 protected:
  Resources() {
    std::filesystem::current_path(dir.Path());
    hvio3::SetFileDevice("res",
                         std::make_shared<hvio3::NativeFileDevice>(io::GetOpener(io::OpenerType_Sys), dir / "device"));
  }

  ~Resources() override {
    // The body runs before the members are destroyed, so the directory is no longer current when
    // dir ends.
    hvio3::ResetFileSystem();
    std::filesystem::current_path(previous_directory);
  }

  // Set before the constructor's body changes the current directory.
  const std::filesystem::path previous_directory = std::filesystem::current_path();
  const testkit::TempDir dir;
  // Behaves as neither kResource nor kDirect: it reads through the device but writes to the path
  // itself.
  static constexpr auto kOtherType = static_cast<FileSystemType>(0);
};

TEST_F(Resources, AreReadThroughTheDevice) {
  dir.Write("device/a/b.txt", "device");
  dir.Write("a/b.txt", "direct");
  dir.Write("res/only.txt", "folder");

  std::string text;
  EXPECT_TRUE(FileStream::ReadAllText("a/x/../b.txt", text) && text == "device");
  EXPECT_TRUE(FileStream::ReadAllText("/a/b.txt", text, kOtherType) && text == "device");
  EXPECT_TRUE(FileStream::ReadAllText("a/b.txt", text, FileSystemType::kDirect) && text == "direct");
  EXPECT_FALSE(FileStream::Exists("only.txt"));
  // From the folder device this path would reach an existing file, so the dots must not climb out
  // of the device.
  EXPECT_FALSE(FileStream().OpenRead("../res/only.txt"));
}

TEST_F(Resources, AreWrittenToThePlainFolder) {
  FileStream::WriteAllText("default.txt", "1");
  FileStream::WriteAllBinary("other.txt", "2", 1, kOtherType);
  FileStream::WriteAllText("direct.txt", "3", 1, FileSystemType::kDirect);
  // Without a type OpenNew leaves the path alone, whereas WriteAllText above puts it under res.
  FileStream().OpenNew("opened.txt");
  FileStream().OpenNew("typed.txt", FileSystemType::kResource);

  for (const char* path : {"res/default.txt", "other.txt", "direct.txt", "opened.txt", "res/typed.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / path)) << path;
  }
}

TEST_F(Resources, LoadAsDocumentsThatSaveToThePathItself) {
  dir.Write("device/a.json", R"({ "k": "é" })");
  dir.Write("device/a.xml", testkit::BuildBinaryXml());
  EXPECT_TRUE(JsonDataLoader().LoadFromFile("a.json"));

  JsonData json;
  std::string text;
  EXPECT_TRUE(json.Load("a.json") == 0 && json.Save("a.json", {.indent = 0}) == 0);
  json.GetCompactJsonString(text);
  EXPECT_EQ(text, R"({"k":"é"})");
  EXPECT_EQ(dir.Read("a.json"), text);
  // Length 0 takes the text up to its terminator; the failed parse also drops the document loaded
  // before.
  EXPECT_TRUE(json.Load("[1,", 0) == ujson::invalid_syntax && json.Empty());
  // The length of 3 leaves out the comma, which would not parse.
  EXPECT_TRUE(json.Load("[1],", 3) == 0 && !json.Empty());
  EXPECT_TRUE(json.Load("missing.json") == -1 && json.Empty());

  XmlData xml;
  EXPECT_TRUE(xml.Load("a.xml") == 0 && xml.Save("a.xml") == 0);
  EXPECT_EQ(testkit::XmlTree(dir.Read("a.xml")), testkit::XmlTree(testkit::kSampleXml));
  EXPECT_TRUE(xml.Load("missing.xml") == 1 && xml.IsEmpty());
  EXPECT_TRUE(xml.Load("<a/><", 4) == 0 && xml.GetDocument()->FirstChildElement("a"));
}

}  // namespace
}  // namespace halvo::hvio
