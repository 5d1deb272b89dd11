/*
 * Checks the memory stream and the conversion from parsed data to math types. Stream tests run on
 * ten constant digits, so that a byte tells its own position. Most conversions go through
 * Converted, which parses a text and converts its root over a record of nines, so that fields set
 * to 0 can be told from fields left alone.
 */
#include <gmock/gmock.h>

#include <array>
#include <bit>

#include "hvio2/data_stream.h"
#include "hvio2/documents.h"
#include "hvio2/math_convert.h"
#include "hvio3/binary_stream.h"

namespace halvo::hvio {
namespace {

using namespace math3d;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

constexpr unsigned char kDigits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(DataStream, ReadsAllOrNothingAndStaysInside) {
  DataStream stream(kDigits, sizeof kDigits);
  char four[5] = {};
  // Two reads of 4 succeed and the other two return 0, in whatever order the operands are
  // evaluated: 8 in all. The failed reads leave 4567 in the buffer.
  EXPECT_EQ(stream.Read(four, 4) + stream.Read(four, 4) + stream.Read(four, 4) + stream.Read(four, UINT64_MAX), 8u);
  EXPECT_STREQ(four, "4567");
  EXPECT_EQ(stream.Position(), 8u);

  EXPECT_EQ(stream.Seek(-3, DataStream::kFromEnd), 7u);
  // An origin outside the enum leaves the position at 7.
  EXPECT_EQ(stream.Seek(1, static_cast<DataStream::SeekOrigin>(3)), 7u);
  EXPECT_EQ(stream.SeekCur(INT64_MAX), 10u);
  EXPECT_EQ(stream.SeekCur(INT64_MIN), 0u);
}

TEST(DataStream, IsNotWrittenThrough) {
  DataStream stream(kDigits, sizeof kDigits);
  hvio3::BinaryStreamWriter(stream).WriteVarint32(300);
  // Getting '0' back takes both unchanged bytes and an unmoved position.
  EXPECT_EQ(hvio3::BinaryStreamReader(stream).ReadChar(), '0');
}

/// The floats of a record that starts as all nines and is then converted from the JSON text.
template <class Record>
auto Converted(const char* json, bool expected_result = true) {
  std::array<float, sizeof(Record) / sizeof(float)> floats;
  floats.fill(9);
  auto record = std::bit_cast<Record>(floats);
  JsonDataLoader loader;
  EXPECT_TRUE(loader.LoadFromString(json, 0));
  EXPECT_EQ(hvio3::DataConvert<Record>::Convert(record, loader.GetRoot()), expected_result) << json;
  return std::bit_cast<decltype(floats)>(record);
}

TEST(MathConvert, ReadsFieldsByKey) {
  const char* const dict = R"({"w":4,"z":"text","y":2,"x":1,"bottom":8,"right":7,"top":6,"left":5})";
  EXPECT_THAT(Converted<_Point2<float>>(dict), ElementsAre(1, 2));
  EXPECT_THAT(Converted<_Vector3<float>>(dict), ElementsAre(1, 2, 0));
  EXPECT_THAT(Converted<ColorF>(dict), ElementsAre(1, 2, 0, 4));
  EXPECT_THAT(Converted<RectOffset>(dict), ElementsAre(5, 6, 7, 8));
  EXPECT_THAT(Converted<Vector4<float>>("{}"), ElementsAre(0, 0, 0, 0));
  // A list is no dictionary, so the conversion fails and the nines stay.
  EXPECT_THAT(Converted<Vector4<float>>("[1,2,3,4]", false), ElementsAre(9, 9, 9, 9));

  JsonDataLoader loader;
  // 4278387201 is 0xFF030201, whose lowest byte comes first in memory on a little-endian machine.
  loader.LoadFromString("4278387201", 0);
  Color32 color = {};
  EXPECT_TRUE(hvio3::DataConvert<Color32>::Convert(color, loader.GetRoot()));
  // The failed call must leave color as it was, since the bytes are compared after it.
  EXPECT_FALSE(hvio3::DataConvert<Color32>::Convert(color, {}));
  EXPECT_THAT(color.bytes, ElementsAre(1, 2, 3, 255));
}

// The expected values are the products yaw * pitch * roll of the three single rotations.
TEST(MathConvert, TurnsAnglesIntoAQuaternion) {
  EXPECT_THAT(Converted<_Rotation<float>>(R"({"x":90})"), Pointwise(FloatNear(1e-6), {0.7071068, 0.0, 0.0, 0.7071068}));
  EXPECT_THAT(Converted<_Rotation<float>>(R"({"x":30,"y":50,"z":-70})"),
              Pointwise(FloatNear(1e-6), {-0.0419959, 0.4689362, -0.5917240, 0.6543683}));
}

}  // namespace
}  // namespace halvo::hvio
