"""Changing an index with another SQLite program, as tests do to stage a
case: wurlo-cli keeps a CRC-32 of every page in the page's last four bytes
and refuses a page that does not match it, so after such a change the pages
are given their checksums again."""

import contextlib
import sqlite3
import zlib
from pathlib import Path

CHECKSUM_BYTES = 4


def seal_pages(db):
    """Writes the checksum of every page of `db` into its last four bytes."""
    db = Path(db)
    assert not Path(str(db) + "-wal").exists() or Path(str(db) + "-wal").stat().st_size == 0, \
        "the log must be empty: every change in the file"
    data = bytearray(db.read_bytes())
    size = int.from_bytes(data[16:18], "big")
    size = 65536 if size == 1 else size
    assert data[20] == CHECKSUM_BYTES, "an index whose pages carry no checksums"
    for at in range(0, len(data) - size + 1, size):
        data[at + size - CHECKSUM_BYTES:at + size] = zlib.crc32(data[at:at + size - CHECKSUM_BYTES]).to_bytes(4, "big")
    db.write_bytes(bytes(data))


@contextlib.contextmanager
def edited_index(db):
    """A connection to `db` whose changes are committed, checkpointed into
    the file and given their page checksums when the block ends."""
    connection = sqlite3.connect(db)
    try:
        with connection:
            yield connection
    finally:
        connection.close()
    seal_pages(db)
