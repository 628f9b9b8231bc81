"""The "diamond" tree of a bill of materials: 21 assemblies stufe0..stufe20,
each holding the next under three spellings (three rows, one file) and a
part of its own, teil0..teil20: 42 files whose multi-level bill has 3^20
paths to the last part. Every file carries `parameters` string parameters
P000.. of `value_bytes` bytes each (100 of 2,000 by default: 8.3 MB in all).
Tests and benchmarks make it with write_diamond_tree(folder)."""

import importlib.util
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
_spec = importlib.util.spec_from_file_location("make_examples", REPO / "scripts" / "make-examples.py")
_make_examples = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_make_examples)

LEVELS = 21


def write_diamond_tree(folder, parameters=100, value_bytes=2000):
    """Writes the tree into `folder`; returns the top assembly's path."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    asm, part = _make_examples.ASM, _make_examples.PART
    for level in range(LEVELS):
        values = {f"P{k:03d}": (f"{level}-{k}-" + "x" * value_bytes)[:value_bytes] for k in range(parameters)}
        nxt = level + 1
        components = [(f"STUFE{nxt}", asm), (f"stufe{nxt}", asm), (f"Stufe{nxt}", asm)] if nxt < LEVELS else []
        components.append((f"TEIL{level}", part))
        (folder / f"stufe{level}.asm.1").write_bytes(_make_examples.typed_model_file("ASSEMBLY", values, components))
        (folder / f"teil{level}.prt.1").write_bytes(_make_examples.typed_model_file("PART", values, []))
    return folder / "stufe0.asm.1"
