"""Writes the first inputs of the fuzz targets into the given directory."""

import json
import sys
from pathlib import Path

sys.path.append(str(Path(__file__).parents[1] / "tests"))
sys.path.append(str(Path(__file__).parents[3] / "tools/testkit/python"))
import tagged_formats
import xml_peer

SMALL_TREE = {"scalars": tagged_formats.SCALARS + [None, tagged_formats.Shared("é😀")], "nested": [{"a": []}]}
JSON_TEXTS = [json.dumps(SMALL_TREE, indent=2).encode(), json.dumps(SMALL_TREE, ensure_ascii=False).encode()]

SEEDS = {
    "binary_data": [tagged_formats.binary_data(SMALL_TREE)],
    "binary_xml": [xml_peer.build(xml_peer.SAMPLE)],
    "ebf": [tagged_formats.ebf({300: tagged_formats.SCALARS, 2**30: {1: b"blob"}}), tagged_formats.ebf({1: bytes(4097)})],
    "json_data": JSON_TEXTS,
    "ujson": JSON_TEXTS,
}

for target, inputs in SEEDS.items():
    folder = Path(sys.argv[1], target)
    folder.mkdir(exist_ok=True)
    for index, data in enumerate(inputs):
        (folder / f"seed{index}").write_bytes(data)
