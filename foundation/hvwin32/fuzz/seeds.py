import sys
from pathlib import Path

sys.path.append(str(Path(__file__).parent.parent / "tests"))
import version_library

folder = Path(sys.argv[1], "file_version")
folder.mkdir(exist_ok=True)
version_library.link(folder / "library.dll")
