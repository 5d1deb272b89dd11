// Whatever the format tables recommend for the current interface, the driver takes without an error: every upload
// key with its internal and its sized format, and every renderable format as a renderbuffer.
#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "contexts.h"
#include "hvgl/entry_points.h"
#include "hvgl/formats.h"
#include "hvgl/interface.h"
#include "testkit/process_state.h"

namespace halvo::gl {
namespace {

constexpr GLenum GL_TEXTURE_2D = 0x0DE1, GL_RENDERBUFFER = 0x8D41;
constexpr GLsizei kSide = 4;

// Every format and type that an upload key may hold.
constexpr GLenum kFormats[] = {
    0x1907 /* RGB */,
    0x1908 /* RGBA */,
    0x80E0 /* BGR */,
    0x80E1 /* BGRA */,
    0x1903 /* RED */,
    0x8227 /* RG */,
    0x8D94 /* RED_INTEGER */,
    0x8228 /* RG_INTEGER */,
    0x8D98 /* RGB_INTEGER */,
    0x8D99 /* RGBA_INTEGER */,
    0x1902 /* DEPTH_COMPONENT */,
    0x84F9 /* DEPTH_STENCIL */,
    0x1901 /* STENCIL_INDEX */,
    0x1906 /* ALPHA */,
    0x1909 /* LUMINANCE */,
    0x190A /* LUMINANCE_ALPHA */,
};
constexpr GLenum kTypes[] = {
    0x1401 /* UNSIGNED_BYTE */,
    0x1400 /* BYTE */,
    0x1403 /* UNSIGNED_SHORT */,
    0x1402 /* SHORT */,
    0x1405 /* UNSIGNED_INT */,
    0x1404 /* INT */,
    0x140B /* HALF_FLOAT */,
    0x8D61 /* HALF_FLOAT_OES */,
    0x1406 /* FLOAT */,
    0x8363 /* UNSIGNED_SHORT_5_6_5 */,
    0x8033 /* UNSIGNED_SHORT_4_4_4_4 */,
    0x8034 /* UNSIGNED_SHORT_5_5_5_1 */,
    0x8368 /* UNSIGNED_INT_2_10_10_10_REV */,
    0x8C3B /* UNSIGNED_INT_10F_11F_11F_REV */,
    0x8C3E /* UNSIGNED_INT_5_9_9_9_REV */,
    0x84FA /* UNSIGNED_INT_24_8 */,
    0x8DAD /* FLOAT_32_UNSIGNED_INT_24_8_REV */,
};

struct Api {
  const char* name;
  GLInterface interface;
  bool core;
  int es_major;
  const char* desktop_version;  ///< What the driver is told to offer; null for its newest.
};

std::ostream& operator<<(std::ostream& out, const Api& api) { return out << api.name; }

std::string Hex(GLenum value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

/// The error of one call, with the errors before it cleared.
template <class Call>
GLenum ErrorOf(Call call) {
  while (GetError() != 0) {
  }
  call();
  return GetError();
}

GLenum UploadError(GLenum internal_format, GLenum format, GLenum type) {
  GLuint texture = 0;
  GenTextures(1, &texture);
  BindTexture(GL_TEXTURE_2D, texture);
  const GLenum error = ErrorOf([&] {
    TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), kSide, kSide, 0, format, type, nullptr);
  });
  DeleteTextures(1, &texture);
  return error;
}

GLenum StorageError(GLenum sized_format) {
  GLuint texture = 0;
  GenTextures(1, &texture);
  BindTexture(GL_TEXTURE_2D, texture);
  const GLenum error = ErrorOf([&] { TexStorage2D(GL_TEXTURE_2D, 1, sized_format, kSide, kSide); });
  DeleteTextures(1, &texture);
  return error;
}

GLenum RenderbufferError(GLenum internal_format) {
  GLuint renderbuffer = 0;
  GenRenderbuffers(1, &renderbuffer);
  BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  const GLenum error = ErrorOf([&] { RenderbufferStorage(GL_RENDERBUFFER, internal_format, kSide, kSide); });
  DeleteRenderbuffers(1, &renderbuffer);
  return error;
}

/// Every internal format that a table may name: those of the fixed table, and the unsized ones it maps to.
std::vector<GLenum> CandidateInternalFormats() {
  std::vector<GLenum> candidates(std::begin(kFormats), std::end(kFormats));
  for (GLenum format = 0x8000; format < 0x9300; ++format) {
    unsigned base = 0, type = 0;
    if (FromInternalFormat(format, base, type)) candidates.push_back(format);
  }
  candidates.push_back(0x8C40);  // SRGB
  candidates.push_back(0x81A7);  // DEPTH_COMPONENT32
  candidates.push_back(0x822A);  // R16
  candidates.push_back(0x822C);  // RG16
  return candidates;
}

class FormatRows : public ::testing::TestWithParam<Api> {};

/// Every row that the tables recommend for the driver's interface and version.
void ExpectTheDriverTakesEveryRow(const Api& api) {
  if (api.desktop_version) setenv("MESA_GL_VERSION_OVERRIDE", api.desktop_version, 1);
  const auto context =
      api.interface == GLInterface::GL ? testing::MakeDesktopContext(api.core) : testing::MakeESContext(api.es_major);
  unsetenv("MESA_GL_VERSION_OVERRIDE");
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ClearInterfaceState();  // A load keeps what an earlier interface filled in the table.
  if (api.core) CurrentProfile = GLProfile::Core;
  ASSERT_TRUE(InitInterfaces(api.interface, api.es_major * 100, context->Getter()));

  int rows = 0;
  for (const GLenum format : kFormats) {
    for (const GLenum type : kTypes) {
      for (const bool srgb : {false, true}) {
        if (!SupportTextureFormat(format, type, srgb)) continue;
        ++rows;
        unsigned internal_format = 0, sized_format = 0;
        GetInternalFormat(format, type, srgb, &internal_format, &sized_format);
        const std::string row = Hex(format) + '/' + Hex(type) + (srgb ? " (sRGB)" : "") + " to " +
                                Hex(internal_format) + ", " + Hex(sized_format);
        EXPECT_EQ(UploadError(internal_format, format, type), 0u) << row;
        if (sized_format == 0) continue;
        // OpenGL ES 2 uploads unsized formats only: its sized ones are for storage.
        if (api.interface == GLInterface::GL || CurrentVersion >= 300) {
          EXPECT_EQ(UploadError(sized_format, format, type), 0u) << row << ", the sized format";
        }
        if (TexStorage2D) {
          EXPECT_EQ(StorageError(sized_format), 0u) << row << ", as storage";
        }
      }
    }
  }
  EXPECT_GT(rows, 10);
  for (const GLenum internal_format : CandidateInternalFormats()) {
    if (SupportRenderableFormat(internal_format)) {
      EXPECT_EQ(RenderbufferError(internal_format), 0u) << "renderable " << Hex(internal_format);
    }
  }
  ClearInterfaceState();
}

// A driver reads the version it gives from the environment once a process.
TEST_P(FormatRows, EveryRecommendedRowIsAcceptedByTheDriver) {
  const Api& api = GetParam();
  if (api.desktop_version) return testkit::InAFreshProcess([&api] { ExpectTheDriverTakesEveryRow(api); });
  ExpectTheDriverTakesEveryRow(api);
}

INSTANTIATE_TEST_SUITE_P(Apis, FormatRows,
                         ::testing::Values(Api{"GlCore", GLInterface::GL, true, 0, nullptr},
                                           Api{"GlCore33", GLInterface::GL, true, 0, "3.3"},
                                           Api{"GlCompatibility", GLInterface::GL, false, 0, nullptr},
                                           Api{"GlCompatibility31", GLInterface::GL, false, 0, "3.1"},
                                           Api{"Es2", GLInterface::GLES, false, 2, nullptr},
                                           Api{"Es3", GLInterface::GLES, false, 3, nullptr}),
                         [](const auto& api) { return std::string(api.param.name); });

}  // namespace
}  // namespace halvo::gl
