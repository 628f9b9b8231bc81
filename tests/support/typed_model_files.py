"""Small model files that the typed reader reads in full: the text header
(with the components of an assembly) and a parameter table of string
values and, optionally, one real value (50.8). Tests and benchmarks build
their trees from them; values are written in Windows-1252."""


def _decl(kind, name):
    return b"\xe0" + bytes([kind]) + name + b"\x00"


def _text(value, encoding="cp1252"):
    return value.encode(encoding) + b"\x00"


# Field numbers of the declarations below, counted from 1 as the reader does.
_BAK, _ACCESS = 13, 14


def _tail():
    return bytes([0xF7, _BAK, 0xE1, 0xF7, _ACCESS, 0xF6])


def parameter_table(strings, real_name=None, set_type=2, encoding="cp1252"):
    """`strings`: (name, value) pairs, at least one; `real_name`: a real
    parameter of value 50.8 after them; values in `encoding` (the reader
    takes valid UTF-8 as it is)."""
    assert strings
    count = len(strings) + (1 if real_name else 0)
    b = _decl(0, b"Sld_LargeText") + b"\xe3" + _decl(0, b"relsymdata") + b"\xe3"
    b += _decl(0, b"relsym_set_arr") + bytes([0xF8, 2, 0xF7, 3, 0xFB])
    b += b"\xe3" + _decl(1, b"id") + b"\xf6" + _decl(1, b"type") + bytes([set_type])
    b += _decl(0, b"symtbl") + bytes([0xF8, count, 0xF7, 6, 0xFB])
    name, value = strings[0]
    b += b"\xe3" + _decl(0x0A, b"name") + _text(name) + _decl(1, b"sym_class") + b"\x27"
    b += _decl(1, b"attr") + b"\x88\x20" + _decl(0, b"value") + b"\xe3" + _decl(1, b"type") + b"\x33"
    b += _decl(0x0A, b"value(s_val)") + _text(value, encoding) + _decl(0, b"bak_val") + b"\xf1\xe3"
    b += bytes([0xF7, 11, 0x33]) + _text(value, encoding)
    b += _decl(1, b"access_fn_idx") + bytes([0xF6, 0xF1, 0xF7, 6])
    for name, value in strings[1:]:
        b += b"\xe3" + _text(name) + b"\x27\x88\x20\xe3\x33" + _text(value, encoding) + _tail()
    if real_name:
        b += b"\xe3" + _text(real_name) + b"\x27\x88\x20\xe3\x32" + _decl(2, b"value(d_val)")
        b += bytes([0x2E, 0x49, 0x66]) + _tail()
    return b + b"\xf2\xf1"


def _header_line(text):
    return text.ljust(69) + "\\\n"


def text_header(kind, components, release=1836):
    lines = [_header_line(f"#UGC:2 {kind} {release} 760 800 1 1 15 2800 2007000 00000b4c")]
    lines.append("#-END_OF_UGC_HEADER\n")
    lines.append("#P_OBJECT 6\n@P_object 1 0\n0 1 ->\n")
    if components:
        lines.append(f"@depend 2 0\n1 2 [{len(components)}]\n")
        for i, name in enumerate(components):
            lines.append("2 2 \n")
            if i == 0:
                lines.append(f"@model_name 3 10\n3 3 {name}\n@model_type 4 1\n3 4 2\n@revnum 5 1\n3 5 1\n"
                             "@bom_count 6 1\n3 6 1\n@dep_type 7 1\n3 7 2\n")
            else:
                lines.append(f"3 3 {name}\n3 4 2\n3 5 1\n3 6 1\n3 7 2\n")
        lines.append("@usr_rev 8 0\n1 8 [1]\n2 8 \n@name 9 10\n3 9 X\n")
    else:
        lines.append("@usr_rev 2 0\n1 2 [1]\n2 2 \n@name 3 10\n3 3 X\n")
    lines.append("#END_OF_P_OBJECT\n")
    return "".join(lines).encode("cp1252")


def model_file(strings, components=(), real_name=None, encoding="cp1252"):
    """A part file, or an assembly file when `components` names any."""
    kind = "ASSEMBLY" if components else "PART"
    return (text_header(kind, list(components)) + b"#BasicData\n\xe0\x00Sld_BasicData\x00\xe3\xf1#LargeText\n" +
            parameter_table(list(strings), real_name, 1 if components else 2, encoding))
