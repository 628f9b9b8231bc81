#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a small input in the layout its target documents, chosen to
start the fuzzer near something that matters: a marker at a block boundary,
a value cut by the end marker, an assembly record, a damaged settings store.
Run it again after changing a layout; the files are committed.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def search(name, text, start, filler_blocks, filler, haystack, steps=()):
    length = len(text) if len(text) < 64 else 0x8000 | len(text)
    head = struct.pack("<HiBBB", length, start, filler_blocks, filler, len(steps))
    head += bytes(s & 0xFF for s in steps)
    write("search_fuzz", name, head + text + haystack)


def extraction(name, assembly, filler_blocks, filler, names, body):
    head = bytes([1 if assembly else 0, filler_blocks, filler, len(names)])
    for n in names:
        head += bytes([len(n)]) + n
    write("extraction_fuzz", name, head + body)


def path(name, backslash, folder, model):
    write("path_fuzz", name, bytes([1 if backslash else 0]) + struct.pack("<H", len(folder)) + folder + model)


# The search: the block convention's corners.
search("first_block", b"#BasicData", 1, 0, 0x20, b"ab#BasicData rest")
search("at_text_length", b"#BasicData", 1, 0, 0x20, b"#BasicData....#BasicData")
search("across_boundary", b"abcd", 1, 7, ord("x"), b"x" * 510 + b"abcd")
search("later_block", b"abcd", 100, 9, ord("y"), b"abcd tail", steps=(1, -3, 9))
search("negative_start", b"3 3 ", -5, 0, 0, b"3 3 A 3 3 B 3 3 C", steps=(8, 8, 8, 8))
search("start_past_end", b"x", 5000, 0, 0, b"xxxx")
long_text = bytes((i * 7 + i // 13) % 251 for i in range(4100))
search("long_text", long_text, 1, 8, ord("q"), long_text[:300] + long_text + b"tail")

# The extraction: values, end markers of both layouts, assembly records.
older = b"#BasicData" + b"." * 40 + b"BENENNUNG\x00WELLE_40\xf7\x13tail"
extraction("older_layout", False, 2, ord("."), [b"BENENNUNG"], older)
newer = b"#UGC:2 PART 1412 0\n#BasicData" + b"-" * 30 + b"MATL STAHL(1)\x14\xe3" + b"ZB3ZB"
extraction("newer_layout", False, 1, ord("-"), [b"MATL", b"ZB", b""], newer)
records = (b"#UGC:2 ASSEMBLY 1374 0\nASSEMBLY\n3 3 BOLT_M8\n3 4 2\n3 3 NUT-M8 @model_type\n"
           b"3 3 R(1).prt\n3 4 1\n3 3 \xc4\xd6\xdc\n3 4 2\n")
extraction("assembly_records", True, 0, 0, [b"BENENNUNG"], records)
extraction("record_past_boundary", True, 12, ord("z"), [], b"3 3 FAR_AWAY 3 4 ")
extraction("no_records", True, 0, 0, [b"X"], b"nothing here")
extraction("empty_file", True, 0, 0, [b"BENENNUNG"], b"")

# The path helpers.
path("model_file", True, b"C:\\out", b"C:\\ab\\x.prt.29")
path("dots", False, b"/", b"C:\\a.b\\x..29")
path("trailing_separator", True, b"C:\\", b"C:\\ab\\")
path("drive_only", True, b"C:", b"C:")
path("slashes", False, b"/home/u/out/", b"/m/x.y.asm.3")
path("colon_elsewhere", True, b"", b"ab:c\\.x")

# The settings store.
write("settings_fuzz", "saved", b"Drive1.Drive=/\nDir1.Path=/\nDrive2.Drive=/\nDir2.Path=/tmp\n"
      b"txt_Pfad.Text=/tmp/out\nlbl_cnt.Caption=3\n0=BENENNUNG\n1=MATL\n2=\n")
write("settings_fuzz", "first_run", b"")
write("settings_fuzz", "garbage_count", b"lbl_cnt.Caption=12abc\n0=X\n")
write("settings_fuzz", "count_halves", b"lbl_cnt.Caption=3.5\n0=A\n1=B\n2=C\n")
write("settings_fuzz", "count_too_big", b"lbl_cnt.Caption=99999999\n")
write("settings_fuzz", "other_section", b"[Andere]\nlbl_cnt.Caption=0\n[Optionen]\ntxt_Pfad.Text=C::\n")
write("settings_fuzz", "not_utf8", b"txt_Pfad.Text=/tmp/\xff\xfe\nlbl_cnt.Caption=1\n0=\xe4\x00x\n")

# The typed reader: a stream start, and the pieces of a parameter record.
write("typed_reader_fuzz", "header_only", b"#UGC:2 PART 1412 0\n#-END_OF_UGC_HEADER\n")
write("typed_reader_fuzz", "stream_tokens",
      b"#UGC:2 PART 1412 0\n#-END_OF_UGC_HEADER\n#LargeText\n"
      b"\xe0\x00relsymdata\x00\xe0\x0brelsym_set_arr\x00\xe0\x01id\x00\xe0\x01type\x00"
      b"\xe0\x0bsymtbl\x00\xe0\x0aname\x00\xe0\x01sym_class\x00\xe3\xf8\x02\xf7\x01\xfb"
      b"\xf6\x02\xe3NAME\x00\x27\x88\xf2\xe4\xe7\x05\xea\x00\x00\x01\xf5\x03\xf9\x02\x02")
write("typed_reader_fuzz", "truncated_array", b"#LargeText\n\xf8\x7f\xf7\x01\xfb\xe3")
# The text block of the older releases with placements in both forms.
write("typed_reader_fuzz", "text_block_placements",
      b"#UGC:2 ASSEMBLY 1415 0\n#-END_OF_UGC_HEADER\n#P_OBJECT 6\n@depend 2 0\n1 2 [2]\n2 2 \n"
      b"@model_name 3 10\n3 3 PLATE\n@model_type 4 1\n3 4 2\n@comp_ids 15 1\n3 15 [1]\n4 15 39\n"
      b"2 2 \n3 3 ROD\n3 4 2\n3 15 [3]\n$48*2,49\n#END_OF_P_OBJECT\n")
# An assembly's lists: the dependency table (a placement of an instance and
# one of a model the solid lacks), a deleted component feature and the
# member list they are joined with by id, then the end mark.
write("typed_reader_fuzz", "assembly_lists",
      b"#UGC:2 ASSEMBLY 1458 0\n#-END_OF_UGC_HEADER\n#DEPDB_DATA\n"
      b"\xe0\x00p_dep_db\x00\xe3\xe0\x00dep_db\x00\xf8\x02\xf7\x02\xfb"
      b"\xe3\xe0\x01to_model_id\x00\x00\xe0\x01dep_type\x00\x02\xe0\x01obj_id\x00\x27"
      b"\xe0\x01obj_type\x00\x03\xf7\x02\xe3\x01\x02\x29\x03"
      b"\xe0\x00model_db\x00\xf8\x02\xf7\x07\xfb\xe3\xe0\x01model_t_type\x00\x02"
      b"\xe0\x0amodel_name\x00BOLT_5\x00\xe0\x0ageneric_name\x00BOLT\x00"
      b"\xf7\x07\xe3\x02SPARK\x00\x00"
      b"#FullMData\n\xe0\x00Sld_FullData\x00\xe3\xe0\x00alumni_feats\x00\xe3\xe0\x01id\x00\x30"
      b"\xe0\x00model_ptr\x00\xe2\xe0\x01object_type\x00\x02\xe0\x0aname\x00OLD\x00"
      b"#NeuAsmSld\n\xe0\x00Sld_Neutral\x00\xe3\xe0\x00members\x00\xf8\x01\xf7\x02\xfb"
      b"\xe3\xe0\x01id\x00\x27\xe0\x01type\x00\x02\xe0\x0aname\x00BOLT\x00"
      b"#IndentTag\n\xe0\x00tag\x00\xe1\n#END_OF_UGC\n")


def compress_stream(data, max_bits=16):
    """A compress (LZW) stream without block mode, the width growing with the
    dictionary and the rest of each group of codes padded, as the model
    files' writer leaves it."""
    out = bytearray(b"\x1f\x9d" + bytes([max_bits]))
    bits, free, group_bits, acc, nacc = 9, 256, 0, 0, 0
    codes = []
    table = {bytes([i]): i for i in range(256)}
    word = b""
    for b in data:
        candidate = word + bytes([b])
        if candidate in table:
            word = candidate
            continue
        codes.append(table[word])
        if len(table) < (1 << max_bits):
            table[candidate] = len(table)
        word = bytes([b])
    if word:
        codes.append(table[word])
    for i, code in enumerate(codes):
        if i > 0 and free > (1 << bits) - 1 and bits < max_bits:
            while group_bits % (bits * 8):
                nacc += 1
                group_bits += 1
                if nacc == 8:
                    out.append(acc)
                    acc, nacc = 0, 0
            group_bits = 0
            bits += 1
        for k in range(bits):
            acc |= ((code >> k) & 1) << nacc
            nacc += 1
            group_bits += 1
            if nacc == 8:
                out.append(acc)
                acc, nacc = 0, 0
        if i > 0 and free < (1 << max_bits):
            free += 1
    if nacc:
        out.append(acc)
    return bytes(out)


def listed_file(tables, model_type=b"PART", release=b"1836"):
    """A model file whose sections the tables of contents list: `tables` is a
    list of tables, each a list of (name, kind, section bytes after the
    header); each table but the last ends in a NEXT_TOC_ENTRY to the next,
    which follows the last section's bytes without a line end."""
    def line(text):
        return text.ljust(80, b"#") + b"\n"
    header_lines = line(b"#- VERS 0 0 \\") + b"#-END_OF_UGC_HEADER\n"
    first = b"#UGC:2 " + model_type + b" " + release + b" 1160 800 1 1 15 3400 2015480 00000000 \\\n"
    base = len(first) + len(header_lines)
    first = first.replace(b"00000000", b"%08x" % base)
    tail = b"#Written by hand\n"
    for t, sections in enumerate(tables):
        more = t + 1 < len(tables)
        at = len(tail) + 81 * (len(sections) + 1 + (1 if more else 0))
        lines, body = [], b""
        for name, kind, data in sections:
            stored = b"#" + name + b"\n" + data
            lines.append(line(b"%s %x %x %x %s %s -1 0000 0000" % (name, at + len(body), len(stored), len(data),
                                                                  release, kind)))
            body += stored
        if more:
            lines.append(line(b"NEXT_TOC_ENTRY %x 0 0 %s 1 -1 0000 0000" % (at + len(body), release)))
        tail += line(b"#UGC_TOC 2 %d 81 17" % len(lines)) + b"".join(lines) + body
    return first + header_lines + tail + b"#\n#END_OF_UGC\n"


# A picture, the least a JPEG with a frame header is.
JPEG = (b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
        b"\xff\xc0\x00\x11\x08\x01\x00\x01\x00\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
        b"\xff\xda\x00\x02\x12\x34\xff\xd9")
# BasicText with the mass properties, a material and the unit system.
BASIC_TEXT = (b"\xe0\x00Sld_BasicText\x00\xe3\xe0\x00mass_prop_ptr\x00\xe3"
              b"\xe0\x02density\x00\xed\x3e\x40\xce\xfb\xdd\xa3\x04\xbd\xe0\x02aver_density\x00\x0f"
              b"\xe0\x02volume\x00\xed\x40\xa9\x54\x3f\x4a\xec\xb5\x76\xe0\x02cg\x00\xf8\x03\x0f\xe4\x10"
              b"\xe0\x02surfarea\x00\x0e\xe0\x0amat_name_ptr\x00STEEL\x00"
              b"\xe0\x00material_arr\x00\xf8\x01\xf7\x07\xfb\xe3\xe0\x0aname\x00MASS_DENSITY\x00"
              b"\xe0\x02values\x00\xf8\x01\x0d"
              b"\xe0\x0aprincipal_sys_units\x00millimeter Newton Second (mmNs)\x00")

# The facts: the preview listed only in the continuation table, stored as it
# is (kind 11, no declaration behind its header) or compressed (kind 12),
# and a compressed stream that expands far beyond its bytes.
write("typed_reader_fuzz", "preview_in_second_table",
      listed_file([[(b"BasicText", b"9", BASIC_TEXT)], [(b"THMB_IMG_MAIN", b"11", JPEG)]]))
write("typed_reader_fuzz", "compressed_preview",
      listed_file([[(b"BasicText", b"9", BASIC_TEXT)], [(b"THMB_IMG_MAIN", b"12", compress_stream(JPEG * 3))]]))
write("typed_reader_fuzz", "compressed_run",
      listed_file([[(b"ND:0:Model_L05_PX:1", b"a", compress_stream(b"\0" * 20000))],
                   [(b"THMB_IMG_MAIN", b"12", compress_stream(b"\xff\xd8" + b"\0" * 5000 + b"\xff\xd9"))]]))
