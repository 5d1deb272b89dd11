/*
 * Holds the two kinds of open file, a memory buffer and a window on an input, to the same rules
 * for position, size and end. The fixture gives both the bytes 0123456789, and the seek and read
 * tests run one loop over the two. The other tests cover what belongs to one kind: sharing a
 * buffer, and a window without a size of its own.
 */
#include "hvfilesystem/file.h"

#include <limits>

#include "fixtures.h"

namespace halvo::filesystem {
namespace {

class FileTest : public testing::Test {
 protected:
  FileTest() {
    std::copy_n("0123456789", 10, memory->Buffer());
    // The word before takes six bytes, so the window covers the ten digits and stops ahead of
    // after.
    stream->SetRealFile(input, 6, 10);
  }

  // Members are initialised in this order: input needs dir for its archive, and both copies the
  // two pointers above it.
  testkit::TempDir dir;
  std::shared_ptr<io::Input> input{
      io::GetOpener(io::OpenerType_Sys)->OpenInput(dir.Write("archive", "before0123456789after"))};
  std::shared_ptr<HVMemoryFile> memory = std::make_shared<HVMemoryFile>(10);
  std::shared_ptr<HVStreamFile> stream = std::make_shared<HVStreamFile>();
  std::shared_ptr<HVFile> both[2] = {memory, stream};
};

TEST_F(FileTest, ASeekStaysInsideTheFileOrFails) {
  constexpr int kFails = -1, kLeast = std::numeric_limits<std::int32_t>::min();
  // Each row holds offset, origin and expected position, starting from 4. So 6 from the current
  // position gives 10, the end, which is allowed, while 7 gives 11 and fails. The origin 3 is none
  // of the SEEK values.
  constexpr int kFromFour[][3] = {
      {-4, SEEK_CUR, 0},      {-5, SEEK_CUR, kFails},  {6, SEEK_CUR, 10},          {7, SEEK_CUR, kFails},
      {-10, SEEK_END, 0},     {-11, SEEK_END, kFails}, {1, SEEK_END, kFails},      {10, SEEK_SET, 10},
      {11, SEEK_SET, kFails}, {-1, SEEK_SET, kFails},  {kLeast, SEEK_CUR, kFails}, {0, 3, kFails},
  };
  for (const auto& file : both) {
    for (const auto& [offset, origin, target] : kFromFour) {
      SCOPED_TRACE(testing::Message() << "stream " << file->IsStream() << ": " << offset << " from " << origin);
      file->Seek(4, SEEK_SET);
      EXPECT_EQ(file->Seek(offset, origin), target == kFails ? -1 : 0);
      // A failed seek must leave the position at 4.
      EXPECT_EQ(file->Tell(), target == kFails ? 4 : target);
      EXPECT_EQ(file->Eof(), target == 10);
    }
  }
}

TEST_F(FileTest, AReadEndsWithTheFileHoweverMuchIsAsked) {
  for (const auto& file : both) {
    char buffer[32];
    file->Seek(4, SEEK_SET);
    // Adding this count to position 4 would overflow, so the read has to be limited by the six
    // bytes that are left.
    EXPECT_EQ(std::string(buffer, file->Read(buffer, ~std::uint64_t{0})), "456789");
    EXPECT_EQ(file->Read(buffer, 1), 0);
    // Back at the start there would be bytes to read, so the empty read below is due to Close
    // alone.
    file->Seek(0, SEEK_SET);
    file->Close();
    EXPECT_TRUE(file->Closed());
    EXPECT_EQ(file->Read(buffer, 1), 0);
    EXPECT_EQ(file->Size(), 10);
  }
}

TEST_F(FileTest, SharedMemoryFilesKeepTheirOwnPositionAndPath) {
  memory->SetPath("old");
  memory->Seek(8, SEEK_SET);
  const auto shared = memory->NewSharedMemoryFile();
  EXPECT_EQ(shared->Buffer(), memory->Buffer());
  // The comparison also needs a zero byte after the tenth character of the buffer.
  EXPECT_STREQ(shared->Buffer(), "0123456789");
  shared->SetPath("new");
  EXPECT_EQ(memory->Path(), "old");
  EXPECT_EQ(Contents(memory), "89");
  // Closing one file must not take the buffer from the other, which still starts at its own
  // position 0.
  memory->Close();
  EXPECT_EQ(Contents(shared), "0123456789");
}

TEST_F(FileTest, AWindowOfSizeZeroHasTheInputsSize) {
  // Size 0 stands for the input's full 21 bytes, not for the 5 that remain after offset 16.
  // Reading still stops where the input ends.
  stream->SetRealFile(input, 16, 0);
  EXPECT_EQ(stream->Size(), 21);
  EXPECT_EQ(Contents(stream), "after");
  int descriptor = -1;
  std::uint64_t offset = 0;
  EXPECT_TRUE(stream->GetFileDescriptor(&descriptor, &offset));
  EXPECT_EQ(offset, 16);
}

}  // namespace
}  // namespace halvo::filesystem
