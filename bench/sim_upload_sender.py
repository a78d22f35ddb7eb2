#!/usr/bin/env python3
"""Sends one file's worth of bytes to talveros-sim on 127.0.0.1 the way a host uploads:
upload greeting, name frame, the fan's 28-byte reply, the raw bytes, the greeting again, close.
Prints the data rate from the first data byte until the emulator has closed the connection
(by then the file is stored on its card).

usage: sim_upload_sender.py PORT NAME MEBIBYTES
"""
import socket
import sys
import time

END = b"D6B2E8A4C3F1"
GREETING = b"E4A1C7B9" + END


def upload_frame(payload: bytes) -> bytes:
    n = len(payload)
    return b"E4A1C7B9" + bytes([n // 15, (n // 3) % 5 + 106, (n % 15) % 3 + 99]) + payload + END


def main() -> int:
    port, name, mebibytes = int(sys.argv[1]), sys.argv[2].encode("gbk"), int(sys.argv[3])
    chunk = bytes(range(256)) * 4096  # 1 MiB
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(GREETING + upload_frame(name))
        reply = b""
        while len(reply) < 28:
            got = s.recv(64)
            if not got:
                break
            reply += got
        if len(reply) != 28 or reply[11] == 0 and reply[12] != 0 or reply[11] & 0x7F >= 64:
            print(f"refused: {reply.hex()}", file=sys.stderr)
            return 1
        start = time.perf_counter()
        view = memoryview(chunk)
        for _ in range(mebibytes):
            s.sendall(view)
        s.sendall(GREETING)
        s.shutdown(socket.SHUT_WR)
        while s.recv(65536):
            pass
        elapsed = time.perf_counter() - start
    total = mebibytes * len(chunk)
    print(f"{total / elapsed / 1e6:.0f} MB/s ({total} bytes in {elapsed:.2f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
