/*
 * Checks ToEnumString in three ways: exact strings for chosen values, null for values without a
 * name, and the shape of the strings over a whole range. Names of one value are joined with bars,
 * and their order counts.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "hvgl/enum_names.h"

namespace halvo::gl {
namespace {

TEST(EnumNames, GivesTheNamesThatLogLinesUse) {
  const struct {
    unsigned value;
    const char* names;
  } cases[] = {
      {0x0, "GL_ZERO|GL_FALSE|GL_NONE|GL_NO_ERROR"},
      {0x1, "GL_CURRENT_BIT|GL_TRUE|GL_ONE|GL_CLIENT_PIXEL_STORE_BIT"},
      {0xDE1, "GL_TEXTURE_2D"},
      {0x1908, "GL_RGBA"},
      {0x8069, "GL_TEXTURE_BINDING_2D|GL_TEXTURE_2D_BINDING_EXT"},
      {0x84C0, "GL_TEXTURE0"},
      {0x8892, "GL_ARRAY_BUFFER"},
      {0x8CA6,
       "GL_DRAW_FRAMEBUFFER_BINDING_ANGLE|GL_DRAW_FRAMEBUFFER_BINDING|GL_FRAMEBUFFER_BINDING|"
       "GL_DRAW_FRAMEBUFFER_BINDING_EXT"},
      {0x8D40, "GL_FRAMEBUFFER"},
      {0x824C, "GL_DEBUG_TYPE_ERROR"},
      {0x9146, "GL_DEBUG_SEVERITY_HIGH_AMD|GL_DEBUG_SEVERITY_HIGH_ARB|GL_DEBUG_SEVERITY_HIGH"},
      {0x9319, "GL_LOG_ERROR_REGAL"},
      {0x20000000, "GL_MULTISAMPLE_BIT|GL_MULTISAMPLE_BIT_3DFX|GL_MULTISAMPLE_BIT_ARB|GL_MULTISAMPLE_BIT_EXT"},
      {0x1A22D, "GL_MAX_VERTEX_HINT_PGI"},
      {0xFFFFF, "GL_ALL_ATTRIB_BITS"},
      {0xFFFFFFFF, "GL_CLIENT_ALL_ATTRIB_BITS|GL_QUERY_ALL_EVENT_BITS_AMD|GL_ALL_SHADER_BITS|GL_ALL_BARRIER_BITS"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ToEnumString(c.value), c.names) << std::hex << c.value;
}

TEST(EnumNames, ValuesWithoutAnEnumerantGiveNull) {
  // Two of these are direct neighbours of named values: 0x1A22E follows 0x1A22D, and 0xFFFFFFFE
  // comes just before 0xFFFFFFFF. A lookup that takes the nearest entry would fail here.
  for (const unsigned value : {0x1A22Eu, 0x12345678u, 0xFFFFFFFEu}) EXPECT_EQ(ToEnumString(value), nullptr);
}

TEST(EnumNames, NeverJoinsMoreThanFourNames) {
  // The range ends at 0x1FFFF; larger values are checked only by the tests above.
  for (unsigned value = 0; value < 0x20000; ++value) {
    if (const char* names = ToEnumString(value)) {
      // Four names have three bars between them, as for 0x0.
      EXPECT_LE(std::count(names, names + std::strlen(names), '|'), 3) << names;
      EXPECT_EQ(std::string_view(names).substr(0, 3), "GL_");
    }
  }
}

}  // namespace
}  // namespace halvo::gl
