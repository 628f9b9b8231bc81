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
