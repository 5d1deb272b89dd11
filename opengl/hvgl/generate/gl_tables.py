#!/usr/bin/env python3
"""Writes the entry-point table and the enum names of hvgl from the system's GL headers.

The table's order is stable: the OpenGL 1.1 functions in alphabetical order, then every function pointer that GLEW
declares in the header's order, then the OpenGL ES extension functions that GLEW lacks. The enum names keep the order
in which the headers first name a value.
"""

import argparse
import pathlib
import re
import sys

# OpenGL ES extension functions that the GLES handlers fetch. GLEW declares most of them; the rest take their
# signature from the GLES extension header, under the name given here when it differs.
GLES_ONLY = """
BlitFramebufferNV ClearDepthfOES ClipPlanefOES CompressedTexImage3DNV CompressedTexSubImage3DNV CopyBufferSubDataNV
CopyTexSubImage3DNV CopyTextureLevelsAPPLE CoverageMaskNV CoverageOperationNV DepthRangefOES DisableDriverControlQCOM
DiscardFramebuffer DrawArraysInstancedNV DrawBuffersIndexedEXT DrawBuffersNV DrawElementsInstancedNV
EnableDriverControlQCOM EndTilingQCOM ExtGetBufferPointervQCOM ExtGetBuffersQCOM ExtGetFramebuffersQCOM
ExtGetProgramBinarySourceQCOM ExtGetProgramsQCOM ExtGetRenderbuffersQCOM ExtGetShadersQCOM
ExtGetTexLevelParameterivQCOM ExtGetTexSubImageQCOM ExtGetTexturesQCOM ExtIsProgramBinaryQCOM
ExtTexObjectStateOverrideiQCOM FramebufferTexture2DMultisample FramebufferTexture2DMultisampleEXT
FramebufferTexture2DMultisampleIMG FramebufferTextureLayerNV FrustumfOES GetClipPlanefOES GetDriverControlStringQCOM
GetDriverControlsQCOM GetIntegeri_vEXT OrthofOES ReadBufferIndexedEXT ReadBufferNV RenderbufferStorageMultisampleAPPLE
RenderbufferStorageMultisampleIMG RenderbufferStorageMultisampleNV ResolveMultisampleFramebufferAPPLE StartTilingQCOM
StereoParameterfNV StereoParameteriNV TexImage3DNV TexStorage3DMultisampleOES TexSubImage3DNV UniformMatrix2x3fvNV
UniformMatrix2x4fvNV UniformMatrix3x2fvNV UniformMatrix3x4fvNV UniformMatrix4x2fvNV UniformMatrix4x3fvNV
VertexAttribDivisorEXT VertexAttribDivisorNV
""".split()
GLES_ONLY_SOURCES = {
    "DiscardFramebuffer": "DiscardFramebufferEXT",
    "FramebufferTexture2DMultisample": "FramebufferTexture2DMultisampleEXT",
}

# What OpenGL ES 3.1 and 3.2 add that the ES 3.x loader fetches too.
GLES3_EXTRA = """
BindImageTexture MemoryBarrier DispatchCompute DispatchComputeIndirect DrawArraysIndirect DrawElementsIndirect
GetProgramInterfaceiv GetProgramResourceIndex GetProgramResourceLocation GetProgramResourceLocationIndex
GetProgramResourceName GetProgramResourceiv ShaderStorageBlockBinding CopyImageSubData
""".split()

# A variable may not be called MemoryBarrier: Windows' headers define that name.
RENAMED = {"MemoryBarrier": "MemoryBarrierGL"}

# The names that log lines give these values, in this order; the headers must define each of them with that value.
PREFERRED_NAMES = {
    0x84C0: ["GL_TEXTURE0"],
    0x8892: ["GL_ARRAY_BUFFER"],
    0x8CA6: ["GL_DRAW_FRAMEBUFFER_BINDING_ANGLE", "GL_DRAW_FRAMEBUFFER_BINDING", "GL_FRAMEBUFFER_BINDING",
             "GL_DRAW_FRAMEBUFFER_BINDING_EXT"],
    0x8D40: ["GL_FRAMEBUFFER"],
    0x824C: ["GL_DEBUG_TYPE_ERROR"],
    0x9146: ["GL_DEBUG_SEVERITY_HIGH_AMD", "GL_DEBUG_SEVERITY_HIGH_ARB", "GL_DEBUG_SEVERITY_HIGH"],
    0xFFFFFFFF: ["GL_CLIENT_ALL_ATTRIB_BITS", "GL_QUERY_ALL_EVENT_BITS_AMD", "GL_ALL_SHADER_BITS",
                 "GL_ALL_BARRIER_BITS"],
}
MAX_NAMES = 4


class Entry:
    def __init__(self, variable, gl_name, result, parameters):
        self.variable = variable
        self.gl_name = gl_name
        self.result = " ".join(result.split())
        self.parameters = " ".join(parameters.split()) or "void"

    @property
    def type(self):
        return "PFNGL" + self.gl_name[2:].upper() + "PROC"


def fail(message):
    sys.exit("gl_tables.py: " + message)


def gles_functions(text):
    return {name: (result, parameters) for result, name, parameters in
            re.findall(r"^GL_APICALL\s+(.+?)\s*GL_APIENTRY\s+gl(\w+)\s*\((.*?)\);", text, re.M | re.S)}


def read_entries(glew, gl2ext):
    core = re.findall(r"^GLAPI (.+?) GLAPIENTRY gl(\w+) \((.*?)\);$", glew, re.M)
    typedefs = {name: (result, parameters) for result, name, parameters in
                re.findall(r"^typedef (.+?) \(GLAPIENTRY \* (PFN\w+PROC)\) \((.*?)\);$", glew, re.M)}
    pointers = re.findall(r"^GLEW_FUN_EXPORT (PFN\w+PROC) __glew(\w+);$", glew, re.M)
    entries = [Entry(name, "gl" + name, result, parameters) for result, name, parameters in sorted(core, key=lambda c: c[1])]
    for type_name, name in pointers:
        if type_name not in typedefs:
            fail("no signature for " + type_name)
        entries.append(Entry(RENAMED.get(name, name), "gl" + name, *typedefs[type_name]))
    glew_count = len(entries)
    known = {entry.gl_name for entry in entries}
    extension_functions = gles_functions(gl2ext)
    for name in GLES_ONLY:
        if "gl" + name in known:
            continue
        source = GLES_ONLY_SOURCES.get(name, name)
        if source not in extension_functions:
            fail("the GLES extension header lacks gl" + source)
        entries.append(Entry(name, "gl" + name, *extension_functions[source]))
    return entries, len(core), glew_count


def gles_lists(gl2, gl3, entries):
    by_name = {entry.gl_name: index for index, entry in enumerate(entries)}
    gles2 = list(gles_functions(gl2))
    gles3 = list(gles_functions(gl3)) + [name for name in GLES3_EXTRA]
    for name in gles3:
        if "gl" + name not in by_name:
            fail("the table has no variable for gl" + name)
    return [by_name["gl" + n] for n in gles2], [by_name["gl" + n] for n in gles3]


def read_enums(texts):
    """Gives the names of each value, and the value of each name."""
    guards = set()
    values = {}
    constants = {}
    for text in texts:
        guards.update(re.findall(r"^#ifndef (GL_\w+)", text, re.M))
    for text in texts:
        for name, literal in re.findall(r"^#define (GL_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$", text, re.M):
            value = int(literal, 0)
            if name in guards or value > 0xFFFFFFFF:
                continue
            constants.setdefault(name, value)
            names = values.setdefault(value, [])
            if name not in names:
                names.append(name)
    for value, preferred in PREFERRED_NAMES.items():
        missing = [name for name in preferred if name not in values.get(value, [])]
        if missing:
            fail("the headers do not give 0x%X the names %s" % (value, missing))
        values[value] = preferred
    return {value: names[:MAX_NAMES] for value, names in values.items()}, constants


def write_header(path, entries):
    lines = [
        "// Generated by opengl/hvgl/generate/gl_tables.py from the system's GL headers. Do not edit.",
        "#pragma once",
        "",
        '#include "hvgl/export.h"',
        '#include "hvgl/gl_types.h"',
        "",
        "namespace halvo::gl {",
        "",
        "/// The number of entry points in the table.",
        "inline constexpr unsigned kEntryPointCount = %d;" % len(entries),
        "",
    ]
    for entry in entries:
        lines.append("using %s = %s (*)(%s);" % (entry.type, entry.result, entry.parameters))
    lines.append("")
    for entry in entries:
        lines.append("HVGL_API extern %s %s;" % (entry.type, entry.variable))
    lines += ["", "}  // namespace halvo::gl", ""]
    path.write_text("\n".join(lines))


def write_source(path, entries, core_count, glew_count, gles2, gles3):
    lines = [
        "// Generated by opengl/hvgl/generate/gl_tables.py from the system's GL headers. Do not edit.",
        "#include <GL/glew.h>",
        "",
        '#include "hvgl/entry_points.h"',
        '#include "table/entry_table.h"',
        "",
        "namespace halvo::gl {",
        "",
    ]
    for entry in entries:
        lines.append("%s %s = nullptr;" % (entry.type, entry.variable))
    lines += ["", "namespace table {", "", "const EntrySlot kEntries[kEntryPointCount] = {"]
    for entry in entries:
        lines.append('    {"%s", reinterpret_cast<void*>(&%s)},' % (entry.gl_name, entry.variable))
    lines += ["};", "", "const unsigned kCoreCount = %d;" % core_count, ""]
    for name, indices in (("kGLES2", gles2), ("kGLES3", gles3)):
        lines.append("const unsigned short %sIndices[] = {" % name)
        for start in range(0, len(indices), 16):
            lines.append("    " + ", ".join(str(i) for i in indices[start:start + 16]) + ",")
        lines += ["};", "const std::span<const unsigned short> %s = %sIndices;" % (name, name), ""]
    lines += ["void CopyGlewPointers() {"]
    for entry in entries[core_count:glew_count]:
        lines.append("  %s = __glew%s;" % (entry.variable, entry.gl_name[2:]))
    lines += ["}", "", "}  // namespace table", "}  // namespace halvo::gl", ""]
    path.write_text("\n".join(lines))


def write_enums(path, enums):
    lines = [
        "// Generated by opengl/hvgl/generate/gl_tables.py from the system's GL headers. Do not edit.",
        '#include "enums/enum_table.h"',
        "",
        "namespace halvo::gl::enums {",
        "",
        "const EnumName kNames[] = {",
    ]
    for value in sorted(enums):
        lines.append('    {0x%X, "%s"},' % (value, "|".join(enums[value])))
    lines += ["};", "const std::span<const EnumName> kTable = kNames;", "", "}  // namespace halvo::gl::enums", ""]
    path.write_text("\n".join(lines))


def write_constants(path, constants):
    lines = [
        "// Generated by opengl/hvgl/generate/gl_tables.py from the system's GL headers. Do not edit.",
        "// Every GL_ value of the headers, for the code that may not include them.",
        "#pragma once",
        "",
        '#include "hvgl/gl_types.h"',
        "",
        "namespace halvo::gl::glenum {",
        "",
    ]
    for name in sorted(constants):
        lines.append("inline constexpr GLenum %s = 0x%X;" % (name, constants[name]))
    lines += ["", "}  // namespace halvo::gl::glenum", ""]
    path.write_text("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for header in ("glew", "gl2", "gl2ext", "gl3"):
        parser.add_argument("--" + header, required=True, type=pathlib.Path)
    parser.add_argument("--output", required=True, type=pathlib.Path)
    arguments = parser.parse_args()
    texts = {name: getattr(arguments, name).read_text() for name in ("glew", "gl2", "gl2ext", "gl3")}

    entries, core_count, glew_count = read_entries(texts["glew"], texts["gl2ext"])
    gles2, gles3 = gles_lists(texts["gl2"], texts["gl3"], entries)
    enums, constants = read_enums([texts["glew"], texts["gl2"], texts["gl2ext"], texts["gl3"]])

    (arguments.output / "include" / "hvgl").mkdir(parents=True, exist_ok=True)
    write_header(arguments.output / "include" / "hvgl" / "entry_points.h", entries)
    write_source(arguments.output / "entry_points.cpp", entries, core_count, glew_count, gles2, gles3)
    write_enums(arguments.output / "enum_names.cpp", enums)
    write_constants(arguments.output / "gl_constants.h", constants)


if __name__ == "__main__":
    main()
