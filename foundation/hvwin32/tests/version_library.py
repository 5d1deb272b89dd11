"""usage: version_library.py OUTPUT [--no-translation]

Links a Windows library that holds nothing but a version resource.
"""
import subprocess
import sys
import tempfile

RESOURCE = """
1 VERSIONINFO FILEVERSION 1,2,3,4 PRODUCTVERSION 5,6,7,65535
BEGIN
  BLOCK "StringFileInfo" BEGIN
    BLOCK "080404B0" BEGIN
      VALUE "CompanyName", L"\\x6E38\\x620F"
      VALUE "FileVersion", "1.2 beta"
      VALUE "OriginalFilename", "game.exe"
    END
    BLOCK "040904B0" BEGIN VALUE "CompanyName", "Games" END
  END
  %s
END
"""
TRANSLATIONS = 'BLOCK "VarFileInfo" BEGIN VALUE "Translation", 0x0804, 1200, 0x0409, 1200 END'


def link(output, with_translations=True):
    script = RESOURCE % (TRANSLATIONS if with_translations else "")
    tool = "x86_64-w64-mingw32-"
    with tempfile.NamedTemporaryFile(suffix=".o") as compiled:
        subprocess.run([tool + "windres", "--preprocessor=cpp", "-o", compiled.name], input=script.encode(), check=True)
        subprocess.run([tool + "ld", "--dll", "-s", "-e", "0", "-o", output, compiled.name], check=True)


if __name__ == "__main__":
    link(sys.argv[1], "--no-translation" not in sys.argv)
