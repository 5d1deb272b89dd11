"""Writes the first inputs of the fuzz targets into the given directory."""

import sys
from pathlib import Path

sys.path.append(str(Path(__file__).parents[3] / "tools/testkit/python"))
import xml_peer

folder = Path(sys.argv[1], "decoder")
folder.mkdir(exist_ok=True)
(folder / "sample").write_bytes(xml_peer.build(xml_peer.SAMPLE))
