// The scalar and callback types of the GL entry points, as the Khronos headers define them. They live in halvo::gl
// so that a client may include the system's GL headers beside these without a clash; the types are the same.
#pragma once

#include <cstddef>
#include <cstdint>

struct __GLsync;
struct _cl_context;
struct _cl_event;

namespace halvo::gl {

using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbyte = signed char;
using GLshort = short;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLulong = unsigned long;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;
using GLvoid = void;
using GLint64EXT = std::int64_t;
using GLuint64EXT = std::uint64_t;
using GLint64 = GLint64EXT;
using GLuint64 = GLuint64EXT;
using GLsync = ::__GLsync*;
using GLchar = char;
using GLcharARB = char;
using GLhandleARB = unsigned int;
using GLintptr = std::ptrdiff_t;
using GLsizeiptr = std::ptrdiff_t;
using GLintptrARB = std::ptrdiff_t;
using GLsizeiptrARB = std::ptrdiff_t;
using GLfixed = int;
using GLclampx = int;
using GLhalf = unsigned short;
using GLvdpauSurfaceNV = GLintptr;
using GLeglImageOES = void*;
using GLeglClientBufferEXT = void*;
using cl_context = ::_cl_context*;
using cl_event = ::_cl_event*;

using GLDEBUGPROC = void (*)(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                             const GLchar* message, const void* user);
using GLDEBUGPROCARB = GLDEBUGPROC;
using GLDEBUGPROCAMD = void (*)(GLuint id, GLenum category, GLenum severity, GLsizei length, const GLchar* message,
                                void* user);
using GLLOGPROCREGAL = void (*)(GLenum stream, GLsizei length, const GLchar* message, void* context);
using GLVULKANPROCNV = void (*)();

}  // namespace halvo::gl
