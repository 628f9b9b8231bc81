#!/usr/bin/env python3
"""Builds the example model files in examples/.

The files are small stand-ins for real part and assembly files: a text
header whose first line reads "#UGC:2 <TYPE> <release> ...", a "#P_OBJECT"
block (in an assembly with one "3 3 NAME" record per component), binary
sections, "#BasicData", and after it one record per parameter:

    NAME 00 27 88 00 E3 33 <value> 00 F7 14 E3 33 <value> 00 F7 15 F6 F6 00 E1 E1 E1 E3 ...

Files of the older layout close the value with F7 13 instead of F7 14 and
carry no "Wildfire 3.0" text. The values are chosen so that the program's
byte-cut rules give them back whole; check_values() below replays those rules
on every file and stops the script when one would not.

With --bom-trees it writes, instead, model files of the newer layout for
bill-of-materials runs: each carries its parameters in the model's own typed
table and, in an assembly, its components with their kinds in the text
header (see BOM_TREES below).

Usage: scripts/make-examples.py [OUTPUT_FOLDER]   (default: examples/)
       scripts/make-examples.py --bom-trees OUTPUT_FOLDER
"""

import random
import re
import sys
from pathlib import Path

BLOCK = 4096

ASSEMBLY = ("getriebe.asm.3", "ASSEMBLY", 1420, {
    "BENENNUNG": "Stirnradgetriebe 2-stufig",
    "MATERIAL": "Baugruppe",
    "GEWICHT": "18.40 kg",
    "ZEICHNUNGSNR": "GT-1000-00",
})

# (file name, component name as listed, release, wildfire text, parameters)
PARTS = [
    ("gehaeuse_unterteil.prt.4", "GEHAEUSE_UNTERTEIL", 1420, True,
     {"BENENNUNG": "Gehaeuse Unterteil", "MATERIAL": "EN-GJL-250", "GEWICHT": "7.85 kg", "ZEICHNUNGSNR": "GT-1000-01"}),
    ("gehaeuse_oberteil.prt.3", "GEHAEUSE_OBERTEIL", 1420, False,
     {"BENENNUNG": "Gehaeuse Oberteil", "MATERIAL": "EN-GJL-250", "GEWICHT": "5.10 kg", "ZEICHNUNGSNR": "GT-1000-02"}),
    ("antriebswelle.prt.7", "ANTRIEBSWELLE", 1420, True,
     {"BENENNUNG": "Antriebswelle", "MATERIAL": "42CrMo4", "GEWICHT": "0.92 kg", "ZEICHNUNGSNR": "GT-1000-03"}),
    ("abtriebswelle.prt.5", "ABTRIEBSWELLE", 1420, False,
     {"BENENNUNG": "Abtriebswelle", "MATERIAL": "42CrMo4", "GEWICHT": "1.64 kg", "ZEICHNUNGSNR": "GT-1000-04"}),
    ("ritzel_z17.prt.2", "RITZEL_Z17", 1374, True,
     {"BENENNUNG": "Ritzel z17 m2.5", "MATERIAL": "16MnCr5", "GEWICHT": "0.21 kg", "ZEICHNUNGSNR": "GT-1000-05"}),
    ("zahnrad_z51.prt.2", "ZAHNRAD_Z51", 1374, True,
     {"BENENNUNG": "Zahnrad z51 m2.5", "MATERIAL": "16MnCr5", "GEWICHT": "1.37 kg", "ZEICHNUNGSNR": "GT-1000-06"}),
    ("kugellager_6206.prt.1", "KUGELLAGER_6206", 1420, False,
     {"BENENNUNG": "Rillenkugellager 6206", "MATERIAL": "100Cr6", "GEWICHT": "0.20 kg", "ZEICHNUNGSNR": "DIN 625-6206"}),
    ("kugellager_6208.prt.1", "KUGELLAGER_6208", 1420, False,
     {"BENENNUNG": "Rillenkugellager 6208", "MATERIAL": "100Cr6", "GEWICHT": "0.37 kg", "ZEICHNUNGSNR": "DIN 625-6208"}),
    ("wellendichtring_30x47.prt.1", "WELLENDICHTRING_30X47", 1420, True,
     {"BENENNUNG": "Radial-Wellendichtring A 30x47x7", "MATERIAL": "NBR 70", "GEWICHT": "12 g",
      "ZEICHNUNGSNR": "DIN 3760-A30"}),
    ("passfeder_a8x7x40.prt.1", "PASSFEDER_A8X7X40", 1420, False,
     {"BENENNUNG": "Passfeder A 8x7x40", "MATERIAL": "C45 blank", "GEWICHT": "17 g", "ZEICHNUNGSNR": "DIN 6885-A8"}),
    ("deckel.prt.6", "DECKEL", 1420, True,
     {"BENENNUNG": "Lagerdeckel", "MATERIAL": "S235JR", "GEWICHT": "0.45 kg", "ZEICHNUNGSNR": "GT-1000-07"}),
    # The older layout: an old library part, saved before the newer records.
    ("oelschraube_m16.prt.1", "\u00d6LSCHRAUBE_M16", 1260, False,
     {"BENENNUNG": "Verschlussschraube M16x1.5", "MATERIAL": "St 5.8 verzinkt", "GEWICHT": "31 g",
      "ZEICHNUNGSNR": "DIN 910-M16"}),
]

OLDER_LAYOUT_RELEASE = 1368  # files of a release below this use F7 13


def header_line(text):
    """A header line padded with blanks to 70 characters, the last one a backslash."""
    return text.ljust(69) + "\\\n"


def text_header(kind, release, stamp, components):
    lines = [header_line(f"#UGC:2 {kind} {release} 760 800 1 1 15 2800 {stamp} 00000b4c")]
    for tag in ("#- VERS 0 0", "#- HOST", "#- LINK", "#- DBID", "#- REVS 0,", "#- RELL 0,",
                f"#- UOBJ_ID {stamp} 832797145 1054314144", "#- MACH _Windows"):
        lines.append(header_line(tag))
    lines.append("#-END_OF_UGC_HEADER\n")
    lines.append("#P_OBJECT 6\n@P_object 1 0\n0 1 ->\n")
    if components:
        # The dependency records: the first name ends at "@model_type", every
        # later one at "3 4 ".
        lines.append(f"@depend 2 0\n1 2 [{len(components)}]\n")
        for i, name in enumerate(components):
            lines.append("2 2 \n")
            if i == 0:
                lines.append(f"@model_name 3 10\n3 3 {name}\n@model_type 4 1\n3 4 2\n@revnum 5 1\n3 5 {300 + 7 * i}\n"
                             "@bom_count 6 1\n3 6 1\n@dep_type 7 1\n3 7 2\n")
            else:
                lines.append(f"3 3 {name}\n3 4 2\n3 5 {300 + 7 * i}\n3 6 1\n3 7 2\n")
        lines.append("@usr_rev 8 0\n1 8 [1]\n2 8 \n@name 9 10\n3 9 KONSTRUKTION\n")
    else:
        lines.append("@usr_rev 2 0\n1 2 [1]\n2 2 \n@name 3 10\n3 3 KONSTRUKTION\n")
    lines.append("#END_OF_P_OBJECT\n")
    lines.append("#WURLO example model, made by scripts/make-examples.py; not a real model\n")
    return "".join(lines).encode("cp1252")


def binary_section(rng, size):
    """Field declarations and packed values without blanks, markers or names."""
    words = [b"tab_key", b"revnum_ptr", b"geom_revnum", b"cosm_revnum", b"tol_default_ptr", b"lin_digits",
             b"ang_digits", b"datum_count", b"axis_count", b"layer_id", b"feat_ids", b"surf_ptr"]
    out = bytearray()
    while len(out) < size:
        out += b"\xe0" + bytes([rng.randrange(0, 12)]) + rng.choice(words) + b"\x00"
        out += bytes(rng.randrange(0x80, 0xe0) for _ in range(rng.randrange(4, 24)))
    return bytes(out[:size])


def parameter_records(params, older):
    value_field, backup_field = (0x13, 0x14) if older else (0x14, 0x15)
    out = bytearray()
    for name, value in params.items():
        v = value.encode("cp1252")
        out += name.encode("cp1252") + b"\x00\x27\x88\x00\xe3\x33" + v + b"\x00\xf7" + bytes([value_field])
        out += b"\xe3\x33" + v + b"\x00\xf7" + bytes([backup_field]) + b"\xf6\xf6\x00\xe1\xe1\xe1\xe3"
    return bytes(out)


def model_file(kind, release, wildfire, params, components, seed):
    rng = random.Random(seed)
    stamp = 2007000 + seed
    data = bytearray(text_header(kind, release, stamp, components))
    data += binary_section(rng, 600)
    # The parameter records lie more than one search block behind "#BasicData".
    data += b"#BasicData\n" + binary_section(rng, BLOCK + 300)
    data += parameter_records(params, release < OLDER_LAYOUT_RELEASE)
    data += binary_section(rng, 400)
    data += b"#BasicText\n" + binary_section(rng, 200)
    if wildfire:
        # Later saves record the releases of earlier ones in their history.
        data += b"Hostname: 'werk1'\x00Wildfire 3.0\x00"
    data += binary_section(rng, 120)
    return bytes(data)


# ---- the byte-cut rules, replayed to check the examples -----------------

def search(data, text, start):
    """The block search: first-block results are the position minus the text length."""
    if not text:
        return 0
    offset = start - 1 if start > 1 else 0
    tail, result = b"", 0
    while offset < len(data) and result == 0:
        block = data[offset:offset + BLOCK]
        window = tail + block
        pos = window.find(text)
        if pos >= 0:
            result = abs(offset + pos + 1 - len(text))
        offset += len(block)
        tail = window[-len(text):]
    return result


def accepted(c):
    return c in b"_.-)( " or 0x41 <= c <= 0x5a or 0x30 <= c <= 0x39 or 0x61 <= c <= 0x7a


def extracted(data, name, newer):
    n = name.encode("cp1252")
    base = search(data, b"#BasicData", 1)
    found = search(data, n, base)
    end = search(data, b"\x14\xe3" if newer else b"\xf7\x13", found)
    count = end - found if found * 0.5 >= end - found else 0
    text = bytes(data[found + len(n) + h - 1] for h in range(1, count + 1)
                 if found + len(n) + h <= len(data) and accepted(data[found + len(n) + h - 1]))
    if len(text) > 1:
        text = text[1:]
    for k in range(1, 21):
        if text[:k] == text[-k:] and len(text) > 2 * k + 1:
            text = text[:-(k + 1)]
    return text.decode("cp1252") if text not in (b"", b"3") else "- nicht belegt -"


def newer_layout(data):
    first = re.match(rb"#UGC:2 \S+ (\d+) ", data)
    return b"Wildfire 3.0" in data or bool(first and int(first.group(1)) >= OLDER_LAYOUT_RELEASE)


def check_values(path, data, params):
    newer = newer_layout(data)
    for name, value in params.items():
        got = extracted(data, name, newer)
        if got != value:
            sys.exit(f"{path}: {name} would read as {got!r}, not {value!r}")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "examples"
    out.mkdir(parents=True, exist_ok=True)
    files = []
    for seed, (file_name, _, release, wildfire, params) in enumerate(PARTS, start=1):
        files.append((out / file_name, model_file("PART", release, wildfire, params, [], seed), params))
    asm_name, kind, release, params = ASSEMBLY
    components = [component for _, component, _, _, _ in PARTS]
    files.append((out / asm_name, model_file(kind, release, True, params, components, 99), params))
    for path, data, params in files:
        check_values(path, data, params)
        path.write_bytes(data)
        print(f"{path} ({len(data)} bytes)")


# ---- trees for bills of materials ---------------------------------------

PART, ASM = 2, 1  # the component kinds of the text header's dependency records


def declaration(kind, name):
    return b"\xe0" + bytes([kind]) + name + b"\x00"


def typed_table(params, set_type):
    """The model's own parameter set (type 2 in a part, 1 in an assembly)
    with one string record per parameter, in the tagged stream: the first
    record declares its fields, the later ones follow the predicted order."""
    symtbl, value_type, backup, access = 6, 11, 13, 14  # field numbers, as declared below
    items = list(params.items())
    out = bytearray()
    out += declaration(0, b"Sld_LargeText") + b"\xe3" + declaration(0, b"relsymdata") + b"\xe3"
    out += declaration(0, b"relsym_set_arr") + bytes([0xf8, 1, 0xf7, 3, 0xfb])
    out += b"\xe3" + declaration(1, b"id") + b"\xf6" + declaration(1, b"type") + bytes([set_type])
    out += declaration(0, b"symtbl") + bytes([0xf8, len(items), 0xf7, symtbl, 0xfb])
    for i, (name, value) in enumerate(items):
        n, v = name.encode("cp1252"), value.encode("cp1252")
        if i == 0:
            out += b"\xe3" + declaration(0x0a, b"name") + n + b"\x00" + declaration(1, b"sym_class") + b"\x27"
            out += declaration(1, b"attr") + b"\x88\x20" + declaration(0, b"value") + b"\xe3"
            out += declaration(1, b"type") + b"\x33" + declaration(0x0a, b"value(s_val)") + v + b"\x00"
            out += declaration(0, b"bak_val") + b"\xf1\xe3" + bytes([0xf7, value_type, 0x33]) + v + b"\x00"
            out += declaration(1, b"access_fn_idx") + b"\xf6\xf1" + bytes([0xf7, symtbl])
        else:
            out += b"\xe3" + n + b"\x00\x27\x88\x20\xe3\x33" + v + b"\x00"
            out += bytes([0xf7, backup, 0xe1, 0xf7, access, 0xf6])
    out += b"\xf2\xf1"
    return bytes(out)


def typed_model_file(kind, params, components):
    """components: (stored name, PART or ASM) in record order."""
    head = header_line(f"#UGC:2 {kind} 1420 760 800 1 1 15 2800 2007001 00000b4c") + "#-END_OF_UGC_HEADER\n"
    if components:
        head += f"#P_OBJECT 6\n@P_object 1 0\n0 1 ->\n@depend 2 0\n1 2 [{len(components)}]\n"
        for i, (name, component_kind) in enumerate(components):
            head += "2 2 \n"
            if i == 0:
                head += f"@model_name 3 10\n3 3 {name}\n@model_type 4 1\n3 4 {component_kind}\n"
            else:
                head += f"3 3 {name}\n3 4 {component_kind}\n"
        head += "#END_OF_P_OBJECT\n"
    set_type = ASM if kind == "ASSEMBLY" else PART
    return (head.encode("cp1252") + b"#BasicData\n\xe0\x00Sld_BasicData\x00\xe3\xf1#LargeText\n" +
            typed_table(params, set_type))


# (file below the output folder, model type, parameters, components)
BOM_TREES = [
    # A gearbox: the drive sub-assembly used twice, a cover whose file is
    # missing, a screw found only in the search folder normteile/, housing
    # versions .1/.2/.10, a key whose file name differs in case, and screws
    # as instances of one family table.
    ("getriebe/getriebe.asm.4", "ASSEMBLY", {"BENENNUNG": "Stirnradgetriebe", "ZEICHNUNGSNR": "GT-2000-00"},
     [("GEHAEUSE", PART), ("ANTRIEB", ASM), ("SCHRAUBE_M8X20<SCHRAUBE_ISO4017>", PART), ("ANTRIEB", ASM),
      ("DECKEL", PART), ("SCHRAUBE_M8X20<SCHRAUBE_ISO4017>", PART), ("SCHRAUBE_M8X30<SCHRAUBE_ISO4017>", PART),
      ("NORMSTIFT", PART), ("PASSFEDER_A8", PART)]),
    ("getriebe/antrieb.asm.2", "ASSEMBLY", {"BENENNUNG": "Antrieb", "ZEICHNUNGSNR": "GT-2000-10"},
     [("WELLE", PART), ("LAGER_6206", PART), ("ZAHNRAD", PART), ("LAGER_6206", PART)]),
    ("getriebe/antrieb.asm.1", "ASSEMBLY", {"BENENNUNG": "Antrieb (alt)"}, [("WELLE", PART)]),
    ("getriebe/gehaeuse.prt.1", "PART", {"BENENNUNG": "Gehaeuse Version 1"}, []),
    ("getriebe/gehaeuse.prt.2", "PART", {"BENENNUNG": "Gehaeuse Version 2"}, []),
    ("getriebe/gehaeuse.prt.10", "PART", {"BENENNUNG": "Gehaeuse Version 10", "MATERIAL": "EN-GJL-250"}, []),
    ("getriebe/welle.prt.3", "PART", {"BENENNUNG": "Welle", "MATERIAL": "42CrMo4"}, []),
    ("getriebe/zahnrad.prt.1", "PART", {"BENENNUNG": "Zahnrad z51", "MATERIAL": "16MnCr5"}, []),
    ("getriebe/lager_6206.prt.1", "PART", {"BENENNUNG": "Rillenkugellager 6206", "MATERIAL": "100Cr6"}, []),
    ("getriebe/schraube_iso4017.prt.1", "PART", {"BENENNUNG": "Sechskantschraube ISO 4017", "MATERIAL": "8.8"}, []),
    ("getriebe/Passfeder_A8.PRT.2", "PART", {"BENENNUNG": "Passfeder A8", "MATERIAL": "C45"}, []),
    ("normteile/normstift.prt.5", "PART", {"BENENNUNG": "Zylinderstift ISO 2338"}, []),
    # A cycle through two assemblies, and an assembly that names itself.
    ("zyklus/rahmen.asm.1", "ASSEMBLY", {"BENENNUNG": "Rahmen"}, [("TRAEGER", ASM), ("BLECH", PART)]),
    ("zyklus/traeger.asm.1", "ASSEMBLY", {"BENENNUNG": "Traeger"}, [("RAHMEN", ASM), ("BLECH", PART)]),
    ("zyklus/selbst.asm.1", "ASSEMBLY", {"BENENNUNG": "Selbst"}, [("SELBST", ASM), ("BLECH", PART)]),
    ("zyklus/blech.prt.1", "PART", {"BENENNUNG": "Blech"}, []),
]


def write_bom_trees(out):
    for name, kind, params, components in BOM_TREES:
        path = out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(typed_model_file(kind, params, components))
        print(f"{path}")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--bom-trees":
        write_bom_trees(Path(sys.argv[2]))
    else:
        main()
