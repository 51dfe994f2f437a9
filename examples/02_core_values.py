"""The core module's bytes-backed stream: a seekable raw stream over your own buffer."""
import io

from tazvel.halvex import BytesAsStream

buffer = bytearray(32)
with BytesAsStream(buffer, "rw") as stream:
    stream.write(b"first line\nsecond line\n")
    stream.seek(0)
    print("lines:", stream.readlines())
    print("length:", stream.seek(0, io.SEEK_END))
print("buffer now starts with", bytes(buffer[:10]))

reader = io.BufferedReader(BytesAsStream(b"buffered\nreading\n"))
print("buffered:", reader.readline())
